#pragma once
// Numbers as the controller's lines and the live label write them: a decimal point whatever the
// locale.

#include <string>

namespace fenrola {

// value with this many decimals, e.g. Decimal(0.9812, 2) == "0.98".
std::string Decimal(double value, int decimals);

}  // namespace fenrola
