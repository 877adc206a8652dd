#pragma once
// The throttle map mode (TPS_MODE): choosing it from the menu and what it shows on the two
// throttle map pages.

#include <cstdint>
#include <optional>
#include <string_view>

#include "lang/texts.h"
#include "model/parameter_image.h"

namespace fenrola {

// Shown when coupling is refused because the two speed axes differ.
inline constexpr Text3 kCouplingRefused{"Otáčky TP14 a TP23 nejsou stejné !",
                                        "Rpm on TP14 and TP23 are not the same !",
                                        "Uneinig Rpm TP14 und TP23!"};

// The four items of the TP map mode menu, in menu order (= the TPS_MODE they set).
enum class TpModeChoice { Normal, Connected, Tp14, Tp23 };

// Whether the speed axes of TP map 14 and TP map 23 agree in all ten points.
bool AxesEqual(const ParameterImage& image);

// Sets TPS_MODE for a menu choice. Coupling needs equal speed axes: otherwise returns false and
// leaves the image unchanged.
bool ChooseTpMode(ParameterImage& image, TpModeChoice choice);

// How the two throttle map pages look in a mode. An unset caption leaves the tab's text as it is.
struct TpModeView {
    bool tp14Visible;
    bool tp23Visible;
    bool tp23Enabled;           // TP map 23 is read-only while coupled
    bool tp23AdjustersVisible;  // up-downs, spin buttons, - / + and "All" of TP map 23
    std::optional<std::string_view> tp14Caption;
    std::optional<std::string_view> tp23Caption;
};

// The view of a TPS_MODE value in a language (0 Czech, 1 English, 2 German). The hidden map's tab
// keeps a caption of blanks so both tabs stay in place. A mode above 3 or a language outside 0..2
// sets no caption.
TpModeView ViewOfTpMode(std::uint8_t tps_mode, int language);

}  // namespace fenrola
