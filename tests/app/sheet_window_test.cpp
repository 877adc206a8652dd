// File > Parameter sheet… in the window: the command sits after Print with a shortcut no other
// command has, and Print keeps its own; the sheet shows every value exactly as the editor's box or
// check box shows it; a note dialog and the print dialog lead to the PDF file, with the unit's
// identity as the window shows it, the file and the note on it and the result in the status bar;
// text typed and not yet taken counts; cancelling either dialog prints nothing; a running transfer
// refuses the sheet.
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <algorithm>
#include <optional>

#include "../session/xlsx_cells.h"
#include "app/sheet_printer.h"
#include "editor/editor.h"
#include "editor/parameter_sheet.h"
#include "editor/sheet_note_dialog.h"
#include "form_fixture.h"
#include "model/bike_types.h"
#include "model/fuel_maps.h"
#include "model/image_layout.h"
#include "model/parameters.h"
#include "model/validate.h"

namespace fenrola {
namespace {

class SheetWindow : public testing::FormFixture {
  protected:
    void SetUp() override { print_pdf = config.filePath(QStringLiteral("sheet.pdf")); }

    // The window in English, holding a set of varied values read from the unit.
    void Start() {
        dialog_open = [this](QDialog& dialog) { Answer(dialog); };
        Create({QStringLiteral("ENGLISH")});
        ParameterImage set{};
        set[kBike] = 8;
        LoadDefaults(set);
        set[kLimiter1] = 87;
        set[kTps100] = 210;
        set[kN2oEnable] = 1;
        set[kTpsMode] = 0;
        for (int i = 0; i < kMapSize; ++i) {
            set[kJetIap + i] = static_cast<std::uint8_t>(40 + 2 * i);
            set[kJetTpi + i] = static_cast<std::uint8_t>(250 - i);
        }
        ValidateImage(set);
        for (int i = kPageSize; i < kImageSize; ++i) unit.memory()[i] = set[i];  // its own identity
        ReadAndKeep();
        ASSERT_FALSE(form->SessionPart().Transfer().Running());
    }
    void Answer(QDialog& dialog) {
        ++dialogs_seen;
        if (auto* note = qobject_cast<SheetNoteDialog*>(&dialog)) {
            offered_note = note->Note();
            if (!accept_note) return dialog.reject();
            note->findChild<QPlainTextEdit*>(QStringLiteral("EditSheetNote"))
                ->setPlainText(typed_note);
            note->findChild<QPushButton*>(QStringLiteral("ButtonSheetPrint"))->click();
        } else if (auto* choose = qobject_cast<QPrintDialog*>(&dialog)) {
            chosen_file = choose->printer()->outputFileName();
            accept_print ? choose->accept() : choose->reject();
        } else {
            ADD_FAILURE() << "unexpected dialog " << dialog.objectName().toStdString();
        }
    }
    QAction* Action(const char* name) { return form->findChild<QAction*>(QLatin1String(name)); }
    // The PDF's text, or nothing where poppler's pdftotext is not installed.
    static std::optional<QString> PdfText(const QString& path) {
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (tool.isEmpty()) return std::nullopt;
        QProcess run;
        run.start(tool, {QStringLiteral("-layout"), path, QStringLiteral("-")});
        if (!run.waitForFinished(30000)) return std::nullopt;
        return QString::fromUtf8(run.readAllStandardOutput());
    }

    bool accept_note = true;
    bool accept_print = true;
    QString typed_note = QStringLiteral("Customer: Novák\nBike: GSX-R <1000> & more");
    QString offered_note;
    QString chosen_file;
    int dialogs_seen = 0;
};

TEST_F(SheetWindow, command_followsPrintWithAShortcutOfItsOwn) {
    Start();
    auto* file = form->findChild<QMenu*>(QStringLiteral("MenuFile"));
    ASSERT_NE(file, nullptr);
    const QList<QAction*> items = file->actions();
    const auto print = std::find(items.begin(), items.end(), Action("MenuPrint"));
    ASSERT_NE(print, items.end());
    ASSERT_NE(print + 1, items.end());
    EXPECT_EQ(*(print + 1), Action("MenuSheet"));
    EXPECT_EQ(Action("MenuPrint")->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));
    const QKeySequence sheet(QStringLiteral("Ctrl+Shift+P"));
    EXPECT_EQ(Action("MenuSheet")->shortcut(), sheet);
    for (const QAction* a : form->findChildren<QAction*>()) {
        if (a == Action("MenuSheet")) continue;
        for (const QKeySequence& key : a->shortcuts())
            EXPECT_NE(key, sheet) << a->objectName().toStdString();
    }
    const struct {
        const char* item;
        const char* caption;
    } languages[] = {{"MenuCzech", "Parametrový &list…"},
                     {"MenuGerman", "&Parameterblatt…"},
                     {"MenuEnglish", "Parameter s&heet…"}};
    for (const auto& l : languages) {
        Action(l.item)->trigger();
        EXPECT_EQ(Action("MenuSheet")->text().toStdString(), l.caption);
    }
}

TEST_F(SheetWindow, everyValue_isWhatTheEditorsControlShows) {
    Start();
    for (const char* item : {"MenuEnglish", "MenuCzech", "MenuGerman"}) {
        Action(item)->trigger();
        SheetInput input;
        input.image = &form->Image();
        input.language = form->Language();
        const SheetContent sheet = BuildSheet(input);
        for (const ParameterDef& def : Parameters()) {
            if (!InImage(def) || def.control == ControlKind::kNone) continue;
            for (int e = 0; e < def.count; ++e) {
                const auto place = sheet.Find(def, e);
                ASSERT_TRUE(place) << def.name << "[" << e << "]";
                const SheetCell& cell = place->header
                                            ? place->table->header[place->column]
                                            : place->table->rows[place->row][place->column];
                QString shown;
                if (def.control == ControlKind::kUpDown) {
                    shown = Control<QLineEdit>(EditName(def, e).c_str())->text();
                } else {
                    const bool on = Control<QCheckBox>(ControlName(def, e).c_str())->isChecked();
                    shown = ShownValue(def, e, on ? 1 : 0, form->Language());
                }
                EXPECT_EQ(cell.text.toStdString(), shown.toStdString())
                    << item << " " << def.name << "[" << e << "]";
            }
        }
    }
    // A few of them by hand: 8,700 rpm, 2500 + 10 * 210 mV, the nitrous on.
    Action("MenuEnglish")->trigger();
    EXPECT_EQ(Control<QLineEdit>("EditOmez1")->text().toStdString(), "8,700");
    EXPECT_EQ(Control<QLineEdit>("EditTps100")->text().toStdString(), "4,600");
    EXPECT_TRUE(Control<QCheckBox>("CheckBoxGas")->isChecked());
}

TEST_F(SheetWindow, sheet_goesIntoTheChosenPdfWithTheUnitTheFileAndTheNote) {
    Start();
    const QString set_file = config.filePath(QStringLiteral("novak.ign"));
    dialogs.file_answer = set_file;
    Action("MenuSave")->trigger();
    ASSERT_EQ(form->CurrentFile(), set_file);
    // Typed and not yet taken: the sheet shows it taken, as Save would.
    Control<QLineEdit>("EditOmez1")->setText(QStringLiteral("15050"));
    Action("MenuSheet")->trigger();
    EXPECT_EQ(dialogs_seen, 2);
    EXPECT_EQ(chosen_file, print_pdf);
    EXPECT_EQ(form->Image()[kLimiter1], 150);
    EXPECT_EQ(form->Sheet().LastSheet(), print_pdf);
    EXPECT_EQ(form->Result().toStdString(), "Parameter sheet printed: " + print_pdf.toStdString());
    QFile pdf(print_pdf);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.readAll().startsWith("%PDF-"));
    const auto text = PdfText(print_pdf);
    if (!text) GTEST_SKIP() << "no pdftotext to read the sheet back";
    const QString version = Control<QLabel>("LabelVerze1")->text().trimmed();
    ASSERT_FALSE(version.isEmpty());
    for (const QString& expected :
         {version, set_file, QStringLiteral("Customer: Novák"),
          QStringLiteral("Bike: GSX-R <1000> & more"), QStringLiteral("Kawasaki ZX10 R 04"),
          QStringLiteral("15,000"), QStringLiteral("Page 1 of")}) {
        EXPECT_TRUE(text->contains(expected)) << expected.toStdString();
    }
    // The note is offered again for the next sheet.
    Action("MenuSheet")->trigger();
    EXPECT_EQ(offered_note, typed_note);
}

TEST_F(SheetWindow, cancelledDialogOrRunningTransfer_printsNothing) {
    Start();
    const QString before = form->Result();
    accept_note = false;
    Action("MenuSheet")->trigger();
    EXPECT_EQ(dialogs_seen, 1);
    accept_note = true;
    accept_print = false;
    Action("MenuSheet")->trigger();
    EXPECT_EQ(dialogs_seen, 3);
    EXPECT_FALSE(QFileInfo::exists(print_pdf));
    EXPECT_EQ(form->Result(), before);
    EXPECT_TRUE(form->Sheet().LastSheet().isEmpty());
    // While a read runs, half the set would be the unit's.
    accept_print = true;
    Action("MenuRead")->trigger();
    ASSERT_TRUE(form->SessionPart().Transfer().Running());
    Action("MenuSheet")->trigger();
    EXPECT_EQ(dialogs_seen, 3);
    EXPECT_FALSE(QFileInfo::exists(print_pdf));
    EXPECT_EQ(form->Result().toStdString(),
              "The parameter sheet can be printed once the transfer has ended.");
}

// A PDF file in a folder that cannot be written: the failure is said, and no sheet is counted.
TEST_F(SheetWindow, unwritableFile_isReportedAsFailedNeverAsPrinted) {
    print_pdf = config.filePath(QStringLiteral("missing-folder/sheet.pdf"));
    Start();
    Action("MenuSheet")->trigger();
    EXPECT_EQ(dialogs_seen, 2);
    EXPECT_EQ(chosen_file, print_pdf);
    EXPECT_FALSE(QFileInfo::exists(print_pdf));
    EXPECT_EQ(form->Result().toStdString(),
              "The parameter sheet could not be printed: " + print_pdf.toStdString());
}

// Coupled TP maps: a TP map 14 cell typed and not yet taken drags its TP map 23 partner when the
// sheet takes it, and the sheet shows both as the editor then shows them.
TEST_F(SheetWindow, coupledMaps_typedCellAndItsPartner_asTheEditorShowsThem) {
    Start();
    Action("MenuTpConnected")->trigger();
    ASSERT_EQ(form->Image()[kTpsMode], static_cast<std::uint8_t>(TpsMode::Coupled));
    const GridControls& grids = form->EditorPart().Grids();
    QLineEdit* typed = grids.Edits(Grid::Tp14Cells)[34];
    const QString partner_before = grids.Edits(Grid::Tp23Cells)[34]->text();
    const int was = typed->text().toInt();
    typed->setText(QString::number(was > 200 ? was - 20 : was + 20));
    Action("MenuSheet")->trigger();
    ASSERT_EQ(dialogs_seen, 2);
    SheetInput input;
    input.image = &form->Image();
    input.language = form->Language();
    const SheetContent sheet = BuildSheet(input);
    for (const Grid grid : {Grid::Tp14Cells, Grid::Tp23Cells}) {
        const ParameterDef& def = *ParameterOfGrid(grid);
        const auto place = sheet.Find(def, 34);
        ASSERT_TRUE(place);
        EXPECT_EQ(place->table->rows[place->row][place->column].text.toStdString(),
                  grids.Edits(grid)[34]->text().toStdString())
            << def.name;
    }
    EXPECT_NE(grids.Edits(Grid::Tp23Cells)[34]->text(), partner_before) << "the partner follows";
}

// Without a printer the dialog starts on a PDF file in the documents folder; on a fresh account
// that folder is not there yet, and the file offered must still be one that can be written.
TEST_F(SheetWindow, withoutAPrinter_theOfferedPdfCanBeWrittenAlsoWithoutADocumentsFolder) {
    if (!QPrinterInfo::defaultPrinter().isNull()) GTEST_SKIP() << "this machine has a printer";
    print_pdf.clear();
    Start();
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // A home without user folders; put back whatever happens.
    struct Environment {
        QByteArray home = qgetenv("HOME"), config = qgetenv("XDG_CONFIG_HOME");
        ~Environment() {
            qputenv("HOME", home);
            config.isNull() ? qunsetenv("XDG_CONFIG_HOME") : qputenv("XDG_CONFIG_HOME", config);
        }
    } saved;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
    Action("MenuSheet")->trigger();
    ASSERT_EQ(dialogs_seen, 2);
    EXPECT_TRUE(chosen_file.startsWith(home.path())) << chosen_file.toStdString();
    EXPECT_TRUE(QFileInfo(chosen_file).absoluteDir().exists()) << chosen_file.toStdString();
    EXPECT_TRUE(QFileInfo::exists(chosen_file));
    EXPECT_EQ(form->Result().toStdString(),
              "Parameter sheet printed: " + chosen_file.toStdString());
}

// File > Set as spreadsheet…: the same sheet as cells, every value a number whatever the
// language writes it as ("0,950", "1 000"), the note and the facts on a first sheet; a file that
// cannot be written is said, never reported as written; cancelling the name writes nothing.
TEST_F(SheetWindow, spreadsheet_holdsTheSetsValuesAsNumbers) {
    Start();
    Action("MenuCzech")->trigger();
    EXPECT_EQ(Action("MenuSheetXlsx")->text().toStdString(), "Sada do ta&bulky…");
    const QString path = config.filePath(QStringLiteral("set.xlsx"));
    dialogs.text_answer = config.filePath(QStringLiteral("set"));  // the ending is added
    Action("MenuSheetXlsx")->trigger();
    ASSERT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(form->statusBar()->currentMessage(),
              QStringLiteral("Sada zapsána do tabulky %1.").arg(path));
    ASSERT_EQ(dialogs.file_filters, QStringList{QStringLiteral("Tabulky (*.xlsx)")});

    const auto first = xlsx_test::ReadSheet(path.toStdString(), 1);
    ASSERT_FALSE(first.empty()) << "python3 could not read " << path.toStdString();
    bool note_found = false;
    for (const auto& [ref, cell] : first)
        note_found = note_found || cell.value.find("Novák") != std::string::npos;
    EXPECT_TRUE(note_found);
    // The sheets of the pages hold the IAP map's cells 40, 42, 44... as numbers, and a target λ
    // that Czech writes as 0,950 or so as a number below 2.
    int iap_cells = 0, lambdas = 0;
    for (int sheet = 2; sheet <= 12; ++sheet) {
        for (const auto& [ref, cell] : xlsx_test::ReadSheet(path.toStdString(), sheet)) {
            if (cell.type != "n" || cell.value.empty()) continue;  // a blank cell of a style
            const double value = std::stod(cell.value);
            if (value == 40 || value == 42 || value == 44) ++iap_cells;
            if (value > 0.5 && value < 1.5 && value != 1) ++lambdas;
        }
    }
    EXPECT_GE(iap_cells, 3);
    EXPECT_GT(lambdas, 0);

    dialogs.text_answer.clear();
    QFile::remove(path);
    Action("MenuSheetXlsx")->trigger();
    EXPECT_FALSE(QFileInfo::exists(path));

    const QString nowhere = config.filePath(QStringLiteral("missing/set.xlsx"));
    dialogs.text_answer = nowhere;
    Action("MenuSheetXlsx")->trigger();
    EXPECT_EQ(form->statusBar()->currentMessage(),
              QStringLiteral("Sadu se nepodařilo zapsat do %1.").arg(nowhere));
}

}  // namespace
}  // namespace fenrola
