#pragma once
// The status colours the live display and the operating-point marking use, as plain values; the
// window maps them to real colours.

#include <cstdint>

namespace fenrola {

enum class StatusColour : std::uint8_t {
    ButtonFace,  // the normal colour of labels
    Window,      // the normal colour of edit boxes
    Red,
    Yellow,
    Aqua,
    Lime,
    Fuchsia,
    White,
};

}  // namespace fenrola
