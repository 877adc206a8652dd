#pragma once
// Where the views painted by hand put the ticks of an axis: at a round step (1, 2, 2.5 or 5 times
// a power of ten) so that their numbers read easily, and how many decimals those numbers need.

#include <vector>

namespace fenrola {

// Ticks from `low` to `high` at the smallest round step that gives at most `most` steps; just
// `low` for an empty range.
std::vector<double> RoundTicks(double low, double high, int most);

// The decimals the ticks of a step are written with: none for a whole step, one for 2.5.
int TickDecimals(double step);

}  // namespace fenrola
