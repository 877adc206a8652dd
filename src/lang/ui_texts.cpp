// The texts the language routines put on the window's controls and menu items, as data.
#include "lang/ui_texts.h"

namespace fenrola {

namespace {

// The main window's title is a bare Text3. Unlike the tables below, it carries no control name,
// and WindowCaption hands it out by reference; its static storage keeps that reference valid for
// the whole run. Every table below uses one layout: a control or menu item name followed by a
// Text3 in field order cz, en, de. Swapping two columns in any row shows the wrong language
// without any compile error.
constexpr Text3 kWindowCaption{"Programování jednotky Fenrola 04", "Programming of Fenrola 04 unit",
                               "Programmierung der Fenrola 04 Zündbox"};

// Tabs whose caption depends on the language only; the TP map tabs follow the mode too.
constexpr UiText kPageCaptions[] = {
    {"TabSheet_Ign", {"Zapalování", "Ignition", "Zündung"}},
    {"TabSheet_Iap", {"IAP mapa", "IAP Map", "IAP Karte"}},
    {"TabSheet5", {"Různé", "Miscellaneous", "Verschiedene"}},
    {"TabSheet_Gas", {"N2O kontroler", "N2O Controller", "N2O Kontroller"}},
    {"TabSheet_Servo", {"Servo", "Servo", "Servo"}},
    {"TabSheetLadeni", {"Ladění", "Tuning", "Einstellung"}},
};

// "&" marks the access key.
constexpr UiText kMenuCaptions[] = {
    {"MenuFile", {"&Soubor", "&File", "&Datei"}},
    {"MenuNew", {"&Nový", "&New", "&Neu"}},
    {"MenuOpen", {"&Otevřít", "&Open", "&Öffnen"}},
    {"MenuSave", {"&Uložit", "&Save", "&Speichern"}},
    {"MenuPrint", {"&Tisk", "&Print", "&Drucken"}},
    {"MenuExit", {"&Konec", "E&xit", "&Beenden"}},
    // Alt+P is the Program button's in Czech.
    {"MenuCom", {"P&ort", "&Com", "&ComPort"}},
    {"MenuDevice", {"&Zapalování", "&Device", "&Zündbox"}},
    {"MenuRead", {"Čí&st", "&Read", "&Lesen"}},
    {"MenuVerify", {"&Kontrola", "&Verify", "&Vergleichen"}},
    {"MenuProgram", {"&Programovat", "&Program", "&Programmieren"}},
    {"MenuTPmode", {"Mó&d TP mapy", "TP &map mode", "TP &Karte Modus"}},
    {"MenuTpNormal", {"Oddělený", "Separate", "Abgeteilt"}},
    {"MenuTpConnected", {"Spřažený", "Coupled", "Gekoppelt"}},
    {"MenuTools", {"Nástroj&e", "&Tools", "&Werkzeuge"}},
    {"MenuLanguage", {"&Jazyk", "&Language", "&Sprache"}},
    {"MenuEnglish", {"&Anglicky", "&English", "Englisch"}},
    {"MenuCzech", {"Če&sky", "&Czech", "&Tschechisch"}},
    {"MenuGerman", {"&Německy", "&German", "&Deutsch"}},
    {"MenuHelp", {"&Nápověda", "&Help", "&Hilfe"}},
    {"MenuContens", {"&Obsah...", "&Contents...", "&Inhalt..."}},
    {"MenuAbout", {"&O programu...", "&About...", "&Über Programm..."}},
    // Menus and items beside the fixed ones, with access keys of their own in every language.
    {"MenuEdit", {"Úpr&avy", "&Edit", "&Bearbeiten"}},
    {"MenuCompareFile",
     {"Po&rovnat se souborem…", "Compa&re with file…", "Mit Datei &vergleichen…"}},
    {"MenuCompareFiles",
     {"Porovnat &dva soubory…", "Compare &two files…", "Zwei Dateien ver&gleichen…"}},
    {"MenuCompareUnit",
     {"Porovnat s &jednotkou", "Compare with &unit", "Mit der &Einheit vergleichen"}},
    {"MenuRestorePoint",
     {"Bod &obnovy před programováním", "Restore point &before Program",
      "&Wiederherstellungspunkt vor dem Programmieren"}},
    {"MenuHistory", {"&Historie sad…", "&History…", "&Historie…"}},
    {"MenuHistoryDatabase",
     {"&Databáze historie…", "History &database…", "&Datenbank des Verlaufs…"}},
    {"MenuHeatMap", {"&Barevná mapa hodnot", "&Heat map", "&Heatmap der Werte"}},
    {"MenuLog", {"Zázna&m", "L&og", "&Aufzeichnung"}},
    {"MenuRecord", {"&Zaznamenávat jízdu", "&Record ride log", "Fahrt &aufzeichnen"}},
    {"MenuLogViewer", {"&Prohlížeč záznamů…", "Log &viewer…", "Aufzeichnungen an&sehen…"}},
    {"MenuAnalysis", {"&Analýza záznamu…", "Analyse &log…", "Aufzeichnung aus&werten…"}},
    {"MenuLiveTuning", {"Ž&ivá tabulka ladění…", "L&ive tuning table…", "&Live-Abstimmtabelle…"}},
    {"MenuReplay", {"Pře&hrát záznam…", "Re&play log…", "Aufzeichnung abs&pielen…"}},
    {"MenuReplayPause", {"Pozas&tavit přehrávání", "P&ause replay", "Wiedergabe an&halten"}},
    {"MenuReplaySpeed1", {"Rychlost &1×", "Speed &1×", "Tempo &1×"}},
    {"MenuReplaySpeed4", {"Rychlost &4×", "Speed &4×", "Tempo &4×"}},
    {"MenuReplayStep", {"&Další snímek", "&Next frame", "&Nächster Datensatz"}},
    {"MenuReplayStop", {"&Ukončit přehrávání", "&Stop replay", "Wiedergabe &beenden"}},
    // Alt+V is the Verify button's in English.
    {"MenuView", {"Zo&brazení", "Vie&w", "A&nsicht"}},
    {"MenuMessages", {"&Zprávy…", "&Messages…", "&Meldungen…"}},
    {"MenuSheet", {"Parametrový &list…", "Parameter s&heet…", "&Parameterblatt…"}},
    {"MenuSheetXlsx", {"Sada do ta&bulky…", "Set as sprea&dsheet…", "Satz als &Tabelle…"}},
    {"MenuMapGraphs", {"&Grafy map…", "Map &graphs…", "&Kennfeld-Grafiken…"}},
    {"MenuUndoHistory", {"&Historie úprav…", "&Undo history…", "&Verlauf der Änderungen…"}},
    {"MenuTargets", {"&Cílová lambda…", "&Target lambda…", "&Ziel-Lambda…"}},
    {"MenuKeepShape",
     {"Zachovat &tvar při změně otáček", "&Keep the shape when speeds change",
      "Form bei Drehzahländerung b&ehalten"}},
    {"MenuReference", {"&Referenční sada", "&Reference set", "&Referenzsatz"}},
    {"MenuReferenceFile", {"Ze &souboru…", "From &file…", "Aus &Datei…"}},
    {"MenuReferenceHistory",
     {"Z &události historie…", "From &history event…", "Aus Ereignis des &Verlaufs…"}},
    {"MenuReferenceUnit",
     {"Sada přečtená z &jednotky", "Set read from the &unit", "Aus der &Einheit gelesener Satz"}},
    {"MenuReferenceOff", {"&Vypnuto", "&Off", "A&us"}},
    {"MenuReferenceShow",
     {"&Zobrazit rozdíl proti referenci", "&Show difference to reference",
      "Unterschied zur Referenz &zeigen"}},
    {"MenuCopyFromReference",
     {"Kopírovat z re&ference", "Copy from re&ference", "Aus der Re&ferenz kopieren"}},
    {"MenuChangesSinceRead",
     {"Změny od č&tení…", "&Changes since read…", "Änderungen seit dem &Lesen…"}},
};

// Captions of labels, check boxes, buttons and group boxes, in the order they are set.
constexpr UiText kControlCaptions[] = {
    {"CheckBoxIgnAll", {"Vše", "All", "Alles"}},
    {"CheckBoxJetTpsAll", {"Vše", "All", "Alles"}},
    {"CheckBoxJetTpsAlli", {"Vše", "All", "Alles"}},
    {"CheckBoxJetIapAll", {"Vše", "All", "Alles"}},
    {"CheckBoxProgHned",
     {"Programování po změně", "Programming after change", "Programmieren nach Änderung"}},
    // Alt+S opens the Czech File menu.
    {"Button1", {"Čís&t", "&Read", "&Lesen"}},
    {"BitBtn1", {"&Programovat", "&Program", "&Programmieren"}},
    {"BitBtn2", {"&Kontrola", "&Verify", "&Vergleichen"}},
    {"GroupBox1", {"Předstih", "Advance", "Vorzündung"}},
    {"GroupBox3", {"Různé", "Other", "Andere"}},
    {"GroupBox4", {"Aktivace sepnutím", "Activation by Switch on", "Aktivation durch Schaltung"}},
    {"Label2", {"Předstih [°]", "Advance [°]", "Vorzündung [°]"}},
    {"LabelOmez1", {"Startovací omezovač [rpm]", "Start Limiter [rpm]", "Start Begrenzer [rpm]"}},
    {"LabelOmez2", {"Omezovač [rpm]", "Limiter [rpm]", "Begrenzer [rpm]"}},
    {"Label10", {"Kontrolka řazení [rpm]", "Gear Shift Light [rpm]", "Schaltblitz [rpm]"}},
    {"CheckBoxGas", {"N2O povolen", "N2O Enable", "N2O zulassen"}},
    {"GroupBoxGas", {"N2O", "N2O", "N2O"}},
    {"LabelGas1", {"N2O 1 [%]", "N2O 1 [%]", "N2O 1 [%]"}},
    {"LabelGas2", {"N2O 2 [%]", "N2O 2 [%]", "N2O 2 [%]"}},
    {"LabelGasD", {"Zpoždění [ms]", "Delay [ms]", "Verspätung [ms]"}},
    {"LabelGasT", {"Náběh [ms]", "Build up Time [ms]", "Anlauf [ms]"}},
    {"GroupBoxRetard", {"Snížení předstihu", "Retard", "Spätzündung"}},
    {"LabelRetard1", {"Snížení předstihu 1 [°]", "Retard 1 [°]", "Spätzündung 1 [°]"}},
    {"LabelRetard2", {"Snížení předstihu 2 [°]", "Retard 2 [°]", "Spätzündung 2 [°]"}},
    {"LabelRetardD", {"Zpoždění [ms]", "Delay [ms]", "Verspätung [ms]"}},
    {"LabelRetardT", {"Náběh [ms]", "Build up Time [ms]", "Anlauf [ms]"}},
    {"CheckBoxAktLimiter1", {"Startovací omezovač", "Start Limiter", "Start Begrenzer"}},
    {"CheckBoxAktBlok1", {"Pádový senzor", "Fall sensor", "Fallsensor"}},
    {"CheckBoxBlokEnable", {"Blokování povoleno", "Blocking enable", "Blockierung zulassen"}},
    {"CheckBox6", {"Otáčkoměr 2x", "Tachometer 2x", "Drehzahl verdoppeln"}},
    {"LabelFile1", {"Soubor:", "File:", "Datei:"}},
    {"GroupBoxAkcel", {"Akcelerační přístřik", "Acceleration Injection", "Akzelerationspritz"}},
    {"LabelAkcelPrah", {"Práh [%/s]", "Threshold [%/s]", "Schwelle [%/s]"}},
    {"LabelAkcelJet", {"Velikost [us]", "Size [us]", "Größe [us]"}},
    {"GroupBoxChlazeni", {"Chlazení", "Cooling", "Kühlung"}},
    {"GroupBoxVodaVzduch",
     {"Teplotní korekce", "Temperature Corrections", "Temperature Korrektionen"}},
    {"GroupBoxStartJet", {"Startovní přístřik", "Start Injection", "Start Einspritz"}},
    {"LabelVoda2", {"Voda", "Coolant", "Kühlflüssigkeit"}},
    {"LabelVzduch2", {"Vzduch", "Inlet Air", "Ansaugluft"}},
    {"CheckBoxPrivEnable", {"Servo povoleno", "Servo Enable", "Servo zulassen"}},
    {"GroupBoxPrivera", {"Servo", "Servo", "Servo"}},
    {"LabelPrivHyster", {"Hystereze [mV]", "Hysteresis [mV]", "Nachwirkung [mV]"}},
    {"CheckBoxPrivAll", {"Vše", "All", "Alles"}},
};

// "short|long", or one text for both.
constexpr UiText kControlHints[] = {
    {"ComboBoxBike", {"Typ motocyklu", "Motorbike Type", "Mottorad Type"}},
    {"Label1",
     {"Otáčky za minutu|Rychlost - Otáčky za minutu", "Round per Minute|Speed - Round per Minute",
      "Umdrehungen pro Minute"}},
    {"LabelVerze1",
     {"Verze programu v zapalování", "Version of program in ignition",
      "Version des Programms der Zündung"}},
    {"LabelVerze2",
     {"Datum zhotovení programu v zapalování", "Date of program in ignition",
      "Datum des Programms der Zündung"}},
    {"LabelVerze3",
     {"Čas zhotovení programu v zapalování", "Time of program in ignition",
      "Zeit des Programms der Zündung"}},
    {"SpeedButton5",
     {"Otevření souboru s parametry", "Open file with parametrs", "öffnen Datei mit Kenndaten"}},
    {"SpeedButton6",
     {"Nastavení výchozích parametrů", "Set default parametrs", "neue Kenndatendatei erstellen"}},
    {"SpeedButton7",
     {"Uložení parametrů do souboru", "Save parametrs to file", "Kenndaten in Datei speichern"}},
    {"SpeedButtonPrint", {"Tisk parametrů", "Print parametrs", "Druck der Kenndaten"}},
    {"BitBtn1",
     {"Programování nastavených parametrů do zapalování", "Programing  set parametrs to ignition",
      "Programmieren der Kenndaten auf die Zündbox"}},
    {"BitBtn2",
     {"Ověření zda  nastavené parametry souhlasí s parametry naprogramovanými do zapalování",
      "Compare set parametrs  with parametrs of ignition",
      "Vergleich der Kenndaten mit Zündboxkenndaten"}},
    {"BitBtnIgnMinus",
     {"Zmenšení předstihu o 1 stupeň", "Take off 1 degree of Advance", "Vorzündung minus 1 Grad"}},
    {"BitBtnIgnPlus",
     {"Zvětšení předstihu o 1 stupeň", "Add 1 degree of Advance", "Vorzündung plus 1 Grad"}},
    {"Button1",
     {"Čtení parametrů ze zapalování", "Reading parametrs from ignition",
      "Lesen Kenndaten aus Zündbox"}},
    {"CheckBoxProgHned",
     {"Programování ihned po změně", "Programing at once after change",
      "Programmmieren gleich after die Umänderung"}},
    {"GroupBox4",
     {"Zaškrtnutí znamená aktivaci připojením na zem",
      "Checked items means activation by closing to ground",
      "Gezeichnete Punkt bedeutet Aktivierung durch Schaltverbindung zu Grund"}},
};

// The Com items get hints only: their captions carry the device.
constexpr UiText kMenuHints[] = {
    {"MenuNew",
     {"Nastavení výchozích parametrů", "Set default parameters ", "Neue Kenndatendatei erstellen"}},
    {"MenuOpen",
     {"Otevření souboru s parametry", "Open file with parameters ", "öffnen Datei mit Kenndaten"}},
    {"MenuSave",
     {"Uložení parametrů do souboru", "Save parameters to file", "Kenndaten in Datei speichern"}},
    {"MenuPrint", {"Tisk parametrů", "Print parameters", "Druck der Kenndaten"}},
    {"MenuExit", {"Ukončení programu", "End of program", "Speichern"}},
    {"MenuCom",
     {"Nastavení čísla serivého portu (Com) ", "Com|Set number of com", "Com Port festlegen"}},
    {"MenuCom1", {"Nastavení komunikace na port com 1", "Set com 1", "Com 1 festzustellen"}},
    {"MenuCom2", {"Nastavení komunikace na port com 2", "Set com 2", "Com 2 festzustellen"}},
    {"MenuCom3", {"Nastavení komunikace na port com 3", "Set com 3", "Com 3 festzustellen"}},
    {"MenuCom4", {"Nastavení komunikace na port com 4", "Set com 4", "Com 4 festzustellen"}},
    {"MenuCom5", {"Nastavení komunikace na port com 5", "Set com 5", "Com 5 festzustellen"}},
    {"MenuCom6", {"Nastavení komunikace na port com 6", "Set com 6", "Com 6 festzustellen"}},
    {"MenuCom7", {"Nastavení komunikace na port com 7", "Set com 7", "Com 7 festzustellen"}},
    {"MenuCom8", {"Nastavení komunikace na port com 8", "Set com 8", "Com 8 festzustellen"}},
    {"MenuCom9", {"Nastavení komunikace na port com 9", "Set com 9", "Com 9 festzustellen"}},
    {"MenuCom10", {"Nastavení komunikace na port com 10", "Set com 10", "Com 10 festzustellen"}},
    {"MenuRead",
     {"Čtení|Čtení parametrů z jednotky", "Reading parameters from unit",
      "Lesen Kenndaten aus Zündbox"}},
    {"MenuVerify",
     {"Ověření|Ověření zda  nastavené parametry souhlasí s parametry naprogramovanými do "
      "zapalování",
      "Compare set parameters  with parameters of unit",
      "Vergleich der Kenndaten Programm mit Kenndaten der Zündbox"}},
    {"MenuProgram",
     {"Programování jednotky|Programování nastavených parametrů do jednotky",
      "Programing  set parameters to unit", "Programmieren der Kenndaten auf die Zündbox"}},
    {"MenuLanguage",
     {"Nastavení jazyka na angličtinu, češtinu nebo němčinu",
      "Language|Set English or Czech or German", "Sprache"}},
    {"MenuEnglish", {"Set Englich menu", "Set Englich menu", "Set Englich menu"}},
    {"MenuCzech", {"Nastavit české menu", "Nastavit české menu", "Nastavit české menu"}},
    {"MenuGerman", {"Deutche Menü", "Deutche Menü", "Deutche Menü"}},
    {"MenuHelp", {"Není k dispozici", "Not available jet", "Noch nicht verfügbar"}},
    {"MenuSheet",
     {"Všechny parametry s poznámkou na list, na tiskárnu nebo do PDF",
      "All parameters with a note on a sheet, to a printer or PDF",
      "Alle Kenndaten mit einer Notiz auf ein Blatt, auf einen Drucker oder als PDF"}},
};

// Set by the common routine for whichever language is current.
constexpr UiText kCommonTexts[] = {
    {"GroupBoxDisplay", {"Displej na Motocyklu", "Display on Bike", "Anzeige auf Motorrad"}},
    {"CheckBoxTempDisplay",
     {"Teplota místo rychlosti", "Temperature instead of Speed", "Temperatur statt Schnelle"}},
    {"LabelLadeni",
     {"Pozor - pouze pro zkušené uživatele!", "Caution - For experienced user only!",
      "Achtung - Nur für Erfahrungsanwender!"}},
    {"CheckBoxLadeniPovoleno",
     {"Automatické ladění povoleno", "Automatic tuning unlock",
      "Automatisch Einstellung bewilligt"}},
    {"GroupBoxLadeni", {"Ladění", "Tuning", "Einstellung"}},
    {"CheckBoxLadeniOn", {"Ladění zapnuto", "Tuning On", "Einstellung ein"}},
    {"LabelLadeniLambda", {"Lambda požadovaná [mV]", "Lambda required", "Soll-Lambda"}},
    {"LabelLadeniHyster",
     {"Požadovaná přesnost lambdy [mV]", "Required accuracy of lambda",
      "Soll-Genauigkeit des Lambda"}},
    {"LabelLadeniRpm", {"Max odchylka RPM", "Max deviation RPM", "Max. Differenz RPM"}},
    {"LabelLadeniTps",
     {"Max odchylka TPS, IAP [%]", "Max deviation TPS, IAP [%]", "Max. Differenz TPS, IAP [%]"}},
    {"LabelLadeniCas", {"Doba kroku [ms]", "Time step [ms]", "Schrittweite [ms]"}},
    {"GroupBoxSytic", {"Korekce po startu", "Starting Corrections", "Anlaßkorrektionen"}},
    {"LabelSyticCas", {"Čas [s]", "Time [s]", "Zeit [s]"}},
    {"LabelSyticKorekce",
     {"Korekce pro -10°C [%]", "Corrections for -10°C [%]", "Korrektionen für -10°C [%]"}},
    {"LabelEeDataErr",
     {"Chyba naprogramovaných dat!", "Programmed data error!", "Abgelegte Daten Fehler!"}},
};

}  // namespace

// Returns the caption with all three languages. The caller picks the language, for example through
// Pick in lang/texts.h, which returns nothing for an index outside 0..2 instead of falling back to
// one language.
const Text3& WindowCaption() {
    return kWindowCaption;
}
// Returns the tab table as a std::span over static constexpr data. The span stays valid for the
// program's lifetime, and its size is the number of rows, six here. Each row carries the tab's
// name beside its texts, so the name string ties the row to its tab. The TP map tabs have no row
// here because their captions also depend on the TP map mode.
std::span<const UiText> PageCaptions() {
    return kPageCaptions;
}
// Returns the menu caption table. An '&' before a letter marks that letter as the access key. The
// notes in the table show access keys placed so they do not clash in that language; for example,
// Czech MenuCom is "P&ort". MenuCopyFromReference holds the same three strings as
// ReferenceMsg::CopyItem in reference_texts.cpp, but the two are separate data, so editing one
// leaves the other unchanged. MenuTpNormal and MenuTpConnected have no '&' in any language, and
// MenuEnglish has none in German.
std::span<const UiText> MenuCaptions() {
    return kMenuCaptions;
}
// Returns the captions for labels, check boxes, buttons and group boxes. Several names also appear
// in ControlHints (Button1, BitBtn1, BitBtn2, CheckBoxProgHned, GroupBox4). A name is therefore
// unique only within one table, and changing a caption does not change the hint. Five check boxes
// share the same "All" texts: the four at the top and CheckBoxPrivAll. Units in brackets, such as
// [rpm], [°], [ms] and [%], are part of the text and are written out in every language.
std::span<const UiText> ControlCaptions() {
    return kControlCaptions;
}
// Returns the tooltip table. Each text follows the "short|long" rule in its own language only, so
// one row can mix both forms. For Label1, the English text gives the short hint "Round per Minute"
// and the long hint "Speed - Round per Minute". The German "Umdrehungen pro Minute" has no bar, so
// it serves as both. Any '|' typed into a hint therefore splits it. A control such as BitBtn1 has
// both a caption, "&Program", and this longer hint.
std::span<const UiText> ControlHints() {
    return kControlHints;
}
// Returns the menu hint table. It follows the same "short|long" rule, decided per row and per
// language: MenuRead has a bar only in Czech, with "Čtení" as the short text, and MenuCom has one
// only in English, with "Com" as the short text. MenuCom1 to MenuCom10 appear here and in none of
// this file's caption tables. The MenuEnglish, MenuCzech and MenuGerman rows each hold one text in
// all three columns, so those hints read the same whatever language is current. Several texts,
// such as the English MenuNew and MenuOpen, end in a space that is stored as part of the text.
std::span<const UiText> MenuHints() {
    return kMenuHints;
}
// Returns the common texts, keyed by control name like the other tables. Names here, such as
// LabelLadeni and GroupBoxLadeni, appear in no other table of this file. LabelSyticKorekce carries
// the fixed "-10°C" and "[%]" in all three languages. LabelLadeniLambda shows "[mV]" only in
// Czech, so whether the unit appears depends on the language.
std::span<const UiText> CommonTexts() {
    return kCommonTexts;
}

}  // namespace fenrola
