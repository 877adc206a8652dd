// The live window against the simulated engine: monitor values reach their labels with their
// colours, the operating point is marked on the axes and the active cell, and automatic tuning
// with the TP map 14 page in front raises a lean cell one step per time step until lambda is in
// the band, programming the page each time ("Program OK"); coupled maps write pages 3 and 4 one
// after the other; the IAP page in front while the throttle maps run changes nothing; a write the
// unit never echoes keeps "Program error!" in sight while it is resent. When the unit stops
// answering, the live column is greyed exactly while "No Connection" shows (a transfer's answers
// keep it fresh), the marking is cleared, and the first good frame brings both back; tuning writes
// nothing while the values are stale. The advance comes from the unit's set once a read has
// shown it, marked as the editor's until then.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

#include "editor/colours.h"
#include "editor/dialogs.h"
#include "editor/editor.h"
#include "editor/gauge.h"
#include "form_fixture.h"
#include "model/image_layout.h"
#include "monitor/monitor_display.h"
#include "monitor/monitor_frame.h"

namespace fenrola {
namespace {

class LiveWindow : public testing::FormFixture {
  protected:
    // The default set of type 12 in the window and in the unit, with separate maps.
    void StartWithEngine(int rpm, int tp, int iap, bool coupled) {
        Create({"ENGLISH"});
        form->Image()[kTpsMode] = coupled ? 1 : 0;
        form->EditorPart().ShowImage();
        unit.memory() = form->Image();
        unit.engine().probe().SetNoiseMv(0);
        unit.engine().Hold(rpm, tp, iap);
    }
    void TuningOn(int page) {
        Control<QTabWidget>("PageControl1")->setCurrentIndex(page);
        Control<QCheckBox>("CheckBoxLadeniPovoleno")->click();
        Control<QCheckBox>("CheckBoxLadeniOn")->click();
        ASSERT_TRUE(Control<QCheckBox>("CheckBoxLadeniOn")->isChecked());
    }
    QString Text(const char* label) { return Control<QLabel>(label)->text(); }
    // The live controls that are enabled (shown fresh) and those that are not.
    std::pair<QStringList, QStringList> Freshness() {
        std::pair<QStringList, QStringList> out;
        for (std::string_view name : LiveControlNames()) {
            const QString n = QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
            QWidget* w = form->findChild<QWidget*>(n);
            EXPECT_NE(w, nullptr) << name;
            if (w) (w->isEnabled() ? out.first : out.second) << n;
        }
        return out;
    }
    bool AllFresh() { return Freshness().second.isEmpty(); }
    bool AllStale() { return Freshness().first.isEmpty(); }
};

TEST_F(LiveWindow, unitSilent_liveColumnGreyedAndMarkingClearedUntilTheFirstGoodFrame) {
    StartWithEngine(4000, 30, 50, false);
    Tick(20);
    ASSERT_FALSE(Shown("LabelSpojeni"));
    ASSERT_TRUE(AllFresh());
    ASSERT_EQ(Colour(Control<QWidget>("Edit103")), kLime);

    unit.faults().silentCommands = {0x30};
    for (int i = 0; i < 30; ++i) {
        Tick();
        const bool no_connection = Shown("LabelSpojeni");
        EXPECT_EQ(AllStale(), no_connection) << i;
        EXPECT_EQ(AllFresh(), !no_connection) << i;
    }
    ASSERT_TRUE(Shown("LabelSpojeni"));
    EXPECT_EQ(Text("LabelRpm"), "RPM = 4000 ");  // still readable
    EXPECT_FALSE(Control<Gauge>("CGaugeRpm")->isEnabled());
    for (const char* axis : {"LabelTps6", "LabelIap5"})
        EXPECT_EQ(Colour(Control<QWidget>(axis)), ButtonFace()) << axis;
    for (const char* edit : {"Edit4", "EditRpmTps4", "Edit103"})
        EXPECT_EQ(Colour(Control<QWidget>(edit)), WindowColour()) << edit;

    // The engine moved meanwhile: the first frame shows where it is now.
    unit.engine().Hold(4000, 40, 50);  // throttle row 6
    unit.faults().silentCommands.clear();
    int ticks = 0;
    while (Shown("LabelSpojeni") && ticks++ < 10) Tick();
    ASSERT_FALSE(Shown("LabelSpojeni"));
    EXPECT_TRUE(AllFresh());
    EXPECT_EQ(Text("LabelTpsMon"), "TP= 40 [%]");
    EXPECT_EQ(Colour(Control<QWidget>("LabelTps7")), kLime);
    EXPECT_EQ(Colour(Control<QWidget>("Edit113")), kLime);  // cell (6, 3)
    EXPECT_EQ(Colour(Control<QWidget>("Edit103")), WindowColour());
}

TEST_F(LiveWindow, readTransfer_answersKeepTheLiveColumnFresh) {
    StartWithEngine(4000, 30, 50, false);
    Tick(20);
    Control<QAction>("MenuRead")->trigger();
    int ticks = 0;
    while (form->SessionPart().Transfer().Running() && ticks++ < 200) {
        Tick();
        ASSERT_FALSE(Shown("LabelSpojeni")) << ticks;
        ASSERT_TRUE(AllFresh()) << ticks;
    }
    EXPECT_EQ(Text("LabelHlaseni"), "Verify OK");
}

TEST_F(LiveWindow, tuningOn_unitSilent_writesNothingUntilFreshFrames) {
    StartWithEngine(4000, 30, 50, false);
    form->Image()[kTuningTime] = 30;  // a dwell of 60 ticks outlasts the connection watch
    form->EditorPart().ShowImage();
    unit.memory() = form->Image();
    const int cell = MapCell(kJetTp, 5, 3);
    Tick(3);
    TuningOn(1);
    Tick(3);  // a frame or two in the window, lambda lean
    unit.faults().silentCommands = {0x30};
    Tick(200);
    ASSERT_TRUE(Shown("LabelSpojeni"));
    EXPECT_EQ(unit.counters().requests[0x03], 0u);
    EXPECT_EQ(form->Image()[cell], 100);

    unit.faults().silentCommands.clear();
    int ticks = 0;
    while (unit.counters().requests[0x03] == 0 && ticks++ < 400) Tick();
    EXPECT_GT(unit.counters().requests[0x03], 0u);
    EXPECT_EQ(form->Image()[cell], 101);
}

TEST_F(LiveWindow, monitorValues_reachTheirLabels) {
    StartWithEngine(4500, 30, 50, false);
    Tick(20);
    EXPECT_EQ(Text("LabelRpm"), "RPM = 4500 ");
    EXPECT_EQ(Text("LabelTpsMon"), "TP= 30 [%]");
    EXPECT_TRUE(Text("LabelLambda").startsWith("LAMBDA = "));
    EXPECT_TRUE(Text("LabelNapeti").startsWith("U = "));
    EXPECT_EQ(Text("LabelSnimacCkps"), "Pick-up (CKPS) - is running");
    EXPECT_EQ(Colour(Control<QWidget>("LabelSnimacCkps")), kLime);
    EXPECT_EQ(Text("LabelVersion").isEmpty(), false);
}

// A unit programmed with another reference angle than the editor's set has: until the unit's
// set is known the advance is counted from the editor's and marked so; after a read from the
// unit's, whatever type the editor then takes; a port opened again forgets it.
TEST_F(LiveWindow, advance_fromTheUnitsSetOnceReadMarkedUntilThen) {
    unit.memory()[kReferenceAngle] = 60;
    unit.SetRpm(4321);
    const int unit_advance = 60 - unit.monitor().advanceOffset;
    Create({"ENGLISH"});
    auto* label = Control<QLabel>("LabelAdvance");
    Tick(20);
    EXPECT_EQ(
        Text("LabelAdvance"),
        QStringLiteral("ADVANCE = %1 [°] (editor's set)").arg(100 - unit.monitor().advanceOffset));
    EXPECT_TRUE(label->font().italic());
    EXPECT_TRUE(label->toolTip().startsWith("The advance is computed from the editor's set"))
        << label->toolTip().toStdString();

    form->findChild<QAction*>("MenuRead")->trigger();
    for (int i = 0; i < 40 && form->SessionPart().Transfer().Running(); ++i) Tick();
    Tick(10);
    EXPECT_EQ(Text("LabelAdvance"), QStringLiteral("ADVANCE = %1 [°]").arg(unit_advance));
    EXPECT_FALSE(label->font().italic());
    EXPECT_TRUE(label->toolTip().isEmpty());

    // The editor takes another type and its settings, without its defaults.
    dialogs.answer = Dialogs::Answer::No;
    auto* bike = Control<QComboBox>("ComboBoxBike");
    bike->setCurrentIndex(3);
    emit bike->activated(3);
    ASSERT_NE(form->Image()[kReferenceAngle], 60);
    Tick(10);
    EXPECT_EQ(Text("LabelAdvance"), QStringLiteral("ADVANCE = %1 [°]").arg(unit_advance));

    form->findChild<QAction*>("MenuCom1")->trigger();
    Tick(10);
    EXPECT_TRUE(Text("LabelAdvance").endsWith(" (editor's set)"))
        << Text("LabelAdvance").toStdString();
}

// Frames that repeat their values leave the labels alone, yet a label changed by something else
// meanwhile, or a language changed, shows what the next frame says.
TEST_F(LiveWindow, repeatedFrames_labelsFollowChangesMadeElsewhere) {
    unit.memory()[kReferenceAngle] = 60;
    unit.SetRpm(4321);
    Create({"ENGLISH"});
    Tick(20);
    const QString rpm = Text("LabelRpm");
    const QString advance = Text("LabelAdvance");
    ASSERT_TRUE(advance.endsWith(" (editor's set)")) << advance.toStdString();

    Control<QLabel>("LabelRpm")->setText(QStringLiteral("RPM = ---"));
    SetColour(Control<QWidget>("LabelSnimacCkps"), kRed);
    Tick(10);
    EXPECT_EQ(Text("LabelRpm"), rpm);
    EXPECT_EQ(Colour(Control<QWidget>("LabelSnimacCkps")), kLime);

    form->findChild<QAction*>("MenuGerman")->trigger();
    Tick(10);
    EXPECT_NE(Text("LabelAdvance"), advance);
    EXPECT_TRUE(Text("LabelAdvance").startsWith(advance.left(advance.indexOf(QLatin1Char('(')))))
        << Text("LabelAdvance").toStdString();
}

TEST_F(LiveWindow, operatingPoint_markedOnAxesAndActiveCell) {
    StartWithEngine(4000, 30, 50, false);  // speed point 3 (4000 rpm), throttle row 5 (30 %)
    Tick(20);
    EXPECT_EQ(Colour(Control<QWidget>("LabelTps6")), kLime);
    EXPECT_EQ(Colour(Control<QWidget>("LabelTps5")), ButtonFace());
    EXPECT_EQ(Colour(Control<QWidget>("EditRpmTps4")), kLime);
    EXPECT_EQ(Colour(Control<QWidget>("Edit4")), kLime);
    EXPECT_EQ(Colour(Control<QWidget>("Edit103")), kLime);  // cell (5, 3) of TP map 14
    EXPECT_EQ(Colour(Control<QWidget>("Edit104")), WindowColour());
    EXPECT_EQ(Colour(Control<QWidget>("Edit213")), WindowColour());  // the IAP map is not in use
}

TEST_F(LiveWindow, tuningOnTp14_raisesLeanCellUntilLambdaInBand) {
    StartWithEngine(4000, 30, 50, false);
    const int cell = MapCell(kJetTp, 5, 3);
    ASSERT_EQ(form->Image()[cell], 100);  // the engine needs 112: lean
    TuningOn(1);
    std::vector<int> values{100};
    bool program_ok = false;
    for (int tick = 0; tick < 2000 && values.back() < 112; ++tick) {
        Tick();
        if (form->Image()[cell] != values.back()) values.push_back(form->Image()[cell]);
        program_ok |= Text("LabelHlaseni") == "Program OK";
    }
    ASSERT_GE(values.size(), 2u);
    for (std::size_t i = 1; i < values.size(); ++i) EXPECT_EQ(values[i], values[i - 1] + 1);
    EXPECT_TRUE(program_ok);
    Tick(600);  // in band now: the cell stays
    EXPECT_GE(form->Image()[cell], 110);
    EXPECT_LE(form->Image()[cell], 112);
    EXPECT_EQ(unit.memory()[cell], form->Image()[cell]);  // each correction was programmed
    EXPECT_EQ(Control<QLineEdit>("Edit103")->text(), QString::number(form->Image()[cell]));
    EXPECT_EQ(unit.counters().requests[0x04], 0u);  // separate maps: page 3 only
}

TEST_F(LiveWindow, tuningCoupled_writesPage3ThenPage4) {
    StartWithEngine(4000, 30, 50, true);
    TuningOn(1);
    Tick(200);
    EXPECT_GT(unit.counters().requests[0x03], 0u);
    EXPECT_EQ(unit.counters().requests[0x04], unit.counters().requests[0x03]);
    EXPECT_EQ(form->Image()[MapCell(kJetTpi, 5, 3)], form->Image()[MapCell(kJetTp, 5, 3)]);
}

TEST_F(LiveWindow, tuningOnIapPageWhileThrottleMapsRun_changesNothing) {
    StartWithEngine(4000, 30, 50, false);
    TuningOn(3);
    const ParameterImage before = form->Image();
    Tick(300);
    EXPECT_EQ(form->Image(), before);
    for (int p = 1; p <= 5; ++p) EXPECT_EQ(unit.counters().requests[p], 0u);
    EXPECT_GT(unit.counters().requests[0x30], 0u);  // the monitor still runs
}

TEST_F(LiveWindow, tuningWriteNeverEchoed_programErrorStaysInSightWhileResent) {
    StartWithEngine(4000, 30, 50, false);
    unit.faults().silentCommands = {0x03};
    TuningOn(1);
    int tick = 0;
    while (tick < 400 && Text("LabelHlaseni") != "Program error!") {
        Tick();
        ++tick;
    }
    ASSERT_EQ(Text("LabelHlaseni"), "Program error!");
    EXPECT_GT(unit.counters().requests[0x03], 5u);
    // Longer than a message's lifetime: the resends keep the red text in sight.
    for (int i = 0; i < 300; ++i) {
        Tick();
        ASSERT_TRUE(Shown("LabelHlaseni")) << "tick " << i;
        EXPECT_EQ(Text("LabelHlaseni"), "Program error!");
    }
    EXPECT_EQ(Colour(Control<QWidget>("LabelHlaseni")), kRed);
}

}  // namespace
}  // namespace fenrola
