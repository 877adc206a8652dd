#include "lang/messages.h"

#include <array>

namespace fenrola {

namespace {

// In the order of Msg.
constexpr std::array<Text3, static_cast<std::size_t>(Msg::Count_)> kMessages{{
    {"Čtení:", "Read device:", "Lesen:"},
    {"Verifikace:", "Verify device:", "Vergleichen:"},
    {"Verifikace:", "Verify device:", "Verifikation:"},
    {"Programování:", "Program device:", "Programmieren:"},
    {"Verifikace OK", "Verify OK", "Vergleich OK"},
    {"Programování OK", "Program OK", "Programmieren OK"},
    {"Chyba čtení!", "Read error!", "Lesefehler"},
    {"Chyba verifikace!", "Verify error!", "Vergleichsfehler"},
    {"Chyba programování", "Program error!", "Programmier. Fehler"},
    {"Neshodné verze proramu v PC a zapalování!", "Unmatched version of PC and Ignition programs!",
     "Uneinig Version von den PC and Zündung Programme!"},
    {"Neshodné verze proramu v PC a v zapalování!",
     "Unmatched version of PC and Ignition programs!",
     "Uneinig Version von den PC and Zündung Programme!"},
    {"Ukládání:", "Saving:", "Speicherung:"},
    {"Programování:", "Program device:", "Programmieren:"},
    {"Neshodné verze proramu v PC a v zapalování!",
     "Unmatched version of PC and Ignition programs!",
     "Programm der Zündung ist nicht kompatibel mit dem Programm am PC!"},
    {"Chyba při otevírání souboru!", "Open file error!", "Fehler beim öffnen der Datei!"},
    {"Neshodná verze souboru *.ign!", "Unmatched version of *.ign file!",
     "Uneinig Version der Datendatei *.ign!"},
    {"Soubor skončil předčasně, chybí klíče: ", "The file ended early; missing keys: ",
     "Die Datei endete vorzeitig; fehlende Schlüssel: "},
    // German prints the English header.
    {"Datum a čas tisku:  ", "Date and Time of printing:  ", "Date and Time of printing:  "},
    {"Chcete nastavit základní hodnoty?", "Do you want default setting?",
     "Wollen Sie Standardeinstellungen öffnen?"},
    {"Otáčky TP14 a TP23 nejsou stejné !", "Rpm on TP14 and TP23 are not the same !",
     "Uneinig Rpm TP14 und TP23!"},
    // The same text in every language.
    {"Com opening error", "Com opening error", "Com opening error"},
    {"Nápovědu nelze otevřít:", "The manual could not be opened:",
     "Das Handbuch konnte nicht geöffnet werden:"},
    {"Úpr&avy", "&Edit", "&Bearbeiten"},
    {"&Zpět: %1", "&Undo %1", "&Rückgängig: %1"},
    {"&Znovu: %1", "&Redo %1", "&Wiederholen: %1"},
    {"&Zpět", "&Undo", "&Rückgängig"},
    {"&Znovu", "&Redo", "&Wiederholen"},
    {"Vráceno zpět: %1", "Undone: %1", "Rückgängig gemacht: %1"},
    {"Znovu provedeno: %1", "Redone: %1", "Wiederholt: %1"},
    {"Během přenosu nebo automatického ladění nelze vracet změny",
     "Undo and redo wait until the transfer or the automatic tuning has ended",
     "Rückgängig und Wiederholen sind während einer Übertragung oder der automatischen "
     "Abstimmung nicht möglich"},
    {"změna hodnoty", "value change", "Wertänderung"},
    {"úprava − / +", "− / + adjustment", "− / + Anpassung"},
    {"úprava sloupce", "column adjustment", "Spaltenanpassung"},
    {"kalibrace TPS", "TPS calibration", "TPS-Kalibrierung"},
    {"režim TP map", "TP map mode", "TP-Kartenmodus"},
    {"základní hodnoty typu motocyklu", "motorcycle type defaults",
     "Standardwerte des Motorradtyps"},
    {"nové nastavení", "New", "Neu"},
    {"otevření souboru", "Open", "Datei öffnen"},
    {"čtení", "Read", "Lesen"},
    {"korekce automatického ladění", "tuning corrections",
     "Korrekturen der automatischen Abstimmung"},
    {"Křivka předstihu", "Ignition curve", "Zündkurve"},
    {"TP mapa 14", "TP Map 14", "TP Karte 14"},
    {"TP mapa 23", "TP Map 23", "TP Karte 23"},
    {"IAP mapa", "IAP Map", "IAP Karte"},
    {"Servo", "Servo", "Servo"},
    {"%1, %2: %3 → %4", "%1, %2: %3 → %4", "%1, %2: %3 → %4"},
    {"%1: %2 hodnot, %3 → %4", "%1: %2 values, %3 → %4", "%1: %2 Werte, %3 → %4"},
    {"%1: beze změny", "%1: nothing changed", "%1: keine Änderung"},
    {"řádek %1, sloupec %2", "row %1, column %2", "Zeile %1, Spalte %2"},
    {"bod %1", "point %1", "Punkt %1"},
    {"připojeno", "connected", "verbunden"},
    {"bez spojení", "no connection", "keine Verbindung"},
    {"port zavřen", "port closed", "Port geschlossen"},
    {"nelze otevřít: zařízení neexistuje", "cannot be opened: no such device",
     "kann nicht geöffnet werden: Gerät nicht vorhanden"},
    {"nelze otevřít: přístup odepřen (uživatel musí být ve skupině dialout)",
     "cannot be opened: permission denied (the user must be in the group dialout)",
     "kann nicht geöffnet werden: Zugriff verweigert (der Benutzer muss Mitglied der Gruppe "
     "dialout sein)"},
    {"nelze otevřít: port používá jiný program", "cannot be opened: in use by another program",
     "kann nicht geöffnet werden: von einem anderen Programm belegt"},
    {"nelze otevřít: ", "cannot be opened: ", "kann nicht geöffnet werden: "},
    {"&Barevná mapa hodnot", "&Heat map", "&Heatmap der Werte"},
    {"&Záznam", "&Log", "&Aufzeichnung"},
    {"&Zaznamenávat jízdu", "&Record ride log", "Fahrt &aufzeichnen"},
    {"&Prohlížeč záznamů…", "Log &viewer…", "Aufzeichnungen an&sehen…"},
    {"Pře&hrát záznam…", "Re&play log…", "Aufzeichnung &abspielen…"},
    {"Po&zastavit přehrávání", "P&ause replay", "Wiedergabe an&halten"},
    {"Rychlost &1×", "Speed &1×", "Tempo &1×"},
    {"Rychlost &4×", "Speed &4×", "Tempo &4×"},
    {"&Další snímek", "&Next frame", "&Nächster Datensatz"},
    {"&Ukončit přehrávání", "&Stop replay", "Wiedergabe &beenden"},
    {"&Analýza záznamu…", "Analyse &log…", "Aufzeichnung aus&werten…"},
    {"Záznam jízdy zastaven: ", "Ride log stopped: ", "Fahrtaufzeichnung angehalten: "},
    {"Přehrávání %1 (%2×): %3 / %4", "Replay %1 (%2×): %3 / %4", "Wiedergabe %1 (%2×): %3 / %4"},
    {"Přehrávání skončilo: %1", "Replay finished: %1", "Wiedergabe beendet: %1"},
    {"Během přehrávání se do jednotky nic neposílá",
     "Nothing is sent to the unit while a replay runs",
     "Während der Wiedergabe wird nichts an die Einheit gesendet"},
    {"Záznam nelze přehrát: %1", "The log cannot be replayed: %1",
     "Die Aufzeichnung kann nicht abgespielt werden: %1"},
    {"Záznam přečten jen zčásti, řádek %1: %2", "The log was read only in part; line %1: %2",
     "Die Aufzeichnung wurde nur teilweise gelesen; Zeile %1: %2"},
    // Log analysis.
    {"analýza záznamu", "log analysis", "Auswertung der Aufzeichnung"},
    {"Analýza záznamu jízdy", "Ride log analysis", "Auswertung der Fahrtaufzeichnung"},
    {"Mapa:", "Map:", "Karte:"},
    {"V buňce: počet vzorků, průměrná lambda [mV], původní → nová hodnota [%]",
     "Each cell: samples, mean lambda [mV], old → new value [%]",
     "In jeder Zelle: Anzahl der Messwerte, mittleres Lambda [mV], alter → neuer Wert [%]"},
    {"Změněných buněk: %1. Řádků v mapě: %2 z %3, mimo ni: %4. Řádků bez použitelného rámce "
     "(započteny, nepřehrány): %5.",
     "Cells changed: %1. Rows in the map: %2 of %3, outside it: %4. Rows without a usable frame "
     "(counted, not replayed): %5.",
     "Geänderte Zellen: %1. Zeilen in der Karte: %2 von %3, außerhalb: %4. Zeilen ohne "
     "verwendbaren Rahmen (gezählt, nicht abgespielt): %5."},
    {"Záznam je poškozený od řádku %1: vyhodnoceny jsou jen řádky před ním.",
     "The log is damaged from line %1: only the rows before it are analysed.",
     "Die Aufzeichnung ist ab Zeile %1 beschädigt: nur die Zeilen davor sind ausgewertet."},
    {"Záznam nelze přečíst.", "The log cannot be read.",
     "Die Aufzeichnung kann nicht gelesen werden."},
    {"&Použít", "&Apply", "&Übernehmen"},
    {"&Zavřít", "&Close", "&Schließen"},
    // The log viewer.
    {"Záznam jízdy", "Ride log", "Fahrtprotokoll"},
    {"&Soubor", "&File", "&Datei"},
    {"&Otevřít záznam…", "&Open log…", "Protokoll ö&ffnen…"},
    {"&Zavřít", "&Close", "&Schließen"},
    {"&Zobrazení", "&View", "&Ansicht"},
    {"&Celá jízda", "&Whole ride", "&Ganze Fahrt"},
    {"Záznamy jízd (*.csv)", "Ride logs (*.csv)", "Fahrtprotokolle (*.csv)"},
    {"Řádek %1: %2", "Line %1: %2", "Zeile %1: %2"},
    {"Záznam nelze přečíst: %1", "The log cannot be read: %1",
     "Das Protokoll kann nicht gelesen werden: %1"},
    {"%1: %2 řádků", "%1: %2 rows", "%1: %2 Zeilen"},
    {"Živě %1: %2 řádků", "Live %1: %2 rows", "Live %1: %2 Zeilen"},
    {"Čas (s)", "Time (s)", "Zeit (s)"},
    {"Cílové pásmo lambda", "Lambda target band", "Lambda-Zielbereich"},
    {"Kanály", "Channels", "Kanäle"},
    {"Hodnoty u kurzoru", "Values at the cursor", "Werte am Cursor"},
    {"Veličina", "Quantity", "Größe"},
    {"Hodnota", "Value", "Wert"},
    {"ot/min", "rpm", "U/min"},
    {"Čas (ms)", "Time (ms)", "Zeit (ms)"},
    {"Datum a čas", "Date and time", "Datum und Uhrzeit"},
    {"Otáčky (ot/min)", "Engine speed (rpm)", "Drehzahl (U/min)"},
    {"Škrticí klapka (%)", "Throttle (%)", "Drosselklappe (%)"},
    {"Tlak v sání IAP (%)", "Intake pressure IAP (%)", "Saugrohrdruck IAP (%)"},
    {"Lambda sonda (mV)", "Lambda probe (mV)", "Lambdasonde (mV)"},
    {"Teplota chladicí kapaliny (°C)", "Coolant temperature (°C)", "Kühlmitteltemperatur (°C)"},
    {"Teplota vzduchu (°C)", "Air temperature (°C)", "Lufttemperatur (°C)"},
    {"Atmosférický tlak (kPa)", "Atmospheric pressure (kPa)", "Luftdruck (kPa)"},
    {"Napájecí napětí (V)", "Supply voltage (V)", "Versorgungsspannung (V)"},
    {"Předstih (°)", "Ignition advance (°)", "Zündvorverstellung (°)"},
    {"Vstřik 1+4 (µs)", "Injection 1+4 (µs)", "Einspritzung 1+4 (µs)"},
    {"Vstřik 2+3 (µs)", "Injection 2+3 (µs)", "Einspritzung 2+3 (µs)"},
    {"Střída vstřiku (%)", "Injector duty (%)", "Einspritz-Tastverhältnis (%)"},
    {"Korekce teploty motoru (%)", "Engine temperature correction (%)",
     "Motortemperaturkorrektur (%)"},
    {"Korekce teploty vzduchu (%)", "Air temperature correction (%)",
     "Lufttemperaturkorrektur (%)"},
    {"Korekce atmosférického tlaku (%)", "Atmospheric pressure correction (%)",
     "Luftdruckkorrektur (%)"},
    {"Korekce startu (%)", "Start correction (%)", "Startkorrektur (%)"},
    {"Korekce napětí (µs)", "Voltage correction (µs)", "Spannungskorrektur (µs)"},
    {"Mapa", "Map", "Karte"},
    {"Řádek mapy", "Map row", "Kartenzeile"},
    {"Sloupec mapy", "Map column", "Kartenspalte"},
    {"Automatické ladění", "Automatic tuning", "Automatische Abstimmung"},
    {"Rámec (hex)", "Frame (hex)", "Rahmen (hex)"},
}};

struct TpTabCaptions {
    Text3 tp14, tp23;
};

// By TPS_MODE.
constexpr std::array<TpTabCaptions, 4> kTpTabCaptions = {{
    {{"TP mapa 14", "TP Map 14", "TP Karte 14"}, {"TP mapa 23", "TP Map 23", "TP Karte 23"}},
    {{"TP mapa 14", "TP Map 14", "TP Karte 14"},
     {"TP mapa 23 (s.)", "TP Map 23 (c.)", "TP Karte 23 (g.)"}},
    {{"TP mapa 14", "TP Map 14", "TP Karte 14"}, {"   ", "  ", "    "}},
    {{"    ", "    ", "    "}, {"TP mapa 23", "TP Map 23", "TP Karte 23"}},
}};

}  // namespace

const Text3& MessageText(Msg id) {
    return kMessages[static_cast<std::size_t>(id)];
}

TpTabTexts PickTpTabCaptions(std::uint8_t tps_mode, int language) {
    if (tps_mode >= kTpTabCaptions.size()) return {};
    return {Pick(language, kTpTabCaptions[tps_mode].tp14),
            Pick(language, kTpTabCaptions[tps_mode].tp23)};
}

}  // namespace fenrola
