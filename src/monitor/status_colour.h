#pragma once
// The status colours the live display and the operating-point marking use, as plain values; the
// window maps them to real colours.

#include <cstdint>

namespace fenrola {

enum class StatusColour : std::uint8_t {
    kButtonFace,  // the normal colour of labels
    kWindow,      // the normal colour of edit boxes
    kRed,
    kYellow,
    kAqua,
    kLime,
    kFuchsia,
    kWhite,
};

}  // namespace fenrola
