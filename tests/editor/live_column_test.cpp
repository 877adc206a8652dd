// The live column: a decoded frame onto its labels and gauges, a text or colour put there by
// anything else painted over by the next frame, the advance marked while it is counted from the
// editor's set, and the live controls greyed and back while no frames come.
#include <gtest/gtest.h>
#include <QLabel>

#include <cstdint>
#include <optional>
#include <string>

#include "editor/colours.h"
#include "editor/gauge.h"
#include "editor/live_column.h"
#include "lang/messages.h"
#include "link/qt_text.h"

namespace fenrola {
namespace {

class LiveColumnTest : public ::testing::Test {
  protected:
    QLabel* MakeLabel(const char* name) {
        auto* label = new QLabel(&root);
        label->setObjectName(QLatin1String(name));
        return label;
    }
    static MonitorDisplay Frame(std::string text, std::optional<StatusColour> colour = {}) {
        MonitorDisplay shown;
        shown.labels.push_back({"LabelRpm", std::move(text), colour, {}});
        return shown;
    }
    static MonitorDisplay Advance(bool from_unit) {
        MonitorDisplay shown;
        shown.labels.push_back({"LabelAdvance", std::string("Advance= 12 [°]"), {}, {}});
        shown.reading = LiveReading{};
        shown.reading->advanceFromUnit = from_unit;
        return shown;
    }

    QWidget root;
    QLabel* rpm = MakeLabel("LabelRpm");
    QLabel* advance = MakeLabel("LabelAdvance");
    QLabel* version = MakeLabel("LabelVersion");  // written by frames, yet never stale
    Gauge* gauge = [this] {
        auto* g = new Gauge(&root);
        g->setObjectName(QStringLiteral("CGaugeRpm"));
        return g;
    }();
    std::uint8_t language = kEnglish;
    LiveColumn live{root, &language};
};

TEST_F(LiveColumnTest, frameTextGoesOnTheLabelAndComesBackOverAnotherText) {
    live.ShowMonitor(Frame("RPM = 1500"));
    EXPECT_EQ(rpm->text(), QStringLiteral("RPM = 1500"));
    rpm->setText(QStringLiteral("typed over"));
    live.ShowMonitor(Frame("RPM = 1500"));  // the same frame text as before
    EXPECT_EQ(rpm->text(), QStringLiteral("RPM = 1500"));
    live.ShowMonitor(Frame("RPM = 1600"));
    EXPECT_EQ(rpm->text(), QStringLiteral("RPM = 1600"));
}

TEST_F(LiveColumnTest, frameColourIsPaintedAgainOverAColourPutThereByAnythingElse) {
    live.ShowMonitor(Frame("RPM = 1500", StatusColour::Lime));
    EXPECT_EQ(Colour(rpm), ToColour(StatusColour::Lime));
    SetColour(rpm, ToColour(StatusColour::Red));
    live.ShowMonitor(Frame("RPM = 1500", StatusColour::Lime));
    EXPECT_EQ(Colour(rpm), ToColour(StatusColour::Lime));
}

TEST_F(LiveColumnTest, visibilityAndGaugesFollowTheFrame) {
    MonitorDisplay shown = Frame("RPM = 1500");
    shown.labels[0].visible = false;
    shown.gauges.push_back({"CGaugeRpm", 40, StatusColour::Red});
    live.ShowMonitor(shown);
    EXPECT_TRUE(rpm->isHidden());
    EXPECT_EQ(gauge->Progress(), 40);
    EXPECT_EQ(gauge->ForeColour(), ToColour(StatusColour::Red));
    shown.labels[0].visible = true;
    live.ShowMonitor(shown);
    EXPECT_FALSE(rpm->isHidden());
}

TEST_F(LiveColumnTest, advanceFromTheEditorsSetIsMarkedUntilTheUnitsSetIsKnown) {
    live.ShowMonitor(Advance(false));
    const QString mark = Said(kEnglish, Msg::AdvanceFromEditorMark);
    EXPECT_EQ(advance->text(), QStringLiteral("Advance= 12 [°]") + mark);
    EXPECT_TRUE(advance->font().italic());
    EXPECT_EQ(advance->toolTip(), Said(kEnglish, Msg::AdvanceFromEditorHint));
    EXPECT_EQ(advance->accessibleDescription(), advance->toolTip());
    // Another language marks it in its own words with the same frame text.
    language = kGerman;
    live.ShowMonitor(Advance(false));
    EXPECT_EQ(advance->text(),
              QStringLiteral("Advance= 12 [°]") + Said(kGerman, Msg::AdvanceFromEditorMark));
    live.ShowMonitor(Advance(true));
    EXPECT_EQ(advance->text(), QStringLiteral("Advance= 12 [°]"));
    EXPECT_FALSE(advance->font().italic());
    EXPECT_TRUE(advance->toolTip().isEmpty());
}

TEST_F(LiveColumnTest, staleGreysTheLiveControlsReadablyAndUngreysThem) {
    SetColour(rpm, ToColour(StatusColour::Lime));
    live.ShowStale(true);
    EXPECT_TRUE(live.Stale());
    EXPECT_FALSE(rpm->isEnabled());
    EXPECT_FALSE(gauge->isEnabled());
    EXPECT_TRUE(version->isEnabled());
    // "Is running" in lime would still claim its state: greyed, and the grey text reads on it.
    const QPalette p = rpm->palette();
    const QColor background = p.color(QPalette::Disabled, rpm->backgroundRole());
    EXPECT_EQ(background.hslSaturation(), 0);
    EXPECT_GE(ContrastRatio(p.color(QPalette::Disabled, QPalette::WindowText), background),
              kReadableContrast);
    live.ShowStale(false);
    EXPECT_FALSE(live.Stale());
    EXPECT_TRUE(rpm->isEnabled());
    EXPECT_TRUE(gauge->isEnabled());
}

}  // namespace
}  // namespace fenrola
