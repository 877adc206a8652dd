// The editor on the real main window: every control of the parameter description is present and
// bound, the grid tables in their fixed orders, show and gather round trips for every bound
// control, typed input with its bad cases, the visibility rules, coupled editing, the type
// selector with its question, the bulk buttons, column spins, Tools menu, calibration buttons and
// the TP map mode menu; every type's features on the window, the page each described control sits
// on, the edit boxes a click into takes the values over, and the TP map 23 adjusters by name.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "../model/bike_feature_cases.h"
#include "editor/colours.h"
#include "editor/editor.h"
#include "editor/spin_button.h"
#include "editor/up_down.h"
#include "form_fixture.h"
#include "model/bike_types.h"
#include "model/image_layout.h"
#include "model/parameters.h"
#include "model/validate.h"

namespace fenrola {
namespace {

// Builds the real main window before every test, with `use_memory_port` set first so that `Create`
// sees it. `Type` only sets a box's text; the image changes only once a test calls
// `GatherControls` or sends the event the box reacts to. `SetMode` writes the mode byte and then
// calls `ShowImage`, so the controls follow the new mode.
class EditorTest : public testing::FormFixture {
  protected:
    void SetUp() override {
        use_memory_port = true;
        Create();
    }
    Editor& editor() { return form->EditorPart(); }
    ParameterImage& image() { return form->Image(); }
    QLineEdit* Edit(const char* name) { return Control<QLineEdit>(name); }
    void Type(const char* edit_name, const QString& text) {
        QLineEdit* e = Edit(edit_name);
        e->setText(text);
    }
    void SetMode(TpsMode mode) {
        image()[kTpsMode] = static_cast<std::uint8_t>(mode);
        editor().ShowImage();
    }
};

TEST_F(EditorTest, everyDescribedControlIsOnTheWindow) {
    // `Missing` lists the described controls the editor could not find on the window; its names
    // are joined in the failure message so each absent control is named.
    EXPECT_TRUE(editor().Missing().isEmpty()) << editor().Missing().join(' ').toStdString();
}

TEST_F(EditorTest, gridTables_fixedOrders) {
    // Sizes of the three tables: 30 labels, 380 edit boxes and 370 up-downs. The 10 edit boxes
    // past the last up-down (indices 370 to 379, the Voda and Vzduch points) have no arrow of
    // their own.
    ASSERT_EQ(editor().GridLabels().size(), 30u);
    ASSERT_EQ(editor().GridEdits().size(), 380u);
    ASSERT_EQ(editor().GridUpDowns().size(), 370u);
    for (auto* l : editor().GridLabels()) ASSERT_NE(l, nullptr);
    for (auto* e : editor().GridEdits()) ASSERT_NE(e, nullptr);
    for (auto* u : editor().GridUpDowns()) ASSERT_NE(u, nullptr);
    // One name per block of the order, so a block that shifted is caught. Indices 50 to 149 hold
    // TP map 14 (Edit50 to Edit149), and 150 to 249 hold the same cells with the i suffix (Edit50i
    // to Edit149i).
    const std::pair<int, const char*> edits[] = {
        {0, "Edit1"},          {9, "Edit10"},          {10, "Edit11"},         {20, "EditRpmTps1"},
        {30, "EditRpmTps1i"},  {40, "EditRpmIap1"},    {50, "Edit50"},         {149, "Edit149"},
        {150, "Edit50i"},      {249, "Edit149i"},      {250, "Edit160"},       {349, "Edit259"},
        {350, "EditRpmPriv1"}, {360, "EditNapPriv1"},  {369, "EditNapPriv10"}, {370, "EditVoda_10"},
        {374, "EditVoda110"},  {375, "EditVzduch_10"}, {379, "EditVzduch110"},
    };
    for (const auto& [i, name] : edits)
        EXPECT_EQ(editor().GridEdits()[static_cast<std::size_t>(i)]->objectName(), name) << i;
    // Pairs each up-down with the edit box at the same index by its name: UpDown73 must sit where
    // Edit73 sits.
    for (std::size_t i = 0; i < 370; ++i) {
        QString edit = editor().GridUpDowns()[i]->objectName();
        EXPECT_EQ(edit.replace("UpDown", "Edit"), editor().GridEdits()[i]->objectName()) << i;
    }
    EXPECT_EQ(editor().GridLabels()[0]->objectName(), "LabelTps1");
    EXPECT_EQ(editor().GridLabels()[19]->objectName(), "LabelTps10i");
    EXPECT_EQ(editor().GridLabels()[29]->objectName(), "LabelIap10");
    // Label texts are checked at both ends of a throttle axis: index 2 reads 5% and index 29 reads
    // 100%.
    EXPECT_EQ(editor().GridLabels()[2]->text(), "5%");
    EXPECT_EQ(editor().GridLabels()[29]->text(), "100%");
}

// Every bound control shows a byte and gathers it back; values outside the control's range come
// back as the nearest bound.
TEST_F(EditorTest, showThenGather_everyControlKeepsInRangeValuesAndClampsOthers) {
    // Separate mode makes TP map 23 hold its own values. Otherwise coupled editing could move
    // cells that belong to another parameter.
    SetMode(TpsMode::Separate);
    for (const ParameterDef& def : Parameters()) {
        // Parameters outside the image or without a control have nothing to show or gather.
        if (!InImage(def) || def.control == ControlKind::kNone) continue;
        // The bytes include both ends, 0 and 255, and values likely to fall on either side of each
        // control's range.
        for (int byte : {0, 1, 7, 30, 100, 201, 250, 255}) {
            ParameterImage before = image();
            for (int e = 0; e < def.count; ++e)
                image()[ElementIndex(def, e)] = static_cast<std::uint8_t>(byte);
            editor().ShowImage();
            editor().GatherControls();
            for (int e = 0; e < def.count; ++e) {
                int expected;
                // A flag gathers back as 0 or 1, so a byte of 7 returns as 1.
                if (def.kind == ValueKind::kFlag) {
                    expected = byte != 0 ? 1 : 0;
                } else {
                    // Traces the control's round trip: the byte becomes the shown value, which is
                    // clamped to the element's range and turned back into a stored byte.
                    expected = ToStored(
                        def, ClampToRange(def, e, ToShown(def, static_cast<std::uint8_t>(byte))));
                }
                ASSERT_EQ(image()[ElementIndex(def, e)], expected)
                    << ControlName(def, e) << " byte " << byte;
            }
            // Nothing else moved.
            for (int i = 0; i < kImageSize; ++i) {
                const auto elem = ParameterAt(i);
                if (elem && elem->def == &def) continue;
                ASSERT_EQ(image()[i], before[i]) << "index " << i << " while testing " << def.name;
            }
            // Restores the image so each byte starts from the same state and earlier writes cannot
            // leak into the next check.
            image() = before;
        }
    }
}

TEST_F(EditorTest, showImage_thousandsSeparatorAboveNineHundredNinetyNine) {
    // A stored 150 shows as 15 000 with a no-break space, while 99 on the clutch shows 990 with no
    // separator.
    image()[kLimiter1] = 150;
    image()[kClutch] = 99;
    editor().ShowImage();
    EXPECT_EQ(Edit("EditOmez1")->text(), "15\u00a0000");
    EXPECT_EQ(Edit("Edit45")->text(), "990");
}

TEST_F(EditorTest, typedValues_takenOverOnLeavingTheBox) {
    struct Case {
        const char* edit;
        const char* text;
        int index;
        int stored;
        const char* shown;
    };
    // Each row is typed text, the stored byte and the text shown afterwards. A start jet typed as
    // 60 comes back as 50, and a huge number lands on the top of the range.
    const Case cases[] = {
        {"EditOmez1", "15050", kLimiter1, 150, "15\u00a0000"},         // remainder dropped
        {"EditOmez1", "999999999999", kLimiter1, 250, "25\u00a0000"},  // huge: the top
        {"EditOmez1", "-7", kLimiter1, 10, "1\u00a0000"},  // below: the bottom, then validated
        {"EditTps100", "4600", kTps100, 210, "4\u00a0600"},
        {"EditSyticKorekce0", "350", kChokeCorrection, 250, "350"},
        {"EditStartJet", "60", kStartJet, 50, "50"},
    };
    for (const Case& c : cases) {
        Type(c.edit, QString::fromLatin1(c.text));
        editor().GatherControls();
        // The stored byte and the box's rewritten text are both checked after `GatherControls` and
        // `AfterEdit` have run.
        editor().AfterEdit();
        EXPECT_EQ(image()[c.index], c.stored) << c.edit << " " << c.text;
        EXPECT_EQ(Edit(c.edit)->text(), c.shown) << c.edit << " " << c.text;
    }
}

TEST_F(EditorTest, badText_keepsTheValue) {
    image()[kLimiter1] = 120;
    editor().ShowImage();
    // The junk covers an empty box, lone signs, a trailing letter, an exponent and control
    // characters. Each must leave the byte at 120, with the box showing 12 000 again.
    for (const char* junk : {"abc", "", "+", "-", "12a", "1.5e3", "\x01\x02"}) {
        Type("EditOmez1", QString::fromLatin1(junk));
        editor().GatherControls();
        editor().AfterEdit();
        EXPECT_EQ(image()[kLimiter1], 120) << junk;
        EXPECT_EQ(Edit("EditOmez1")->text(), "12\u00a0000") << junk;
    }
}

TEST_F(EditorTest, enterKey_movesOnAndTakesTheValue) {
    // The window is shown so that focus and the Return key event can reach the box.
    form->show();
    QLineEdit* e = Edit("EditOmez2");
    e->setFocus();
    e->setText("13000");
    QTest::keyClick(e, Qt::Key_Return);
    EXPECT_EQ(image()[kLimiter2], 130);
    // Return both stores 13000 as 130 and moves focus off the box.
    EXPECT_FALSE(e->hasFocus());
}

TEST_F(EditorTest, upDownClick_stepsAndTakesTheValueOver) {
    image()[kGas1] = 20;
    editor().ShowImage();
    auto* ud = Control<UpDown>("UpDownGas1");
    // Mirrors the arrow: its position moves first and the click is emitted after, so the editor
    // reads the stepped value, 20 becoming 21.
    ud->SetPosition(ud->Position() + 1);  // the arrow's own step, then its click
    emit ud->Clicked();
    EXPECT_EQ(image()[kGas1], 21);
}

TEST_F(EditorTest, visibilityRules_followImageAndSwitches) {
    struct Case {
        int bike;
        bool h_labels, display, ckps, cmps;
    };
    // Each row gives a type code and whether the H injector labels, the display group, the CKPS
    // label and the CMPS label are expected to show.
    const Case cases[] = {
        {3, true, false, true, true},    {17, true, false, true, true},
        {12, false, false, true, true},  {18, false, true, true, true},
        {27, false, true, true, true},   {1, false, false, false, true},
        {11, false, false, true, false}, {25, false, false, true, false},
        {40, false, false, true, true},
    };
    for (const Case& c : cases) {
        image()[kBike] = static_cast<std::uint8_t>(c.bike);
        editor().ShowImage();
        EXPECT_EQ(Shown("LabelCasJet14H"), c.h_labels) << c.bike;
        EXPECT_EQ(Shown("LabelCasJet23H"), c.h_labels) << c.bike;
        EXPECT_EQ(
            Control<QWidget>("GroupBoxDisplay")->isVisibleTo(Control<QWidget>("TabSheet_Ign")),
            c.display)
            << c.bike;
        EXPECT_EQ(Shown("LabelSnimacCkps"), c.ckps) << c.bike;
        EXPECT_EQ(Shown("LabelSnimacCmps"), c.cmps) << c.bike;
    }
    // The two enable bytes are set opposite, so each pass checks the servo controls and the gas
    // and N2O controls in opposite states.
    for (bool on : {false, true}) {
        image()[kPrivEnable] = on;
        image()[kN2oEnable] = !on;
        editor().ShowImage();
        auto visible_in = [&](const char* name, const char* sheet) {
            return Control<QWidget>(name)->isVisibleTo(Control<QWidget>(sheet));
        };
        EXPECT_EQ(visible_in("GroupBoxPrivera", "TabSheet_Servo"), on);
        EXPECT_EQ(Shown("LabelPriveraPoz"), on);
        EXPECT_EQ(Shown("LabelPriveraMer"), on);
        EXPECT_EQ(visible_in("GroupBoxGas", "TabSheet_Gas"), !on);
        EXPECT_EQ(visible_in("GroupBoxRetard", "TabSheet_Gas"), !on);
        EXPECT_EQ(Shown("LabelN2oEnable"), !on);
    }
}

// Each type chosen in the selector (and codes without a type, set in the image) shows the labels
// and the display group its features call for.
TEST_F(EditorTest, typeFeatures_showTheirControlsForEveryCode) {
    // `setCurrentIndex` alone does not emit `activated`, so the test emits it as a user's choice
    // would. Answering Yes lets the defaults question pass.
    auto* combo = Control<QComboBox>("ComboBoxBike");
    dialogs.answer = Dialogs::Answer::Yes;
    for (const testing::BikeFeatureCase& c : testing::kBikeFeatureCases) {
        SCOPED_TRACE(::testing::Message() << "code " << c.code);
        const int item = ItemOfBikeCode(c.code);
        // Codes with no selector item can only reach the editor through the image.
        if (item != kNoBikeItem) {
            combo->setCurrentIndex(item);
            emit combo->activated(item);
        } else {
            image()[kBike] = static_cast<std::uint8_t>(c.code);
            editor().ShowImage();
        }
        ASSERT_EQ(image()[kBike], c.code);
        EXPECT_EQ(Shown("LabelCasJet14H"), c.h_injectors);
        EXPECT_EQ(Shown("LabelCasJet23H"), c.h_injectors);
        EXPECT_EQ(
            Control<QWidget>("GroupBoxDisplay")->isVisibleTo(Control<QWidget>("TabSheet_Ign")),
            c.display);
        EXPECT_EQ(Shown("LabelSnimacCkps"), c.ckps);
        EXPECT_EQ(Shown("LabelSnimacCmps"), c.cmps);
    }
}

// The page column of the description: each control and its edit box sit on the sheet of that tab.
TEST_F(EditorTest, describedControls_sitOnTheirPage) {
    auto* pages = Control<QTabWidget>("PageControl1");
    for (const ParameterDef& def : Parameters()) {
        if (def.page == EditorPage::kNone) continue;
        // `TabIndex` maps the description's page to the tab, whose sheet must contain every
        // control named for it.
        QWidget* sheet = pages->widget(TabIndex(def.page));
        ASSERT_NE(sheet, nullptr) << def.name;
        QStringList names;
        // The type byte is edited through the combo box, which is also required on the page.
        if (def.name == "BIKE") names << "ComboBoxBike";
        for (int e = 0; e < def.count && def.control != ControlKind::kNone; ++e) {
            names << QString::fromStdString(ControlName(def, e));
            // An up-down control comes with its edit box, and both must sit on the sheet.
            if (def.control == ControlKind::kUpDown)
                names << QString::fromStdString(EditName(def, e));
        }
        ASSERT_FALSE(names.isEmpty()) << def.name;
        for (const QString& name : names) {
            QWidget* w = form->findChild<QWidget*>(name);
            ASSERT_NE(w, nullptr) << name.toStdString();
            EXPECT_TRUE(sheet->isAncestorOf(w))
                << name.toStdString() << " not on " << sheet->objectName().toStdString();
        }
    }
}

// A click into the edit boxes of the miscellaneous and tuning values takes the editor's values
// over (here a limiter typed but not yet confirmed); a click into any other edit box does not.
TEST_F(EditorTest, clickIntoEdit_takesValuesOverOnlyInTheListedBoxes) {
    QStringList click_edits = {"EditTps0",         "EditTps100",       "EditAkcelPrah",
                               "EditAkcelJet",     "EditStartJet",     "EditChlazeni",
                               "EditLadeniLambda", "EditLadeniHyster", "EditLadeniRpm",
                               "EditLadeniTps",    "EditLadeniCas"};
    for (const char* point : {"_10", "20", "50", "80", "110"})
        click_edits << QStringLiteral("EditVoda") + QLatin1String(point)
                    << QStringLiteral("EditVzduch") + QLatin1String(point);
    for (int k = 1; k <= 4; ++k)
        click_edits << QStringLiteral("EditSyticCas%1").arg(k)
                    << QStringLiteral("EditSyticKorekce%1").arg(k - 1);
    // 11 listed boxes, 10 water and air points and 8 choke boxes make 29.
    ASSERT_EQ(click_edits.size(), 29);

    const std::uint8_t limiter = image()[kLimiter1];
    int taken = 0;
    for (QLineEdit* edit : form->findChildren<QLineEdit*>()) {
        // `EditOmez1` is skipped because it holds the typed limiter itself. Widgets whose names do
        // not start with Edit are not checked.
        if (edit->objectName() == "EditOmez1" || !edit->objectName().startsWith("Edit")) continue;
        image()[kLimiter1] = limiter;
        editor().ShowImage();
        // Types the limiter one step higher without gathering it, so the byte changes only if the
        // click takes the values over.
        Type("EditOmez1", QString::number((limiter + 1) * 100));
        // Only a mouse release is sent, without a press, and that is enough for a listed box to
        // take the typed value.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(edit, &release);
        const bool expected = click_edits.contains(edit->objectName());
        EXPECT_EQ(image()[kLimiter1] == limiter + 1, expected) << edit->objectName().toStdString();
        taken += image()[kLimiter1] == limiter + 1 ? 1 : 0;
    }
    // Confirms that every listed box was found and reacted, so a renamed box cannot pass unseen.
    EXPECT_EQ(taken, 29);
}

TEST_F(EditorTest, tuningUnlock_showsSwitchAndUncheckingHidesAndClearsIt) {
    auto* unlock = Control<QCheckBox>("CheckBoxLadeniPovoleno");
    auto* on = Control<QCheckBox>("CheckBoxLadeniOn");
    EXPECT_FALSE(Shown("CheckBoxLadeniOn"));
    // Checking the unlock box shows the tuning switch, and checking the switch paints it red.
    unlock->click();
    EXPECT_TRUE(Shown("CheckBoxLadeniOn"));
    on->click();
    EXPECT_TRUE(on->isChecked());
    EXPECT_EQ(Colour(on), kRed);
    // Unchecking the unlock box must also clear and hide the switch and return its colour to the
    // button face.
    unlock->click();
    EXPECT_FALSE(on->isChecked());
    EXPECT_FALSE(Shown("CheckBoxLadeniOn"));
    EXPECT_EQ(Colour(on), ButtonFace());
}

TEST_F(EditorTest, programAfterChange_redWhileChecked) {
    auto* box = Control<QCheckBox>("CheckBoxProgHned");
    box->click();
    EXPECT_EQ(Colour(box), kRed);
    // The colour is really painted, not only kept in the palette.
    const QImage picture = box->grab().toImage();
    EXPECT_EQ(picture.pixelColor(picture.width() - 3, picture.height() / 2), kRed);
    box->click();
    EXPECT_EQ(Colour(box), ButtonFace());
}

TEST_F(EditorTest, coupledMode_tp14EditsMoveTp23ByTheSameDifference) {
    SetMode(TpsMode::Coupled);
    struct Case {
        int cell14, cell23, typed, expected23;
    };
    // TP23 moves by the same difference as TP14. 90 plus 20 gives 110; 245 plus 10 stops at 250; 3
    // minus 10 stops at 0; 95 plus 20 gives 115.
    const Case cases[] = {
        {100, 90, 120, 110}, {240, 245, 250, 250}, {10, 3, 0, 0}, {100, 95, 120, 115}};
    for (const Case& c : cases) {
        image()[MapCell(kJetTp, 2, 3)] = static_cast<std::uint8_t>(c.cell14);
        image()[MapCell(kJetTpi, 2, 3)] = static_cast<std::uint8_t>(c.cell23);
        editor().ShowImage();
        Type("Edit73", QString::number(c.typed));
        editor().GatherControls();
        EXPECT_EQ(image()[MapCell(kJetTp, 2, 3)], c.typed);
        EXPECT_EQ(image()[MapCell(kJetTpi, 2, 3)], c.expected23) << c.cell14 << "->" << c.typed;
    }
    // A speed point: equal axes move together.
    for (int i = 0; i < 10; ++i) image()[kRpmJetTpi + i] = image()[kRpmJetTp + i];
    image()[kRpmJetTp + 3] = 40;
    image()[kRpmJetTpi + 3] = 40;
    editor().ShowImage();
    Type("EditRpmTps4", "4500");
    editor().GatherControls();
    EXPECT_EQ(image()[kRpmJetTpi + 3], 45);
    // Separate mode: no coupling.
    SetMode(TpsMode::Separate);
    Type("Edit73", "7");
    editor().GatherControls();
    EXPECT_EQ(image()[MapCell(kJetTpi, 2, 3)], 115);
}

TEST_F(EditorTest, startUp_showsDefaultsOfType12) {
    EXPECT_EQ(image()[kBike], 12);
    // Type 12 is at selector item 16. The selector has 30 items, and the last one, " ----", is not
    // a type.
    EXPECT_EQ(Control<QComboBox>("ComboBoxBike")->currentIndex(), 16);
    EXPECT_EQ(Edit("EditOmez1")->text(), "10\u00a0000");
    EXPECT_EQ(Edit("EditOmez2")->text(), "14\u00a0000");
    EXPECT_EQ(Control<QComboBox>("ComboBoxBike")->count(), 30);
    EXPECT_EQ(Control<QComboBox>("ComboBoxBike")->itemText(29), " ----");
}

TEST_F(EditorTest, bikeChange_askedYesLoadsDefaultsNoKeepsValuesButTypeSettings) {
    auto* combo = Control<QComboBox>("ComboBoxBike");
    image()[kLimiter1] = 77;
    editor().ShowImage();
    // Answering No changes the type and its own settings, such as the reference angle of 60, but
    // keeps the limiter at 77. Yes then loads the defaults, giving a limiter of 70 shown as 7 000.
    dialogs.answer = Dialogs::Answer::No;
    combo->setCurrentIndex(2);  // "Harley"
    emit combo->activated(2);
    EXPECT_EQ(dialogs.questions, QStringList{QStringLiteral("Chcete nastavit základní hodnoty?")});
    EXPECT_EQ(image()[kBike], 25);
    EXPECT_EQ(image()[kLimiter1], 77);
    EXPECT_EQ(image()[kReferenceAngle], 60);  // type settings of Harley
    dialogs.answer = Dialogs::Answer::Yes;
    combo->setCurrentIndex(2);
    emit combo->activated(2);
    EXPECT_EQ(image()[kLimiter1], 70);
    EXPECT_EQ(Edit("EditOmez1")->text(), "7\u00a0000");
    // " ----" asks nothing and changes nothing.
    dialogs.questions.clear();
    const ParameterImage before = image();
    // The " ----" item must neither ask the question nor change any byte of the image.
    combo->setCurrentIndex(29);
    emit combo->activated(29);
    EXPECT_TRUE(dialogs.questions.isEmpty());
    EXPECT_EQ(image(), before);
}

TEST_F(EditorTest, bulkButtons_allBoxDecidesBetweenPointAndTable) {
    SetMode(TpsMode::Separate);
    auto* all = Control<QCheckBox>("CheckBoxJetTpsAll");
    // With the all box checked, plus raises all 100 TP14 cells, each from 100 to 101.
    all->setChecked(true);
    Control<QPushButton>("BitBtnJetTpsPlus")->click();
    for (int i = 0; i < 100; ++i) ASSERT_EQ(image()[kJetTp + i], 101) << i;
    all->setChecked(false);
    // With the all box unchecked, the button acts on the single operating-point cell. The engine
    // is stopped, so there is no such cell and the first cell stays at 101.
    Control<QPushButton>("BitBtnJetTpsMinus")->click();  // engine stopped: no single cell
    EXPECT_EQ(image()[kJetTp], 101);
    // Servo with the engine stopped moves point 0.
    const int before = image()[kNapPriv];
    Control<QPushButton>("BitBtnServoPlus")->click();
    EXPECT_EQ(image()[kNapPriv], before + 1);
}

TEST_F(EditorTest, toolsMenu_actsOnThePageOnShow) {
    SetMode(TpsMode::Separate);
    auto* pages = Control<QTabWidget>("PageControl1");
    // Page 3 with the IAP all box checked makes the Tools plus act on the whole IAP map, so cell
    // 55 reaches 101. Page 6 has no map, so the minus changes nothing.
    Control<QCheckBox>("CheckBoxJetIapAll")->setChecked(true);
    pages->setCurrentIndex(3);
    form->findChild<QAction*>("MenuToolsPlus")->trigger();
    EXPECT_EQ(image()[kJetIap + 55], 101);
    const ParameterImage before = image();
    pages->setCurrentIndex(6);  // Miscellaneous: nothing
    form->findChild<QAction*>("MenuToolsMinus")->trigger();
    EXPECT_EQ(image(), before);
}

TEST_F(EditorTest, columnSpin_movesTheWholeColumn) {
    SetMode(TpsMode::Separate);
    // The spin raises only its own column: column 2 goes to 101 in every row while column 3 stays
    // at 100.
    emit Control<SpinButton>("CSpinButton13")->UpClick();  // IAP column 2
    for (int r = 0; r < 10; ++r) {
        EXPECT_EQ(image()[MapCell(kJetIap, r, 2)], 101);
        EXPECT_EQ(image()[MapCell(kJetIap, r, 3)], 100);
    }
    emit Control<SpinButton>("CSpinButton10i")->DownClick();
    for (int r = 0; r < 10; ++r) EXPECT_EQ(image()[MapCell(kJetTpi, r, 9)], 99);
}

TEST_F(EditorTest, calibrationButtons_takeLiveThrottleVoltage) {
    // The buttons read the live throttle voltage from the session. The TPS 0 button must not store
    // 251 for 2510 mV. 4600 mV on the TPS 100 button stores 210 and shows 4 600.
    form->SessionPart().MutableLive().tpMillivolts = 2510;
    Control<QPushButton>("BitBtnTps0")->click();
    EXPECT_NE(image()[kTps0], 251);
    form->SessionPart().MutableLive().tpMillivolts = 4600;
    Control<QPushButton>("BitBtnTps100")->click();
    EXPECT_EQ(image()[kTps100], 210);
    EXPECT_EQ(Edit("EditTps100")->text(), "4\u00a0600");
}

TEST_F(EditorTest, tpModeMenu_checksAxisAndShowsMode) {
    SetMode(TpsMode::Separate);
    // The last point of the two speed axes is made different, so coupling must be refused with the
    // message, the mode byte staying 0 and the Normal item staying checked.
    image()[kRpmJetTpi + 9] = static_cast<std::uint8_t>(image()[kRpmJetTp + 9] + 1);
    editor().ShowImage();
    form->findChild<QAction*>("MenuTpConnected")->trigger();
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("Otáčky TP14 a TP23 nejsou stejné !")});
    EXPECT_TRUE(form->findChild<QAction*>("MenuTpNormal")->isChecked());
    EXPECT_FALSE(form->findChild<QAction*>("MenuTpConnected")->isChecked());
    EXPECT_EQ(image()[kTpsMode], 0);

    image()[kRpmJetTpi + 9] = image()[kRpmJetTp + 9];
    editor().ShowImage();
    form->findChild<QAction*>("MenuTpConnected")->trigger();
    EXPECT_EQ(image()[kTpsMode], 1);
    EXPECT_TRUE(form->findChild<QAction*>("MenuTpConnected")->isChecked());
    auto* pages = Control<QTabWidget>("PageControl1");
    // In coupled mode, tab 2 reads "TP mapa 23 (s.)" and its group is disabled. The arrows and
    // spins are hidden while the edit boxes stay visible.
    EXPECT_EQ(pages->tabText(2), "TP mapa 23 (s.)");
    EXPECT_FALSE(Control<QWidget>("GroupBoxTpsi")->isEnabled());
    auto* sheet = Control<QWidget>("TabSheet_Tp23");
    EXPECT_FALSE(Control<QWidget>("UpDown50i")->isVisibleTo(sheet));
    EXPECT_FALSE(Control<QWidget>("CSpinButton1i")->isVisibleTo(sheet));
    EXPECT_TRUE(Control<QWidget>("Edit50i")->isVisibleTo(sheet));

    // Choosing TP14 blanks tab 2 and hides the whole group. The up-down inside it keeps its own
    // visibility, so only the group was hidden.
    form->findChild<QAction*>("MenuTP14")->trigger();
    EXPECT_EQ(pages->tabText(2), "   ");
    EXPECT_FALSE(Control<QWidget>("GroupBoxTpsi")->isVisibleTo(sheet));
    EXPECT_TRUE(Control<QWidget>("UpDown50i")->isVisibleTo(Control<QWidget>("GroupBoxTpsi")));
}

// The TP map 23 adjusters come and go together, found by their names; TP map 14 keeps its own.
TEST_F(EditorTest, tpMode_hidesEveryTp23AdjusterInCoupledModeOnly) {
    QStringList tp23, tp14;
    for (int k = 1; k <= 10; ++k) {
        tp23 << QStringLiteral("UpDownRpmTps%1i").arg(k) << QStringLiteral("CSpinButton%1i").arg(k);
        tp14 << QStringLiteral("UpDownRpmTps%1").arg(k) << QStringLiteral("CSpinButton%1").arg(k);
    }
    for (int k = 50; k <= 149; ++k) {
        tp23 << QStringLiteral("UpDown%1i").arg(k);
        tp14 << QStringLiteral("UpDown%1").arg(k);
    }
    tp23 << "BitBtnJetTpsMinusi"
         << "BitBtnJetTpsPlusi"
         << "CheckBoxJetTpsAlli";
    // Coupled, separate and then coupled again checks that the adjusters hide and return in both
    // directions.
    for (const TpsMode mode : {TpsMode::Coupled, TpsMode::Separate, TpsMode::Coupled}) {
        SetMode(mode);
        const bool coupled = mode == TpsMode::Coupled;
        // `isHidden` reads each widget's own hidden flag, which matters because the window is
        // never shown here.
        for (const QString& name : tp23)
            EXPECT_EQ(Control<QWidget>(name.toLatin1().constData())->isHidden(), coupled)
                << name.toStdString();
        for (const QString& name : tp14)
            EXPECT_FALSE(Control<QWidget>(name.toLatin1().constData())->isHidden())
                << name.toStdString();
    }
}

}  // namespace
}  // namespace fenrola
