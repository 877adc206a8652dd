#include "model/tp_mode.h"

#include <array>

#include "model/image_layout.h"

namespace fenrola {

bool AxesEqual(const ParameterImage& image) {
    for (int i = 0; i < kAxisLength; ++i)
        if (image[kRpmJetTp + i] != image[kRpmJetTpi + i]) return false;
    return true;
}

bool ChooseTpMode(ParameterImage& image, TpModeChoice choice) {
    if (choice == TpModeChoice::Connected && !AxesEqual(image)) return false;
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
