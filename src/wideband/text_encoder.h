#pragma once
// Writes a reading as a text-line controller sends it. For the simulated controller and the tests.

#include <string>

namespace fenrola {

// "0.981\r\n" (three decimals), or with as_afr the ratio for this stoichiometric ratio,
// "14.42\r\n" (two decimals); always with a decimal point, whatever the locale.
std::string EncodeTextReading(double lambda, bool as_afr, double stoich);

}  // namespace fenrola
