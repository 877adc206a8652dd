// Comparing sets from the window: with the unit (read into a buffer of its own, so the editor,
// its file name, its modified mark and its undo history stay as they were), with a file, and
// two files; the list names exactly the keys that differ, says "Identical" when nothing does, and
// is saved as the same text the command line prints. The shipped unit's set, read and saved,
// compares identical with its file; type settings that are not their type's are told in words. A
// compare never touches the window's result line or gauge: the list says what it read, and the
// status bar why a read failed.
#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <fstream>

#include "editor/compare_dialog.h"
#include "editor/editor.h"
#include "form_fixture.h"
#include "model/image_layout.h"
#include "model/parameter_file.h"
#include "sim/sim_memory.h"

namespace fenrola {
namespace {

constexpr int kCell = MapCell(kJetTp, 5, 3);

class CompareWindow : public testing::FormFixture {
  protected:
    void Start() {
        dialog_open = [this](QDialog& dialog) {
            auto* compare = qobject_cast<CompareDialog*>(&dialog);
            ASSERT_NE(compare, nullptr);
            shown.push_back(compare->Comparison());
            summary = dialog.findChild<QLabel*>("LabelCompareSummary")->text();
            keys.clear();
            places.clear();
            if (auto* list = dialog.findChild<QTableWidget*>("TableCompareList")) {
                for (int r = 0; r < list->rowCount(); ++r) {
                    keys << list->item(r, 0)->text();
                    places << (list->item(r, 1) ? list->item(r, 1)->text() : QString()) + "|" +
                                  (list->item(r, 2) ? list->item(r, 2)->text() : QString());
                }
            }
            auto* read = dialog.findChild<QLabel*>("LabelCompareNote");
            read_note = read ? read->text() : QString();
            auto* type_note = dialog.findChild<QLabel*>("LabelCompareTypeSettings");
            note = type_note ? type_note->text() : QString();
            if (save) dialog.findChild<QPushButton*>("ButtonCompareSave")->click();
            text = compare->Text();
        };
        Create({"ENGLISH"});
        unit.memory() = form->Image();
    }
    QAction* Action(const char* name) { return form->findChild<QAction*>(QLatin1String(name)); }
    bool UntilTransferEnds(int limit = 400) {
        for (int i = 0; i < limit && form->SessionPart().Transfer().Running(); ++i) Tick();
        return !form->SessionPart().Transfer().Running();
    }
    QString WriteFile(const char* name, const ParameterImage& set) {
        const QString path = config.filePath(QLatin1String(name));
        std::ofstream out(path.toStdString(), std::ios::binary);
        WriteParameterFile(out, set, false);
        return path;
    }

    std::vector<SetComparison> shown;
    QString read_note;  // what was read, when and where
    QString summary;
    QStringList keys;
    QStringList places;  // page and place of each row, "|" between
    QString note;        // on type settings that are not their type's
    QString text;
    bool save = false;
};

TEST_F(CompareWindow, withUnit_listsWhatDiffersAndLeavesTheEditorAlone) {
    Start();
    dialogs.file_answer = config.filePath("bike.ign");
    Action("MenuSave")->trigger();
    unit.memory()[kLimiter1] = static_cast<std::uint8_t>(unit.memory()[kLimiter1] + 5);
    unit.memory()[kCell] = 130;
    const ParameterImage editor = form->Image();
    const int steps = form->EditorPart().History().Steps();
    const QString title = form->windowTitle();

    Action("MenuCompareUnit")->trigger();
    ASSERT_TRUE(form->SessionPart().Transfer().Running());
    ASSERT_TRUE(UntilTransferEnds());
    QCoreApplication::processEvents();  // the list opens once the tick has returned
    ASSERT_EQ(shown.size(), 1u);
    // The cell and its coupled partner on TP map 23 moved in the unit; the limiter too.
    EXPECT_EQ(keys.size(), 2);
    EXPECT_TRUE(keys.contains("LIMITER1")) << keys.join(' ').toStdString();
    EXPECT_TRUE(keys.filter("JET_TP[").size() == 1) << keys.join(' ').toStdString();
    EXPECT_EQ(summary, "Differences: 2");
    EXPECT_EQ(form->Image(), editor);
    EXPECT_EQ(form->CurrentFile(), config.filePath("bike.ign"));
    EXPECT_EQ(form->windowTitle(), title);
    EXPECT_EQ(form->EditorPart().History().Steps(), steps);
}

// What the result line and the gauge say of the editor's set and the unit stands through a compare.
TEST_F(CompareWindow, withUnit_leavesResultLineAndGaugeAsTheyWere) {
    Start();
    auto* result = Control<QLabel>("LabelHlaseni");
    auto* gauge = Control<QWidget>("CGaugeProgram");
    // A red "Verify error!" showing: the editor's set differs from the unit's.
    unit.memory()[kCell] = 130;
    Action("MenuVerify")->trigger();
    ASSERT_TRUE(UntilTransferEnds());
    ASSERT_EQ(result->text(), "Verify error!");
    const QString result_text = result->text();
    const QPalette palette = result->palette();
    const QPixmap gauge_before = gauge->grab();

    Action("MenuCompareUnit")->trigger();
    EXPECT_EQ(form->statusBar()->currentMessage(), "Reading the unit's set for the comparison…");
    for (int i = 0; i < 400 && form->SessionPart().Transfer().Running(); ++i) {
        Tick();
        ASSERT_EQ(result->text(), result_text);
    }
    QCoreApplication::processEvents();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_FALSE(shown[0].Identical());
    EXPECT_EQ(result->text(), result_text);
    EXPECT_EQ(result->palette().color(QPalette::Window), palette.color(QPalette::Window));
    EXPECT_EQ(gauge->grab().toImage(), gauge_before.toImage());
    // The list says what it read, and from where.
    EXPECT_TRUE(read_note.startsWith("The unit's set, read and verified "))
        << read_note.toStdString();
    EXPECT_TRUE(read_note.contains("COM1")) << read_note.toStdString();
}

TEST_F(CompareWindow, withUnit_silentUnitSaidInTheStatusBarNotTheResultLine) {
    Start();
    auto* result = Control<QLabel>("LabelHlaseni");
    const QString result_text = result->text();
    for (int c = 0x40; c <= 0x45; ++c)
        unit.faults().silentCommands.insert(static_cast<std::uint8_t>(c));
    Action("MenuCompareUnit")->trigger();
    ASSERT_TRUE(UntilTransferEnds());
    QCoreApplication::processEvents();
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(result->text(), result_text);
    EXPECT_EQ(form->statusBar()->currentMessage(),
              "Comparison: the unit's set could not be read (Read error!)");
}

TEST_F(CompareWindow, withUnit_identicalSaysSo) {
    Start();
    Action("MenuCompareUnit")->trigger();
    ASSERT_TRUE(UntilTransferEnds());
    QCoreApplication::processEvents();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].Identical());
    EXPECT_EQ(summary, "Identical");
}

TEST_F(CompareWindow, withUnit_waitsForARunningTransfer) {
    Start();
    Action("MenuRead")->trigger();
    Action("MenuCompareUnit")->trigger();
    EXPECT_EQ(form->statusBar()->currentMessage(),
              "The comparison waits until the transfer has ended");
    ASSERT_TRUE(UntilTransferEnds());
    QCoreApplication::processEvents();
    EXPECT_TRUE(shown.empty());
}

TEST_F(CompareWindow, withFile_savedAsTheCommandLineText) {
    Start();
    dialogs.file_answer = WriteFile("saved.ign", form->Image());
    QLineEdit* edit = form->EditorPart().Grids().Edits(Grid::Tp14Cells)[53];
    edit->setText("140");
    QTest::keyClick(edit, Qt::Key_Return);
    save = true;
    dialogs.text_answer = config.filePath("differences.txt");
    Action("MenuCompareFile")->trigger();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(QString::fromStdString(FormatComparison(shown[0])), text);
    QFile saved(config.filePath("differences.txt"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(saved.readAll()), text);
    EXPECT_TRUE(text.contains("TP Map 14, 30 %, 4,000 rpm: 140 -> ")) << text.toStdString();
    EXPECT_EQ(dialogs.file_filters, QStringList({"Text files (*.txt)", "All files (*)"}));
}

// The shipped unit's set read and saved: the file compares identical with the editor.
TEST_F(CompareWindow, readThenSaved_fileIdenticalWithTheEditor) {
    Start();
    unit.memory() = sim::FactoryMemory();
    Action("MenuRead")->trigger();
    ASSERT_TRUE(UntilTransferEnds());
    ASSERT_EQ(form->SessionPart().Transfer().Outcome(), Msg::VerifyOk);
    dialogs.file_answer = config.filePath("unit.ign");
    Action("MenuSave")->trigger();
    Action("MenuCompareFile")->trigger();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(summary, "Identical");
    EXPECT_TRUE(keys.isEmpty()) << keys.join(' ').toStdString();
    EXPECT_TRUE(note.isEmpty()) << note.toStdString();
}

// A unit programmed otherwise: its saved set is identical on all the file carries, with a note
// on what the file cannot keep; against the unit again, after opening, the setting is listed by
// name and place and the note names the unit.
TEST_F(CompareWindow, unitWithOtherTypeSettings_toldInWordsWithTheirPlace) {
    Start();
    unit.memory()[kReferenceAngle] = 60;
    Action("MenuRead")->trigger();
    ASSERT_TRUE(UntilTransferEnds());
    dialogs.file_answer = config.filePath("unit.ign");
    Action("MenuSave")->trigger();
    Action("MenuCompareFile")->trigger();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(summary, "Identical");
    EXPECT_TRUE(
        note.startsWith("editor: type settings other than those of type Suzuki GSX-R600 "
                        "01-03 – reference angle 60° instead of 100°."))
        << note.toStdString();
    EXPECT_TRUE(note.contains("A parameter file does not carry type settings"))
        << note.toStdString();

    Action("MenuOpen")->trigger();
    ASSERT_EQ(form->Image()[kReferenceAngle], 100);
    Action("MenuCompareUnit")->trigger();
    ASSERT_TRUE(UntilTransferEnds());
    QCoreApplication::processEvents();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(summary, "Differences: 1");
    EXPECT_EQ(keys, QStringList{"reference angle"});
    EXPECT_EQ(places, QStringList{"type setting (in no page or file)|page 1, byte 7"});
    EXPECT_TRUE(note.startsWith("unit: type settings other than those of type"))
        << note.toStdString();
}

TEST_F(CompareWindow, twoFiles_andFilesThatCannotBeCompared) {
    Start();
    ParameterImage other = form->Image();
    other[kLimiter1] = static_cast<std::uint8_t>(other[kLimiter1] + 1);
    dialogs.file_answers = {WriteFile("a.ign", form->Image()), WriteFile("b.ign", other)};
    Action("MenuCompareFiles")->trigger();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(keys, QStringList{"LIMITER1"});

    QFile foreign(config.filePath("foreign.ign"));
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.write("not a parameter file\n");
    foreign.close();
    dialogs.file_answers = {foreign.fileName()};
    Action("MenuCompareFile")->trigger();
    dialogs.file_answers = {config.filePath("missing.ign")};
    Action("MenuCompareFile")->trigger();
    EXPECT_EQ(shown.size(), 1u);  // no list for either
    EXPECT_EQ(dialogs.messages,
              (QStringList{"Unmatched version of *.ign file!", "Open file error!"}));
}

}  // namespace
}  // namespace fenrola
