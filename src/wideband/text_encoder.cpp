#include "wideband/text_encoder.h"

#include "wideband/decimal_text.h"

namespace fenrola {

std::string EncodeTextReading(double lambda, bool as_afr, double stoich) {
    return (as_afr ? Decimal(lambda * stoich, 2) : Decimal(lambda, 3)) + "\r\n";
}

}  // namespace fenrola
