#include "lang/wideband_texts.h"

#include <array>

namespace fenrola {

namespace {

// In the order of WidebandMsg.
constexpr std::array<Text3, static_cast<std::size_t>(WidebandMsg::Count_)> kWidebandTexts{{
    {"λ: bez údaje", "λ: no reading", "λ: kein Messwert"},
    {"λ: mimo rozsah snímače", "λ: outside the sensor's range", "λ: außerhalb des Sensorbereichs"},
    {"λ: snímač se zahřívá (%1 %)", "λ: sensor warming up (%1 %)",
     "λ: Sonde wärmt sich auf (%1 %)"},
    {"λ: kalibrace snímače", "λ: sensor calibrating", "λ: Sonde wird kalibriert"},
    {"λ: snímač potřebuje kalibraci na vzduchu", "λ: sensor needs a free-air calibration",
     "λ: Sonde braucht eine Kalibrierung an freier Luft"},
    {"λ: regulátor měří kyslík na vzduchu", "λ: controller measures free-air oxygen",
     "λ: Regler misst Sauerstoff an freier Luft"},
    {"λ: chyba snímače (kód %1)", "λ: sensor error (code %1)", "λ: Sondenfehler (Code %1)"},
    {"Širokopásmová lambda", "Wideband controller", "Breitband-Lambdaregler"},
    {"&Zařízení:", "&Device:", "&Gerät:"},
    {"(žádné)", "(none)", "(keines)"},
    {"&Rychlost [Bd]:", "&Baud rate:", "&Baudrate:"},
    {"&Formát:", "&Format:", "&Format:"},
    {"Textové řádky", "Text lines", "Textzeilen"},
    {"Protokol MTS", "MTS protocol", "MTS-Protokoll"},
    {"Regulátor posílá &AFR místo λ", "Controller sends &AFR instead of λ",
     "Regler sendet &AFR statt λ"},
    {"&Palivo:", "F&uel:", "&Kraftstoff:"},
    {"Benzín (14.7)", "Petrol (14.7)", "Benzin (14.7)"},
    {"E10 (14.1)", "E10 (14.1)", "E10 (14.1)"},
    {"E85 (9.8)", "E85 (9.8)", "E85 (9.8)"},
    {"Jiné", "Other", "Andere"},
    {"&Stechiometrický poměr:", "&Stoichiometric ratio:", "&Stöchiometrisches Verhältnis:"},
    {"&Zobrazit jako:", "&Show as:", "&Anzeigen als:"},
    {"λ (lambda)", "λ (lambda)", "λ (Lambda)"},
    {"AFR (vzduch : palivo)", "AFR (air : fuel)", "AFR (Luft : Kraftstoff)"},
    {"Š&irokopásmová lambda…", "&Wideband controller…", "&Breitband-Lambdaregler…"},
}};

}  // namespace

const Text3& WidebandText(WidebandMsg id) {
    return kWidebandTexts[static_cast<std::size_t>(id)];
}

}  // namespace fenrola
