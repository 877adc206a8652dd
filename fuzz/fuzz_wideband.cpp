// Fuzz target for the wideband controller's decoders: any bytes, read as text lines (lambda or AFR)
// or MTS packets, whole and again in chunks whose sizes the input picks. A lambda outside the
// sensor's range must never pass, and the chunks must give exactly the readings of the whole.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

#include "wideband/mts_decoder.h"
#include "wideband/text_line_decoder.h"

namespace {

std::unique_ptr<fenrola::WidebandDecoder> Decoder(std::uint8_t choice) {
    switch (choice % 3) {
        case 0:
            return std::make_unique<fenrola::TextLineDecoder>(false, 14.7);
        case 1:
            return std::make_unique<fenrola::TextLineDecoder>(true, 9.8);
        default:
            return std::make_unique<fenrola::MtsDecoder>();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace fenrola;
    if (size < 2) return 0;
    // The first byte picks the decoder, the second the chunks' sizes; the rest is the line.
    const std::uint8_t choice = data[0];
    const std::uint8_t cut = data[1];
    const std::span<const std::uint8_t> bytes(data + 2, size - 2);

    std::vector<WidebandSample> whole;
    Decoder(choice)->Feed(bytes, whole);
    for (const WidebandSample& s : whole) {
        if (s.status == WidebandStatus::kLambda && !LambdaInRange(s.lambda)) std::abort();
    }

    std::vector<WidebandSample> chunked;
    const auto decoder = Decoder(choice);
    const std::size_t step = cut % 17 + 1;
    for (std::size_t at = 0; at < bytes.size(); at += step)
        decoder->Feed(bytes.subspan(at, std::min(step, bytes.size() - at)), chunked);
    if (chunked != whole) std::abort();
    return 0;
}
