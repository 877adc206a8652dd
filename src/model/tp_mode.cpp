/*
 * Decides whether a throttle map mode may be set, and how the two throttle map pages look in each
 * mode. Only the coupled mode is refused, and only when the speed axes of TP map 14 and TP map 23
 * differ in some byte. The view hides the TP 14 page in Tp23ToTp14, hides the TP 23 page in
 * Tp14ToTp23, and locks the TP 23 page while coupled.
 */
#include "model/tp_mode.h"

#include <array>

#include "model/fuel_maps.h"
#include "model/image_layout.h"

namespace fenrola {

bool AxesEqual(const ParameterImage& image) {
    const int tp14 = MapDef(FuelMap::Tp14).speed_axis;
    const int tp23 = MapDef(FuelMap::Tp23).speed_axis;
    for (int i = 0; i < kAxisLength; ++i)
        if (image[tp14 + i] != image[tp23 + i]) return false;
    return true;
}

bool ChooseTpMode(ParameterImage& image, TpsMode choice) {
    // Any mode other than Coupled is written even when the two axes differ.
    if (choice == TpsMode::Coupled && !AxesEqual(image)) return false;
    image[kTpsMode] = static_cast<std::uint8_t>(choice);
    return true;
}

TpModeView ViewOfTpMode(std::uint8_t tps_mode) {
    const auto mode = static_cast<TpsMode>(tps_mode);
    return TpModeView{
        .tp14Visible = mode != TpsMode::Tp23ToTp14,
        .tp23Visible = mode != TpsMode::Tp14ToTp23,
        .tp23Enabled = mode != TpsMode::Coupled,
        .tp23AdjustersVisible = mode != TpsMode::Coupled,
    };
}

}  // namespace fenrola
