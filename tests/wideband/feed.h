#pragma once
// Feeding a decoder a stream in the ways a port hands it on: whole, cut in two at every byte, and
// a byte at a time.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "wideband/wideband_decoder.h"

namespace fenrola::testing {

inline std::vector<std::uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

inline std::vector<WidebandSample> FeedWhole(WidebandDecoder& decoder,
                                             std::span<const std::uint8_t> bytes) {
    std::vector<WidebandSample> out;
    decoder.Feed(bytes, out);
    return out;
}

inline std::vector<WidebandSample> FeedCut(WidebandDecoder& decoder,
                                           std::span<const std::uint8_t> bytes, std::size_t at) {
    std::vector<WidebandSample> out;
    decoder.Feed(bytes.first(at), out);
    decoder.Feed(bytes.subspan(at), out);
    return out;
}

inline std::vector<WidebandSample> FeedByteByByte(WidebandDecoder& decoder,
                                                  std::span<const std::uint8_t> bytes) {
    std::vector<WidebandSample> out;
    for (std::size_t i = 0; i < bytes.size(); ++i) decoder.Feed(bytes.subspan(i, 1), out);
    return out;
}

}  // namespace fenrola::testing
