#include "model/tp_mode.h"

#include <array>

#include "model/image_layout.h"

namespace fenrola {
namespace {

// Tab captions of the two throttle map pages in one mode.
struct TpCaptions {
    Text3 tp14, tp23;
};

// By TPS_MODE. A hidden map's tab keeps a few blanks so that both tabs stay in place.
constexpr std::array<TpCaptions, 4> kCaptions = {{
    {{"TP mapa 14", "TP Map 14", "TP Karte 14"}, {"TP mapa 23", "TP Map 23", "TP Karte 23"}},
    {{"TP mapa 14", "TP Map 14", "TP Karte 14"},
     {"TP mapa 23 (s.)", "TP Map 23 (c.)", "TP Karte 23 (g.)"}},
    {{"TP mapa 14", "TP Map 14", "TP Karte 14"}, {"   ", "  ", "    "}},
    {{"    ", "    ", "    "}, {"TP mapa 23", "TP Map 23", "TP Karte 23"}},
}};

}  // namespace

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

TpModeView ViewOfTpMode(std::uint8_t tps_mode, int language) {
    const auto mode = static_cast<TpsMode>(tps_mode);
    TpModeView view{
        .tp14Visible = mode != TpsMode::Tp23ToTp14,
        .tp23Visible = mode != TpsMode::Tp14ToTp23,
        .tp23Enabled = mode != TpsMode::Coupled,
        .tp23AdjustersVisible = mode != TpsMode::Coupled,
        .tp14Caption = std::nullopt,
        .tp23Caption = std::nullopt,
    };
    if (tps_mode < kCaptions.size()) {
        view.tp14Caption = Pick(language, kCaptions[tps_mode].tp14);
        view.tp23Caption = Pick(language, kCaptions[tps_mode].tp23);
    }
    return view;
}

}  // namespace fenrola
