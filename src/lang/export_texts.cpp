#include "lang/export_texts.h"

#include <array>

namespace fenrola {

namespace {

// In the order of ExportMsg.
constexpr std::array<Text3, static_cast<std::size_t>(ExportMsg::Count_)> kExportTexts{{
    {"&Exportovat zobrazený úsek…", "&Export shown span…", "Angezeigten Abschnitt &exportieren…"},
    {"&Analyzovat zobrazený úsek…", "&Analyse shown span…", "Angezeigten Abschnitt &analysieren…"},
    {"Záznamy jízdy (*.csv)", "Ride logs (*.csv)", "Fahrtprotokolle (*.csv)"},
    {"Tabulky (*.xlsx)", "Spreadsheets (*.xlsx)", "Tabellen (*.xlsx)"},
    {"Řádků zapsáno: %1 do %2.", "%1 rows written to %2.", "%1 Zeilen nach %2 geschrieben."},
    {"Úsek se nepodařilo zapsat do %1.", "The span could not be written to %1.",
     "Der Abschnitt konnte nicht nach %1 geschrieben werden."},
    {"Zobrazený úsek nemá žádný řádek.", "The span shown holds no row.",
     "Der angezeigte Abschnitt enthält keine Zeile."},
    {"%1 – úsek %2 až %3 s (%4 řádků)", "%1 – span %2 to %3 s (%4 rows)",
     "%1 – Abschnitt %2 bis %3 s (%4 Zeilen)"},
    {"Sada zapsána do tabulky %1.", "Set written to the spreadsheet %1.",
     "Satz in die Tabelle %1 geschrieben."},
    {"Sadu se nepodařilo zapsat do %1.", "The set could not be written to %1.",
     "Der Satz konnte nicht nach %1 geschrieben werden."},
}};

}  // namespace

const Text3& ExportText(ExportMsg id) {
    return kExportTexts[static_cast<std::size_t>(id)];
}

}  // namespace fenrola
