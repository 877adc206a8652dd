#pragma once
// The throttle map mode (TPS_MODE): choosing it from the menu and what it shows on the two
// throttle map pages.

#include <cstdint>
#include <optional>
#include <string_view>

#include "model/image_layout.h"
#include "model/parameter_image.h"

namespace fenrola {

// Whether the speed axes of TP map 14 and TP map 23 agree in all ten points.
bool AxesEqual(const ParameterImage& image);

// Sets TPS_MODE for an item of the TP map mode menu, whose four items are the four modes in
// order. Coupling needs equal speed axes: otherwise returns false and leaves the image unchanged.
bool ChooseTpMode(ParameterImage& image, TpsMode choice);

// How the two throttle map pages look in a mode; their tab captions are texts of the language
// layer.
struct TpModeView {
    bool tp14Visible;
    bool tp23Visible;
    bool tp23Enabled;           // TP map 23 is read-only while coupled
    bool tp23AdjustersVisible;  // up-downs, spin buttons, - / + and "All" of TP map 23
};

// The view of a TPS_MODE value.
TpModeView ViewOfTpMode(std::uint8_t tps_mode);

}  // namespace fenrola
