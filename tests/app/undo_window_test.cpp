// Undo and redo of the parameter set on the window: every kind of change is one step that goes
// back and forth exactly and names itself in the Edit menu; with programming after a change an
// undo is programmed like any change; undo waits while a transfer or the tuning writes; a new
// change drops what could be redone; the keys work from inside an edit box; the title names the
// file and marks a set that differs from the unit's or the file's; and the bulk tools say in the
// status bar what they changed. A set a control cannot show (a value beyond its range, a set not
// yet validated) goes back and forth byte for byte; the commands that take nothing from the
// controls leave what was typed alone; Cancel on the defaults question cancels the type change.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <fstream>
#include <functional>
#include <random>

#include "editor/editor.h"
#include "editor/up_down.h"
#include "form_fixture.h"
#include "link/qt_text.h"
#include "model/bike_types.h"
#include "model/image_layout.h"
#include "model/map_edit.h"
#include "model/parameter_file.h"
#include "model/parameters.h"

namespace fenrola {
namespace {

constexpr int kCell = MapCell(kJetTp, 5, 3);  // row 6, column 4 of TP map 14
constexpr int kCellElement = 53;

class UndoWindow : public testing::FormFixture {
  public:
    // The table of changes below reaches the window through these.
    using FormFixture::Control;
    using FormFixture::dialogs;
    using FormFixture::form;
    using FormFixture::Tick;
    using FormFixture::unit;

    void Start() {
        Create({"ENGLISH"});
        unit.memory() = form->Image();
    }
    Editor& editor() { return form->EditorPart(); }
    ParameterImage& image() { return form->Image(); }
    QAction* Action(const char* name) { return form->findChild<QAction*>(QLatin1String(name)); }
    QString Status() { return form->statusBar()->currentMessage(); }
    void TypeCell(int value) {
        QLineEdit* edit = editor().Grids().Edits(Grid::Tp14Cells)[kCellElement];
        edit->setText(QString::number(value));
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // Ticks until no transfer runs; returns whether it ended in time.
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
    // Types into a box and leaves it unconfirmed, as a technician who goes on to a command.
    QLineEdit* TypeUnconfirmed(int value) {
        QLineEdit* edit = editor().Grids().Edits(Grid::Tp14Cells)[kCellElement];
        edit->setText(QString::number(value));
        return edit;
    }
    void ChooseType(int item, Dialogs::Answer answer) {
        dialogs.answer = answer;
        auto* combo = Control<QComboBox>("ComboBoxBike");
        combo->setCurrentIndex(item);
        emit combo->activated(item);
        dialogs.answer = Dialogs::Answer::Yes;
    }
    int UndoAll() {
        int undone = 0;
        while (editor().History().CanUndo() && undone < 5000) {
            Action("MenuUndo")->trigger();
            ++undone;
        }
        return undone;
    }
    int RedoAll() {
        int redone = 0;
        while (editor().History().CanRedo() && redone < 5000) {
            Action("MenuRedo")->trigger();
            ++redone;
        }
        return redone;
    }
    // The parameter pages, which undo takes back; page 0 is the unit's identity.
    static std::vector<std::uint8_t> Pages(const ParameterImage& set) {
        return {set.bytes.begin() + kPageSize, set.bytes.end()};
    }
    void EngineRunsTuningOn() {
        unit.engine().probe().SetNoiseMv(0);
        unit.engine().Hold(4000, 30, 50);  // TP map 14, row 6, column 4
        Control<QTabWidget>("PageControl1")->setCurrentIndex(1);
        Control<QCheckBox>("CheckBoxLadeniPovoleno")->click();
        Control<QCheckBox>("CheckBoxLadeniOn")->click();
        ASSERT_TRUE(Control<QCheckBox>("CheckBoxLadeniOn")->isChecked());
    }
};

// One kind of change: what prepares it, what makes it, and the name the Edit menu gives it.
struct ChangeCase {
    const char* name;
    const char* step;
    std::function<void(UndoWindow&)> prepare;
    std::function<void(UndoWindow&)> change;
};

const ChangeCase kChanges[] = {
    {"typedValue", "value change", nullptr, [](UndoWindow& t) { t.TypeCell(77); }},
    {"spin", "value change", nullptr,
     [](UndoWindow& t) { t.editor().Grids().UpDowns(Grid::Advance)[4]->UpButton()->click(); }},
    {"plusAll", "− / + adjustment", nullptr,
     [](UndoWindow& t) {
         t.Control<QCheckBox>("CheckBoxIgnAll")->setChecked(true);
         t.Control<QPushButton>("BitBtnIgnPlus")->click();
     }},
    {"column", "column adjustment", nullptr,
     [](UndoWindow& t) { t.editor().ColumnClick(EditTable::Tp14, 2, Step::Minus); }},
    {"tpsCalibration", "TPS calibration", nullptr,
     [](UndoWindow& t) {
         t.form->SessionPart().MutableLive().tpMillivolts = 777;
         t.Control<QPushButton>("BitBtnTps0")->click();
     }},
    {"typeDefaults", "motorcycle type defaults", nullptr,
     [](UndoWindow& t) {
         auto* combo = t.Control<QComboBox>("ComboBoxBike");
         const int other = combo->currentIndex() == 3 ? 4 : 3;
         combo->setCurrentIndex(other);
         emit combo->activated(other);
     }},
    {"newSet", "New", [](UndoWindow& t) { t.TypeCell(90); },
     [](UndoWindow& t) { t.Action("MenuNew")->trigger(); }},
    {"open", "Open",
     [](UndoWindow& t) {
         ParameterImage other = t.image();
         other[kCell] = 140;
         t.dialogs.file_answer = t.WriteFile("other.ign", other);
     },
     [](UndoWindow& t) { t.Action("MenuOpen")->trigger(); }},
    {"read", "Read", [](UndoWindow& t) { t.unit.memory()[kCell] = 150; },
     [](UndoWindow& t) {
         t.Action("MenuRead")->trigger();
         ASSERT_TRUE(t.UntilTransferEnds());
     }},
};

class UndoKinds : public UndoWindow, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(UndoKinds, oneStepBackAndForthNamedInTheMenu) {
    const ChangeCase& c = GetParam();
    Start();
    if (c.prepare) c.prepare(*this);
    const ParameterImage before = image();
    const int steps = editor().History().Steps();
    c.change(*this);
    const ParameterImage after = image();
    ASSERT_NE(after, before);
    EXPECT_EQ(editor().History().Steps(), steps + 1);
    EXPECT_EQ(Action("MenuUndo")->text(), QStringLiteral("&Undo ") + QString::fromUtf8(c.step));
    EXPECT_FALSE(Action("MenuRedo")->isEnabled());

    // The parameter pages go back; the identity the unit gave (page 0) stays the unit's.
    const auto with_identity = [&](ParameterImage set) {
        std::copy_n(after.bytes.begin(), kPageSize, set.bytes.begin());
        return set;
    };
    Action("MenuUndo")->trigger();
    EXPECT_EQ(image(), with_identity(before));
    // The editor shows the set undo put back: taking its controls over changes nothing.
    editor().GatherControls();
    EXPECT_EQ(image(), with_identity(before));
    EXPECT_EQ(Action("MenuRedo")->text(), QStringLiteral("&Redo ") + QString::fromUtf8(c.step));
    EXPECT_EQ(Status(), QStringLiteral("Undone: ") + QString::fromUtf8(c.step));

    Action("MenuRedo")->trigger();
    EXPECT_EQ(image(), after);
    editor().GatherControls();
    EXPECT_EQ(image(), after);
    EXPECT_EQ(Status(), QStringLiteral("Redone: ") + QString::fromUtf8(c.step));
}

INSTANTIATE_TEST_SUITE_P(Changes, UndoKinds, ::testing::ValuesIn(kChanges),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(UndoWindow, tuningRun_isOneStepTakenBackWhole) {
    Start();
    const ParameterImage before = image();
    EngineRunsTuningOn();
    int changes = 0;
    std::uint8_t last = image()[kCell];
    for (int tick = 0; tick < 3000 && changes < 3; ++tick) {
        Tick();
        if (image()[kCell] != last) {
            last = image()[kCell];
            ++changes;
        }
    }
    ASSERT_GE(changes, 3);
    // Undo waits for the run to end.
    Action("MenuUndo")->trigger();
    EXPECT_EQ(image()[kCell], last);
    EXPECT_EQ(Status(), "Undo and redo wait until the transfer or the automatic tuning has ended");

    Control<QCheckBox>("CheckBoxLadeniOn")->click();  // the run ends
    EXPECT_EQ(Action("MenuUndo")->text(), "&Undo tuning corrections");
    Action("MenuUndo")->trigger();
    EXPECT_EQ(image()[kCell], before[kCell]);
    EXPECT_EQ(image(), before);
    EXPECT_FALSE(Action("MenuUndo")->isEnabled());
}

TEST_F(UndoWindow, programmingAfterChange_undoIsProgrammedLikeAnyChange) {
    Start();
    Control<QCheckBox>("CheckBoxProgHned")->click();
    ASSERT_TRUE(UntilTransferEnds());
    TypeCell(120);
    ASSERT_TRUE(UntilTransferEnds());
    ASSERT_EQ(unit.memory()[kCell], 120);
    Action("MenuUndo")->trigger();
    EXPECT_EQ(image()[kCell], 100);
    ASSERT_TRUE(form->SessionPart().Transfer().Running());
    ASSERT_TRUE(UntilTransferEnds());
    EXPECT_EQ(unit.memory()[kCell], 100);
    EXPECT_FALSE(form->SetModified());  // verified against the unit
}

TEST_F(UndoWindow, programmingAfterChangeOff_undoLeavesTheUnitAlone) {
    Start();
    TypeCell(120);
    Action("MenuUndo")->trigger();
    Tick(20);
    EXPECT_EQ(image()[kCell], 100);
    EXPECT_EQ(unit.counters().requests[0x03], 0u);
}

TEST_F(UndoWindow, duringTransfer_refusedAndTheSetStaysWhole) {
    Start();
    TypeCell(120);
    unit.memory()[kCell] = 130;
    Action("MenuRead")->trigger();
    Tick(3);
    ASSERT_TRUE(form->SessionPart().Transfer().Running());
    Action("MenuUndo")->trigger();
    EXPECT_EQ(Status(), "Undo and redo wait until the transfer or the automatic tuning has ended");
    Action("MenuRedo")->trigger();
    ASSERT_TRUE(UntilTransferEnds());
    EXPECT_EQ(image()[kCell], 130);  // the unit's set, whole
    Action("MenuUndo")->trigger();
    EXPECT_EQ(image()[kCell], 120);  // the editor's set, whole
}

TEST_F(UndoWindow, newChangeAfterUndo_dropsTheRedoHistory) {
    Start();
    TypeCell(110);
    TypeCell(111);
    Action("MenuUndo")->trigger();
    ASSERT_TRUE(Action("MenuRedo")->isEnabled());
    TypeCell(112);
    EXPECT_FALSE(Action("MenuRedo")->isEnabled());
    EXPECT_EQ(Action("MenuRedo")->text(), "&Redo");
    Action("MenuRedo")->trigger();
    EXPECT_EQ(image()[kCell], 112);
    Action("MenuUndo")->trigger();
    EXPECT_EQ(image()[kCell], 110);
}

TEST_F(UndoWindow, hundredsOfSteps_allGoBack) {
    Start();
    const ParameterImage start = image();
    for (int i = 0; i < 150; ++i) TypeCell(101 + i % 2);  // 150 changes
    EXPECT_EQ(editor().History().Steps(), 150);
    for (int i = 0; i < 150; ++i) Action("MenuUndo")->trigger();
    EXPECT_EQ(image(), start);
    EXPECT_FALSE(Action("MenuUndo")->isEnabled());
    EXPECT_EQ(Action("MenuUndo")->text(), "&Undo");
}

TEST_F(UndoWindow, keys_undoAndRedoTheSetFromInsideAnEditBox) {
    Start();
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QLineEdit* edit = editor().Grids().Edits(Grid::Tp14Cells)[kCellElement];
    edit->setFocus();
    TypeCell(123);
    ASSERT_EQ(image()[kCell], 123);
    QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(image()[kCell], 100);
    EXPECT_EQ(edit->text(), "100");
    QTest::keyClick(edit, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(image()[kCell], 123);
    QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(image()[kCell], 123);
}

TEST_F(UndoWindow, language_editMenuFollows) {
    Start();
    TypeCell(120);
    Action("MenuGerman")->trigger();
    EXPECT_EQ(Action("MenuEdit")->text(), "&Bearbeiten");
    EXPECT_EQ(Action("MenuUndo")->text(), "&Rückgängig: Wertänderung");
    Action("MenuCzech")->trigger();
    EXPECT_EQ(Action("MenuUndo")->text(), "&Zpět: změna hodnoty");
    EXPECT_EQ(Action("MenuRedo")->text(), "Z&novu");
}

// --- Sets a control cannot show --------------------------------------------------------------

// A set a control shows at its bound, or one not yet validated: one undo takes the step back,
// the next finds nothing more, and redo puts the set back byte for byte.
struct UnshownCase {
    const char* name;
    std::function<void(UndoWindow&)> prepare;
    std::function<void(UndoWindow&)> change;
};

const UnshownCase kUnshown[] = {
    // Type 1's own defaults: TPS 100 % = 4730 mV, above the control's 4600 mV.
    {"typeOneDefaultsAnsweredYes", nullptr,
     [](UndoWindow& t) { t.ChooseType(ItemOfBikeCode(1), Dialogs::Answer::Yes); }},
    // The advance stays above the new type's reference angle until the next edit validates.
    {"typeAnsweredNoAdvanceAboveReference",
     [](UndoWindow& t) {
         QLineEdit* advance = t.editor().Grids().Edits(Grid::Advance)[9];
         advance->setText(QStringLiteral("80"));
         QTest::keyClick(advance, Qt::Key_Return);
         ASSERT_EQ(t.image()[kAdvance + 9], 80);
     },
     [](UndoWindow& t) {
         t.ChooseType(ItemOfBikeCode(11), Dialogs::Answer::No);  // reference angle 60
         ASSERT_EQ(t.image()[kAdvance + 9], 80);
     }},
    {"openOutOfRange", nullptr,
     [](UndoWindow& t) {
         ParameterImage other = t.image();
         other[kTps100] = 250;  // 5000 mV
         other[kTps0] = 10;     // 100 mV
         t.dialogs.file_answer = t.WriteFile("wide.ign", other);
         t.Action("MenuOpen")->trigger();
         ASSERT_EQ(t.image()[kTps100], 250);
     }},
    {"readOutOfRange", nullptr,
     [](UndoWindow& t) {
         t.unit.memory()[kTps100] = 250;
         t.unit.memory()[kTps0] = 10;
         t.Action("MenuRead")->trigger();
         ASSERT_TRUE(t.UntilTransferEnds());
         ASSERT_EQ(t.image()[kTps100], 250);
     }},
};

class UndoUnshown : public UndoWindow, public ::testing::WithParamInterface<UnshownCase> {};

TEST_P(UndoUnshown, undoTakesTheStepBackAndRedoPutsTheSetBack) {
    Start();
    if (GetParam().prepare) GetParam().prepare(*this);
    const ParameterImage start = image();
    GetParam().change(*this);
    const ParameterImage after = image();
    ASSERT_NE(Pages(after), Pages(start));
    const int steps = editor().History().Steps();

    Action("MenuUndo")->trigger();
    EXPECT_EQ(Pages(image()), Pages(start));
    // Undo again takes the step before, if any, never a step of its own.
    if (!GetParam().prepare) {
        for (int i = 0; i < 3; ++i) Action("MenuUndo")->trigger();
        EXPECT_EQ(Pages(image()), Pages(start));
        EXPECT_FALSE(editor().History().CanUndo());
    }
    EXPECT_EQ(editor().History().Steps(), steps);  // no step recorded on the way
    ASSERT_TRUE(editor().History().CanRedo());

    while (editor().History().CanRedo()) Action("MenuRedo")->trigger();
    EXPECT_EQ(Pages(image()), Pages(after));
    // Redo again and again: the set stays, nothing new to undo but the step.
    Action("MenuUndo")->trigger();
    EXPECT_EQ(Pages(image()), Pages(start));
}

INSTANTIATE_TEST_SUITE_P(Sets, UndoUnshown, ::testing::ValuesIn(kUnshown),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// Random edits of every kind, values outside the controls' ranges among them: undo all gives
// the set the tool started with, redo all the last, byte for byte.
TEST_F(UndoWindow, randomEdits_undoAllIsTheStartRedoAllTheEnd) {
    Start();
    const ParameterImage start = image();
    std::mt19937 random(17);
    const auto pick = [&random](int n) { return static_cast<int>(random() % n); };
    const std::vector<UpDown*> up_downs = editor().GridUpDowns();
    const Dialogs::Answer answers[] = {Dialogs::Answer::Yes, Dialogs::Answer::No,
                                       Dialogs::Answer::Cancel};
    for (int edit = 0; edit < 200; ++edit) {
        switch (pick(8)) {
            case 0:
            case 1: {  // typed, now and then far outside the range
                QLineEdit* box = editor().GridEdits()[pick(editor().GridEdits().size())];
                box->setText(QString::number(pick(3) == 0 ? 30000 : pick(260)));
                QTest::keyClick(box, Qt::Key_Return);
                break;
            }
            case 2:
                up_downs[pick(up_downs.size())]->UpButton()->click();
                break;
            case 3:
                ChooseType(pick(kBikeItemCount), answers[pick(3)]);
                break;
            case 4: {
                ParameterImage other = image();
                other[kTps100] = static_cast<std::uint8_t>(200 + pick(56));
                other[kTps0] = static_cast<std::uint8_t>(pick(30));
                other[kAdvance + pick(10)] = static_cast<std::uint8_t>(100 + pick(30));
                dialogs.file_answer = WriteFile("random.ign", other);
                Action("MenuOpen")->trigger();
                break;
            }
            case 5:
                unit.memory()[kTps100] = static_cast<std::uint8_t>(200 + pick(56));
                unit.memory()[kAdvance + pick(10)] = static_cast<std::uint8_t>(100 + pick(30));
                Action("MenuRead")->trigger();
                ASSERT_TRUE(UntilTransferEnds());
                break;
            case 6:
                editor().ColumnClick(EditTable::Iap, pick(10), pick(2) ? Step::Plus : Step::Minus);
                break;
            case 7:
                if (pick(4) == 0) UndoAll();  // a branch: what follows drops the redo steps
                Action("MenuUndo")->trigger();
                break;
        }
    }
    TypeCell(99);  // a last change: nothing beyond it to redo
    const ParameterImage end = image();
    UndoAll();
    EXPECT_EQ(Pages(image()), Pages(start));
    RedoAll();
    EXPECT_EQ(Pages(image()), Pages(end));
}

// --- Commands that take nothing from the controls ---------------------------------------------

struct UngatheredCase {
    const char* name;
    std::function<void(UndoWindow&)> command;
};

const UngatheredCase kUngathered[] = {
    {"tpsCalibration",
     [](UndoWindow& t) {
         t.form->SessionPart().MutableLive().tpMillivolts = 777;
         t.Control<QPushButton>("BitBtnTps0")->click();
     }},
    {"tpModeMenu", [](UndoWindow& t) { t.Action("MenuTP14")->trigger(); }},
    {"newAnsweredNo",
     [](UndoWindow& t) {
         t.dialogs.answer = Dialogs::Answer::No;
         t.Action("MenuNew")->trigger();
     }},
    {"newAnsweredCancel",
     [](UndoWindow& t) {
         t.dialogs.answer = Dialogs::Answer::Cancel;
         t.Action("MenuNew")->trigger();
     }},
    {"open",
     [](UndoWindow& t) {
         t.dialogs.file_answer = t.WriteFile("same.ign", t.image());
         t.Action("MenuOpen")->trigger();
     }},
    {"read",
     [](UndoWindow& t) {
         t.Action("MenuRead")->trigger();
         ASSERT_TRUE(t.UntilTransferEnds());
     }},
};

class Ungathered : public UndoWindow, public ::testing::WithParamInterface<UngatheredCase> {};

TEST_P(Ungathered, typedValueIsNotTakenNorRecorded) {
    Start();
    ASSERT_EQ(image()[kCell], 100);
    TypeUnconfirmed(177);
    GetParam().command(*this);
    EXPECT_EQ(image()[kCell], 100);
    // No "value change" step stands in the history for the typing.
    for (int i = 0; i < editor().History().Steps(); ++i) {
        const auto step = editor().History().UndoStep();
        ASSERT_TRUE(step.has_value());
        EXPECT_NE(*step, Msg::ChangeEdit);
        Action("MenuUndo")->trigger();
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, Ungathered, ::testing::ValuesIn(kUngathered),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(UndoWindow, newAnsweredNoOrCancel_changesNothing) {
    Start();
    TypeCell(120);
    const ParameterImage before = image();
    const int steps = editor().History().Steps();
    for (const auto answer : {Dialogs::Answer::No, Dialogs::Answer::Cancel}) {
        dialogs.answer = answer;
        Action("MenuNew")->trigger();
        EXPECT_EQ(image(), before);
        EXPECT_EQ(editor().History().Steps(), steps);
    }
}

// --- The defaults question of a type change -----------------------------------------------------

TEST_F(UndoWindow, typeChangeCancelled_keepsTypeSettingsSetAndTitle) {
    Start();
    const ParameterImage before = image();
    const QString title = form->windowTitle();
    auto* combo = Control<QComboBox>("ComboBoxBike");
    const int item = combo->currentIndex();
    QString title_while_asked;
    dialogs.while_asked = [&] { title_while_asked = form->windowTitle(); };
    ChooseType(ItemOfBikeCode(11), Dialogs::Answer::Cancel);
    EXPECT_EQ(title_while_asked, title);  // no mark before the answer
    EXPECT_EQ(image(), before);
    EXPECT_EQ(combo->currentIndex(), item);
    EXPECT_EQ(form->windowTitle(), title);
    EXPECT_FALSE(editor().History().CanUndo());

    // No takes the type and its settings, Yes also the defaults; the mark follows the set.
    ChooseType(ItemOfBikeCode(11), Dialogs::Answer::No);
    EXPECT_EQ(image()[kBike], 11);
    EXPECT_EQ(image()[kReferenceAngle], 60);
    EXPECT_EQ(image()[kCell], before[kCell]);
    EXPECT_EQ(form->windowTitle(), title + " *");
}

// --- The modified mark ---------------------------------------------------------------------

// View > Undo history lists the start and each step by name, the set's place in bold and what
// could be redone in grey; going to a row undoes or redoes up to it, refused as undo is while the
// unit is written; the list follows every step in the window's language.
TEST_F(UndoWindow, undoHistoryList_namesTheStepsAndGoesToAny) {
    Start();
    const ParameterImage start = image();
    TypeCell(101);
    TypeCell(102);
    Action("MenuUndoHistory")->trigger();
    auto* list = form->findChild<QListWidget*>(QStringLiteral("ListUndoHistory"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("(the set as it began)"));
    EXPECT_EQ(list->item(1)->text(), Said(kEnglish, Msg::ChangeEdit));
    EXPECT_TRUE(list->item(2)->font().bold());
    EXPECT_EQ(list->currentRow(), 2);

    emit list->itemActivated(list->item(0));
    EXPECT_EQ(Pages(image()), Pages(start));
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_TRUE(list->item(0)->font().bold());
    EXPECT_NE(list->item(2)->foreground().color(), list->item(0)->foreground().color());
    emit list->itemActivated(list->item(2));
    EXPECT_EQ(image()[kCell], 102);
    emit list->itemActivated(list->item(1));
    EXPECT_EQ(image()[kCell], 101);

    // While a transfer runs the list asks, the history refuses.
    Action("MenuProgram")->trigger();
    ASSERT_TRUE(form->SessionPart().Transfer().Running());
    emit list->itemActivated(list->item(0));
    EXPECT_EQ(image()[kCell], 101);
    EXPECT_EQ(Status(), Said(kEnglish, Msg::UndoRefused));
    ASSERT_TRUE(UntilTransferEnds());

    Action("MenuGerman")->trigger();
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("(der Satz zu Beginn)"));
    EXPECT_EQ(list->item(1)->text(), Said(kGerman, Msg::ChangeEdit));
}

TEST_F(UndoWindow, title_namesTheFileAndMarksEditsThroughReadEditSaveOpenProgram) {
    Start();
    const QString caption = "Programming of Fenrola 04 unit";
    EXPECT_EQ(form->windowTitle(), caption);
    TypeCell(120);
    EXPECT_EQ(form->windowTitle(), caption + " *");
    EXPECT_TRUE(form->SetModified());

    dialogs.file_answer = config.filePath("bike.ign");
    Action("MenuSave")->trigger();
    EXPECT_EQ(form->windowTitle(), caption + " – bike.ign");

    TypeCell(121);
    EXPECT_EQ(form->windowTitle(), caption + " – bike.ign *");
    Action("MenuUndo")->trigger();  // back to what the file holds
    EXPECT_EQ(form->windowTitle(), caption + " – bike.ign");
    Action("MenuRedo")->trigger();

    Action("MenuProgram")->trigger();
    ASSERT_TRUE(UntilTransferEnds());
    EXPECT_EQ(form->windowTitle(), caption + " – bike.ign");  // the unit now holds it

    unit.memory()[kCell] = 99;
    Action("MenuRead")->trigger();
    ASSERT_TRUE(UntilTransferEnds());
    EXPECT_EQ(form->windowTitle(), caption);  // a read set comes from no file

    Action("MenuOpen")->trigger();  // the dialog still answers bike.ign
    EXPECT_EQ(form->windowTitle(), caption + " – bike.ign");
    EXPECT_EQ(image()[kCell], 120);  // as saved

    TypeCell(122);
    Action("MenuCzech")->trigger();
    EXPECT_EQ(form->windowTitle(), "Programování jednotky Fenrola 04 – bike.ign *");
}

TEST_F(UndoWindow, title_failedVerifyKeepsTheMark) {
    Start();
    TypeCell(120);
    Action("MenuVerify")->trigger();
    ASSERT_TRUE(UntilTransferEnds());
    EXPECT_EQ(form->SessionPart().Transfer().Outcome(), Msg::VerifyError);
    EXPECT_TRUE(form->SetModified());
    unit.memory() = image();  // the unit now holds the editor's set
    Action("MenuVerify")->trigger();
    ASSERT_TRUE(UntilTransferEnds());
    EXPECT_EQ(form->SessionPart().Transfer().Outcome(), Msg::VerifyOk);
    EXPECT_FALSE(form->SetModified());
}

// --- What the bulk tools say -----------------------------------------------------------------

TEST_F(UndoWindow, bulkTools_sayWhatChangedFromWhatToWhat) {
    Start();
    const ParameterDef* advance = ParameterOfGrid(Grid::Advance);
    // The whole curve moves: the number of points and the range before and after.
    Control<QCheckBox>("CheckBoxIgnAll")->setChecked(true);
    const ParameterImage before = image();
    Control<QPushButton>("BitBtnIgnMinus")->click();
    int changed = 0, old_min = 999, old_max = -999, new_min = 999, new_max = -999;
    for (int e = 0; e < advance->count; ++e) {
        const int i = ElementIndex(*advance, e);
        if (before[i] == image()[i]) continue;
        ++changed;
        old_min = std::min(old_min, ToShown(*advance, before[i]));
        old_max = std::max(old_max, ToShown(*advance, before[i]));
        new_min = std::min(new_min, ToShown(*advance, image()[i]));
        new_max = std::max(new_max, ToShown(*advance, image()[i]));
    }
    ASSERT_GT(changed, 1);
    EXPECT_EQ(Status(), QStringLiteral("Ignition curve: %1 values, %2…%3 → %4…%5")
                            .arg(changed)
                            .arg(old_min)
                            .arg(old_max)
                            .arg(new_min)
                            .arg(new_max));

    // A single cell only with the engine running: where it runs.
    Control<QTabWidget>("PageControl1")->setCurrentIndex(1);
    Action("MenuToolsPlus")->trigger();  // F5, engine stopped
    EXPECT_EQ(Status(), "TP Map 14: nothing changed");
    unit.engine().Hold(4000, 30, 50);
    Tick(20);
    Action("MenuToolsPlus")->trigger();
    EXPECT_EQ(Status(), "TP Map 14, row 6, column 4: 100 → 101");
    Action("MenuToolsMinus")->trigger();  // F4
    EXPECT_EQ(Status(), "TP Map 14, row 6, column 4: 101 → 100");

    // A column spin; in German.
    Action("MenuGerman")->trigger();
    editor().ColumnClick(EditTable::Iap, 0, Step::Plus);
    const ParameterDef* iap = ParameterOfGrid(Grid::IapCells);
    const int first = ToShown(*iap, image()[ElementIndex(*iap, 0)]);
    EXPECT_TRUE(Status().startsWith(QStringLiteral("IAP Karte: 10 Werte, ")))
        << Status().toStdString();
    EXPECT_TRUE(Status().contains(QString::number(first))) << Status().toStdString();
}

}  // namespace
}  // namespace fenrola
