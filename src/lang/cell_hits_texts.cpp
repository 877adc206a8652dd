#include "lang/cell_hits_texts.h"

#include <array>

namespace fenrola {

namespace {

// In the order of CellHitsMsg.
constexpr std::array<Text3, static_cast<std::size_t>(CellHitsMsg::Count_)> kCellHitsTexts{{
    {"&Zásahy buněk…", "&Cell hits…", "&Zelltreffer…"},
    {"Zásahy buněk", "Cell hits", "Zelltreffer"},
    {"&Mapa:", "&Map:", "&Kennfeld:"},
    {"TP mapa 14", "TP map 14", "TP-Kennfeld 14"},
    {"TP mapa 23", "TP map 23", "TP-Kennfeld 23"},
    {"IAP mapa", "IAP map", "IAP-Kennfeld"},
    {"&Barva podle:", "&Tint by:", "&Färbung nach:"},
    {"času", "time", "Zeit"},
    {"odchylky", "error", "Abweichung"},
    {"Směs: širokopásmová λ", "Mixture: wideband λ", "Gemisch: Breitband-λ"},
    {"Směs: lambda sonda [mV]", "Mixture: lambda probe [mV]", "Gemisch: Lambdasonde [mV]"},
    {"Na mapě: %1, řádků %2 z %3 zobrazených", "On the map: %1 in %2 of %3 rows shown",
     "Im Kennfeld: %1 in %2 von %3 gezeigten Zeilen"},
    {"Čas: %1 (%2 % času na mapě)", "Time: %1 (%2 % of the time on the map)",
     "Zeit: %1 (%2 % der Zeit im Kennfeld)"},
    {"Vzorky: %1 (s měřením %2)", "Samples: %1 (%2 with a reading)",
     "Proben: %1 (%2 mit Messwert)"},
    {"Průměrná λ: %1 (cíl %2)", "Mean λ: %1 (target %2)", "Mittleres λ: %1 (Ziel %2)"},
    {"Průměr sondy: %1 mV (cíl λ %2)", "Mean probe: %1 mV (target λ %2)",
     "Sondenmittel: %1 mV (Ziel λ %2)"},
    {"Odchylka od cíle: %1", "Error to target: %1", "Abweichung vom Ziel: %1"},
    {"&Přidat značku…", "Add &marker…", "&Marke setzen…"},
    {"Značka", "Marker", "Marke"},
    {"Název značky:", "Marker name:", "Name der Marke:"},
    {"Značka %1", "Marker %1", "Marke %1"},
    {"Značky", "Markers", "Marken"},
    {"&Přejmenovat…", "&Rename…", "&Umbenennen…"},
    {"&Smazat", "&Delete", "&Löschen"},
    {"Značky se nepodařilo uložit do %1.", "The markers could not be saved to %1.",
     "Die Marken konnten nicht in %1 gespeichert werden."},
    {"Značky v %1 nebyly přečteny od řádku %2.", "The markers in %1 were not read from line %2.",
     "Die Marken in %1 wurden ab Zeile %2 nicht gelesen."},
}};

}  // namespace

const Text3& CellHitsText(CellHitsMsg id) {
    return kCellHitsTexts[static_cast<std::size_t>(id)];
}

}  // namespace fenrola
