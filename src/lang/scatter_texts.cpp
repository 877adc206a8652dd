/*
 * Stores the scatter plot and histogram texts in a constexpr std::array of Text3, sized by
 * ScatterMsg::Count_ and looked up by the id's value. Each row's place must match its enumerator,
 * or every later id gets the wrong text. Access-key captions such as "&X:" and "&Y:" keep the same
 * letter in all three languages.
 */
#include "lang/scatter_texts.h"

#include <array>

namespace fenrola {

namespace {

// In the order of ScatterMsg.
constexpr std::array<Text3, static_cast<std::size_t>(ScatterMsg::Count_)> kScatterTexts{{
    {"Bodový graf…", "Scatter plot…", "Streudiagramm…"},
    {"Bodový graf", "Scatter plot", "Streudiagramm"},
    {"Histogram…", "Histogram…", "Histogramm…"},
    {"Histogram", "Histogram", "Histogramm"},
    {"&X:", "&X:", "&X:"},
    {"&Y:", "&Y:", "&Y:"},
    {"&Barva:", "&Colour:", "&Farbe:"},
    {"&Mapa:", "&Map:", "&Kennfeld:"},
    {"TP mapa 14", "TP map 14", "TP-Kennfeld 14"},
    {"TP mapa 23", "TP map 23", "TP-Kennfeld 23"},
    {"IAP mapa", "IAP map", "IAP-Kennfeld"},
    {"Odchylka od cíle [%] (+ chudá)", "Error to target [%] (+ lean)",
     "Abweichung vom Ziel [%] (+ mager)"},
    {"x %1, y %2: vzorků %3, průměr %4", "x %1, y %2: %3 samples, mean %4",
     "x %1, y %2: %3 Proben, Mittel %4"},
    {"x %1, y %2: vzorků %3", "x %1, y %2: %3 samples", "x %1, y %2: %3 Proben"},
    {"Pod ukazatelem není žádný vzorek.", "No sample under the pointer.",
     "Keine Probe unter dem Zeiger."},
    {"V zobrazeném úseku nejsou žádné body.", "The span shown holds no points.",
     "Der gezeigte Abschnitt enthält keine Punkte."},
    {"&Kanál:", "&Channel:", "&Kanal:"},
    {"&Počet tříd:", "&Bins:", "&Klassen:"},
    {"Řádky", "Rows", "Zeilen"},
    {"Řádků: %1, průměr %2, rozsah %3 až %4", "%1 rows, mean %2, range %3 to %4",
     "%1 Zeilen, Mittel %2, Bereich %3 bis %4"},
}};

}  // namespace

// Example: ScatterMsg::Point has value 12, so this returns the 13th row, whose English text is "x
// %1, y %2: %3 samples, mean %4". Count_ itself is not a valid id, because operator[] does not
// check the range.
const Text3& ScatterText(ScatterMsg id) {
    return kScatterTexts[static_cast<std::size_t>(id)];
}

}  // namespace fenrola
