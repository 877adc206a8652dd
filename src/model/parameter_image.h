/*
 * Holds the whole parameter memory as one flat 600-byte array and gives three ways in: a flat
 * index, a page and byte pair, and a fixed-size span over one page. All three reach the same bytes
 * through the single mapping ImageIndex.
 */
#pragma once
// The program's copy of the unit's parameter memory: six 100-byte pages.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace fenrola {

inline constexpr int kPageSize = 100;
inline constexpr int kPageCount = 6;
inline constexpr int kImageSize = kPageSize * kPageCount;
// The parameter file writer puts this number after the header key, and the reader accepts only a
// file that carries it.
inline constexpr std::uint8_t kProtocolVersion = 38;

using ParameterPage = std::span<std::uint8_t, kPageSize>;
using ConstParameterPage = std::span<const std::uint8_t, kPageSize>;

// Image index of byte b of page p.
constexpr int ImageIndex(int page, int byte) {
    return kPageSize * page + byte;
}

struct ParameterImage {
    std::array<std::uint8_t, kImageSize> bytes{};

    std::uint8_t& operator[](int index) { return bytes[static_cast<std::size_t>(index)]; }
    std::uint8_t operator[](int index) const { return bytes[static_cast<std::size_t>(index)]; }
    std::uint8_t& at(int page, int byte) { return (*this)[ImageIndex(page, byte)]; }
    std::uint8_t at(int page, int byte) const { return (*this)[ImageIndex(page, byte)]; }

    // p must lie in 0..kPageCount - 1 for the span to stay inside bytes.
    ParameterPage page(int p) {
        return ParameterPage(bytes.data() + static_cast<std::size_t>(kPageSize * p), kPageSize);
    }
    ConstParameterPage page(int p) const {
        return ConstParameterPage(bytes.data() + static_cast<std::size_t>(kPageSize * p),
                                  kPageSize);
    }
    // The only member is bytes, so two images compare equal only when all 600 bytes match.
    bool operator==(const ParameterImage&) const = default;
};

}  // namespace fenrola
