#include "lang/live_tuning_texts.h"

#include <array>

namespace fenrola {

namespace {

// In the order of LiveTuningMsg.
constexpr std::array<Text3, static_cast<std::size_t>(LiveTuningMsg::Count_)> kLiveTuningTexts{{
    {"Živá tabulka ladění", "Live tuning table", "Live-Abstimmtabelle"},
    {"&Mapa:", "&Map:", "&Kennfeld:"},
    {"TP mapa 14", "TP map 14", "TP-Kennfeld 14"},
    {"TP mapa 23", "TP map 23", "TP-Kennfeld 23"},
    {"IAP mapa", "IAP map", "IAP-Kennfeld"},
    {"Řádky: plyn [%], sloupce: otáčky [ot/min]", "Rows: throttle [%], columns: speed [rpm]",
     "Zeilen: Drosselklappe [%], Spalten: Drehzahl [1/min]"},
    {"Řádky: tlak [%], sloupce: otáčky [ot/min]", "Rows: pressure [%], columns: speed [rpm]",
     "Zeilen: Druck [%], Spalten: Drehzahl [1/min]"},
    {"Návrhy podle širokopásmové lambdy (úměrně)",
     "Suggestions from the wideband controller "
     "(proportional)",
     "Vorschläge nach der Breitbandsonde (proportional)"},
    {"Návrhy podle lambda sondy (po krocích)", "Suggestions from the lambda probe (stepwise)",
     "Vorschläge nach der Lambdasonde (schrittweise)"},
    {"&Použít výběr", "&Apply selection", "Auswahl ü&bernehmen"},
    {"&Vymazat", "&Clear", "&Leeren"},
    {"Zásahy: %1 (váha %2)", "Hits: %1 (weight %2)", "Treffer: %1 (Gewicht %2)"},
    {"Průměrná λ: %1 (cíl %2)", "Mean λ: %1 (target %2)", "Mittleres λ: %1 (Ziel %2)"},
    {"Průměr sondy: %1 mV (cíl %2 mV)", "Mean probe: %1 mV (target %2 mV)",
     "Sondenmittel: %1 mV (Ziel %2 mV)"},
    {"Odchylka od cíle: %1 %", "Error to target: %1 %", "Abweichung vom Ziel: %1 %"},
    {"%1 → %2", "%1 → %2", "%1 → %2"},
    {"omezeno na jeden průchod", "limited to one pass", "auf einen Durchgang begrenzt"},
    {"málo vzorků pro změnu", "too few samples for a change", "zu wenige Proben für eine Änderung"},
    {"Živá tabulka ladění čeká: probíhá přenos nebo automatické ladění.",
     "The live tuning table waits: a transfer or the automatic tuning is running.",
     "Die Live-Abstimmtabelle wartet: eine Übertragung oder die automatische Abstimmung läuft."},
    {"Žádná vybraná buňka nemá návrh ke změně.", "No chosen cell has a change to apply.",
     "Keine gewählte Zelle hat eine Änderung zu übernehmen."},
    {"Živá tabulka ladění: zapsáno buněk: %1.", "Live tuning table: %1 cells written into the set.",
     "Live-Abstimmtabelle: %1 Zellen in den Satz übernommen."},
}};

}  // namespace

const Text3& LiveTuningText(LiveTuningMsg id) {
    return kLiveTuningTexts[static_cast<std::size_t>(id)];
}

}  // namespace fenrola
