// The scatter plot and histogram windows opened from the viewer's View menu, in three languages:
// their default channels (speed against the map's load, coloured by the error to target or, without
// a wideband controller, by the probe), the map's grid only where the plot's axes are the map's,
// the rows of the viewer's span followed through a zoom, another channel chosen, the point under
// the pointer, and the histogram's counts and bins.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <numeric>

#include "link/qt_text.h"
#include "scatter_fixture.h"
#include "viewer/histogram_window.h"
#include "viewer/log_viewer.h"
#include "viewer/ride_chart_view.h"
#include "viewer/scatter_window.h"

namespace fenrola {
namespace {

// 200 rows a second apart, speed and throttle walking their ranges, lambda about the targets.
std::string WidebandLog(std::string_view map = "TP14") {
    // Row i has speed 1000 + 45i, which rises from 1000 to 9955, and throttle i % 100, which runs
    // 0..99 twice. Lambda is empty when i % 10 == 0 and otherwise 0.85 + 0.02 × (i % 7), between
    // 0.85 and 0.97. Every row carries the same map.
    std::string text = RideLogHeader();
    for (int i = 0; i < 200; ++i)
        text += WidebandRow(i * 1000, std::to_string(1000 + 45 * i), std::to_string(i % 100),
                            i % 10 == 0 ? "" : std::to_string(0.85 + (i % 7) * 0.02), map);
    return text;
}

// The temporary directory holds the written logs for the test's lifetime. The viewer is owned here
// so that a test can replace it or reopen it.
class ScatterWindowTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    // Each call builds a new viewer in the given language and drops any earlier one. The set
    // source is installed before the log is opened. It hands out the 1,000–10,000 rpm axes and
    // three copies of the cell targets. processEvents lets the shown window handle its pending
    // events.
    void Open(int language, const std::string& log) {
        viewer_ = std::make_unique<LogViewer>(language);
        viewer_->SetSetSource([] {
            return LogViewSet{AxisImage(), {{CellTargets(), CellTargets(), CellTargets()}}};
        });
        ASSERT_TRUE(viewer_->Open(WriteFile(dir_, "ride.csv", log)));
        viewer_->show();
        QApplication::processEvents();
    }

    // These helpers trigger the View menu's action by object name, then find the window among the
    // viewer's descendants. A null result means no window was made.
    ScatterWindow* OpenScatter() {
        viewer_->findChild<QAction*>(QStringLiteral("ScatterPlot"))->trigger();
        return viewer_->findChild<ScatterWindow*>();
    }
    HistogramWindow* OpenHistogram() {
        viewer_->findChild<QAction*>(QStringLiteral("Histogram"))->trigger();
        return viewer_->findChild<HistogramWindow*>();
    }
    // This selects the entry whose item data, not text, equals `key`. An ASSERT in this helper
    // returns only from the helper, so the calling test goes on.
    static void Choose(QWidget* window, const char* box, const QString& key) {
        auto* combo = window->findChild<QComboBox*>(QString::fromLatin1(box));
        ASSERT_NE(combo, nullptr) << box;
        const int i = combo->findData(key);
        ASSERT_GE(i, 0) << key.toStdString();
        combo->setCurrentIndex(i);
    }
    // Rows of the span whose x and y both hold a value.
    std::uint64_t RowsWithBoth(const char* x, const char* y) const {
        const RideLogTable& t = viewer_->Table();
        const RowRange rows = viewer_->ShownRows();
        std::uint64_t n = 0;
        for (std::size_t r = rows.first; r < rows.end; ++r)
            n += !std::isnan(t.Number(r, t.Column(x))) && !std::isnan(t.Number(r, t.Column(y)));
        return n;
    }

    QTemporaryDir dir_;
    std::unique_ptr<LogViewer> viewer_;
};

// Each language opens its own viewer on the wideband log and checks the defaults. On TP map 14
// those are speed against throttle, coloured by the centred error to target. All 200 rows are
// binned, because an empty lambda only uncolours a row.
TEST_F(ScatterWindowTest, MenuOpensBothWindowsInEachLanguageWithTheirDefaults) {
    struct Case {
        int language;
        const char *scatter, *histogram, *scatter_title, *histogram_title, *error;
    };
    const Case cases[] = {
        {kCzech, "Bodový graf…", "Histogram…", "Bodový graf", "Histogram",
         "Odchylka od cíle [%] (+ chudá)"},
        {kEnglish, "Scatter plot…", "Histogram…", "Scatter plot", "Histogram",
         "Error to target [%] (+ lean)"},
        {kGerman, "Streudiagramm…", "Histogramm…", "Streudiagramm", "Histogramm",
         "Abweichung vom Ziel [%] (+ mager)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        Open(c.language, WidebandLog());
        EXPECT_EQ(viewer_->findChild<QAction*>(QStringLiteral("ScatterPlot"))->text(),
                  QString::fromUtf8(c.scatter));
        EXPECT_EQ(viewer_->findChild<QAction*>(QStringLiteral("Histogram"))->text(),
                  QString::fromUtf8(c.histogram));

        ScatterWindow* scatter = OpenScatter();
        ASSERT_NE(scatter, nullptr);
        EXPECT_TRUE(scatter->isVisible());
        EXPECT_TRUE(scatter->isWindow());
        EXPECT_EQ(scatter->windowTitle(), QString::fromUtf8(c.scatter_title));
        EXPECT_EQ(scatter->XColumn(), QStringLiteral("rpm"));
        EXPECT_EQ(scatter->YColumn(), QStringLiteral("tp_pct"));
        EXPECT_EQ(scatter->ColourKey(), ScatterWindow::kErrorKey);
        EXPECT_EQ(scatter->findChild<QComboBox*>(QStringLiteral("ScatterX"))->currentText(),
                  Said(c.language, Msg::ColumnRpm));
        EXPECT_EQ(scatter->findChild<QComboBox*>(QStringLiteral("ScatterColour"))->currentText(),
                  QString::fromUtf8(c.error));
        const ScatterInput& in = scatter->Plot()->Input();
        EXPECT_EQ(in.xCaption, Said(c.language, Msg::ColumnRpm));
        EXPECT_EQ(in.yCaption, Said(c.language, Msg::ColumnTp));
        EXPECT_EQ(in.colourCaption, QString::fromUtf8(c.error));
        EXPECT_TRUE(in.centred);
        EXPECT_EQ(scatter->Plot()->Bins().Binned(), 200u);
        // A second trigger shows the same window.
        EXPECT_EQ(OpenScatter(), scatter);

        HistogramWindow* histogram = OpenHistogram();
        ASSERT_NE(histogram, nullptr);
        EXPECT_TRUE(histogram->isVisible());
        EXPECT_EQ(histogram->windowTitle(), QString::fromUtf8(c.histogram_title));
        EXPECT_EQ(histogram->Channel(), QStringLiteral("rpm"));
        // The histogram starts on speed with 40 bins.
        EXPECT_EQ(histogram->findChild<QSpinBox*>(QStringLiteral("HistogramBins"))->value(), 40);
        EXPECT_EQ(histogram->Plot()->ValueCaption(), Said(c.language, Msg::ColumnRpm));
    }
}

// Changing the viewer's language relabels windows that are already open, including the combo
// texts, captions and histogram summary.
TEST_F(ScatterWindowTest, WindowsFollowTheViewersLanguage) {
    Open(kEnglish, WidebandLog());
    ScatterWindow* scatter = OpenScatter();
    HistogramWindow* histogram = OpenHistogram();
    viewer_->SetLanguage(kGerman);
    EXPECT_EQ(scatter->windowTitle(), QStringLiteral("Streudiagramm"));
    EXPECT_EQ(scatter->findChild<QComboBox*>(QStringLiteral("ScatterY"))->currentText(),
              Said(kGerman, Msg::ColumnTp));
    EXPECT_EQ(scatter->Plot()->Input().xCaption, Said(kGerman, Msg::ColumnRpm));
    EXPECT_EQ(histogram->windowTitle(), QStringLiteral("Histogramm"));
    EXPECT_EQ(histogram->Plot()->ValueCaption(), Said(kGerman, Msg::ColumnRpm));
    EXPECT_TRUE(histogram->SummaryText().startsWith(QStringLiteral("200 Zeilen")))
        << histogram->SummaryText().toStdString();
}

// The small log has no wideband reading, so the error entry is absent from the colour box. The
// probe's millivolts colour instead, on a scale that is not centred.
TEST_F(ScatterWindowTest, WithoutWidebandReadingsTheProbeColours) {
    Open(kEnglish, SmallLog());
    ScatterWindow* scatter = OpenScatter();
    EXPECT_EQ(scatter->ColourKey(), QStringLiteral("lambda_mV"));
    auto* colour = scatter->findChild<QComboBox*>(QStringLiteral("ScatterColour"));
    EXPECT_EQ(colour->findData(ScatterWindow::kErrorKey), -1);
    EXPECT_FALSE(scatter->Plot()->Input().centred);
    // The small log starts on the IAP map: speed against pressure.
    EXPECT_EQ(scatter->Map(), FuelMap::Iap);
    EXPECT_EQ(scatter->YColumn(), QStringLiteral("iap_pct"));
}

// The followed log's only row has an empty lambda, so the error isn't offered yet. qWaitFor polls
// for up to 3 seconds until that row is read.
TEST_F(ScatterWindowTest, FollowedLogOffersTheErrorOnceItsFirstWidebandReadingCame) {
    viewer_ = std::make_unique<LogViewer>(kEnglish);
    const QString path =
        WriteFile(dir_, "live.csv", RideLogHeader() + WidebandRow(0, "3000", "40", ""));
    viewer_->Follow(path);
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewer_->Table().RowCount() == 1; }, 3000));
    ScatterWindow* scatter = OpenScatter();
    auto* colour = scatter->findChild<QComboBox*>(QStringLiteral("ScatterColour"));
    EXPECT_EQ(colour->findData(ScatterWindow::kErrorKey), -1);
    EXPECT_EQ(scatter->ColourKey(), QStringLiteral("lambda_mV"));

    // A second row without lambda reaches the plot, as end = 2 shows, but still brings no error
    // entry.
    AppendFile(path, WidebandRow(330, "3100", "41", ""));
    viewer_->Refresh();
    QApplication::processEvents();
    ASSERT_EQ(scatter->Plot()->Input().end, 2u);
    EXPECT_EQ(colour->findData(ScatterWindow::kErrorKey), -1);

    // The first real reading adds the error entry. It does not switch the current colour.
    AppendFile(path, WidebandRow(660, "3200", "42", "0.95"));
    viewer_->Refresh();
    QApplication::processEvents();
    ASSERT_EQ(scatter->Plot()->Input().end, 3u);
    EXPECT_GE(colour->findData(ScatterWindow::kErrorKey), 0);
    EXPECT_EQ(scatter->ColourKey(), QStringLiteral("lambda_mV")) << "the choice stays";
    Choose(scatter, "ScatterColour", ScatterWindow::kErrorKey);
    EXPECT_TRUE(scatter->Plot()->Input().centred);
}

// The weak pointer expires only once the viewer and both windows have let go of the table. Closing
// hides the windows rather than deleting them, so the same pointers come back below.
TEST_F(ScatterWindowTest, ClosingTheViewerClosesBothAndLetsTheTableGo) {
    Open(kEnglish, WidebandLog());
    ScatterWindow* scatter = OpenScatter();
    HistogramWindow* histogram = OpenHistogram();
    const std::weak_ptr<const RideLogTable> table = viewer_->SharedTable();
    viewer_->close();
    QApplication::processEvents();
    EXPECT_TRUE(table.expired());
    EXPECT_FALSE(scatter->isVisible());
    EXPECT_FALSE(histogram->isVisible());

    // Opened again on another log, they show that one.
    ASSERT_TRUE(viewer_->Open(WriteFile(dir_, "small.csv", SmallLog())));
    viewer_->show();
    QApplication::processEvents();
    EXPECT_EQ(OpenScatter(), scatter);
    EXPECT_TRUE(scatter->isVisible());
    // The small log's 4 rows are binned and counted, not the wideband log's 200.
    EXPECT_EQ(scatter->Plot()->Bins().Binned(), 4u);
    EXPECT_EQ(OpenHistogram(), histogram);
    EXPECT_EQ(histogram->Plot()->Counts().rows, 4u);
}

// A grid appears only when x is speed and y is the chosen map's load column: throttle on the TP
// maps, pressure on the IAP map. Each case resets x to speed, then picks the map, which sets y to
// that map's load column. Optional overrides follow, and the final Choose puts y back to throttle
// for the next case.
TEST_F(ScatterWindowTest, MapGridOnlyOverTheMapsOwnAxes) {
    Open(kEnglish, WidebandLog());
    ScatterWindow* scatter = OpenScatter();
    // These match AxisImage, whose raw axis values 10..100 stand for 1,000..10,000 rpm.
    const std::vector<double> speeds{1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000};
    const std::vector<double> throttle(kThrottleRows.begin(), kThrottleRows.end());
    const std::vector<double> pressure(kPressureRows.begin(), kPressureRows.end());
    struct Case {
        const char* what;
        FuelMap map;
        const char *x, *y;  // chosen after the map; null keeps what the map chose
        const char* y_after_map;
        std::vector<double> grid_x, grid_y;
    };
    const Case cases[] = {
        {"speed against throttle on TP map 14", FuelMap::Tp14, nullptr, nullptr, "tp_pct", speeds,
         throttle},
        {"the IAP map takes pressure", FuelMap::Iap, nullptr, nullptr, "iap_pct", speeds, pressure},
        {"back to TP map 23", FuelMap::Tp23, nullptr, nullptr, "tp_pct", speeds, throttle},
        {"throttle on the IAP map is not its axis",
         FuelMap::Iap,
         nullptr,
         "tp_pct",
         "iap_pct",
         {},
         {}},
        {"another x", FuelMap::Tp14, "coolant_C", "tp_pct", "tp_pct", {}, {}},
        {"x and y swapped", FuelMap::Tp14, "tp_pct", "rpm", "tp_pct", {}, {}},
    };
    auto* map_box = scatter->findChild<QComboBox*>(QStringLiteral("ScatterMap"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Choose(scatter, "ScatterX", QStringLiteral("rpm"));
        // The map combo's item data is the FuelMap's integer value.
        map_box->setCurrentIndex(map_box->findData(static_cast<int>(c.map)));
        EXPECT_EQ(scatter->Map(), c.map);
        EXPECT_EQ(scatter->YColumn(), QString::fromLatin1(c.y_after_map));
        if (c.x) Choose(scatter, "ScatterX", QString::fromLatin1(c.x));
        if (c.y) Choose(scatter, "ScatterY", QString::fromLatin1(c.y));
        EXPECT_EQ(scatter->Plot()->Input().gridX, c.grid_x);
        EXPECT_EQ(scatter->Plot()->Input().gridY, c.grid_y);
        Choose(scatter, "ScatterY", QStringLiteral("tp_pct"));
    }
}

TEST_F(ScatterWindowTest, FollowsTheViewersZoomAndAnotherChannel) {
    Open(kEnglish, WidebandLog());
    ScatterWindow* scatter = OpenScatter();
    HistogramWindow* histogram = OpenHistogram();
    const ScatterPlot* plot = scatter->Plot();
    EXPECT_EQ(plot->Bins().Binned(), 200u);
    // Speed rises by 45 a row, so the x range runs from row 0's 1000 to row 199's 9955.
    EXPECT_DOUBLE_EQ(plot->Input().xRange.min, 1000);
    EXPECT_DOUBLE_EQ(plot->Input().xRange.max, 1000 + 45 * 199);

    // Seconds 50 to 100 of the ride.
    viewer_->ChartView()->ZoomTime(0.25, 75);
    QApplication::processEvents();
    const RowRange shown = viewer_->ShownRows();
    ASSERT_GT(shown.first, 0u);
    ASSERT_LT(shown.end, 200u);
    EXPECT_EQ(plot->Input().first, shown.first);
    EXPECT_EQ(plot->Input().end, shown.end);
    EXPECT_EQ(plot->Bins().Binned(), RowsWithBoth("rpm", "tp_pct"));
    EXPECT_DOUBLE_EQ(plot->Input().xRange.min, 1000 + 45.0 * shown.first);
    EXPECT_DOUBLE_EQ(plot->Input().xRange.max, 1000 + 45.0 * (shown.end - 1));
    EXPECT_EQ(histogram->Plot()->Counts().rows, shown.end - shown.first);

    // The colour of the probe instead, and the speed as y against the lambda as x.
    Choose(scatter, "ScatterColour", QStringLiteral("lambda_mV"));
    EXPECT_FALSE(plot->Input().centred);
    EXPECT_EQ(plot->Input().colourCaption, Said(kEnglish, Msg::ColumnLambda));
    // Every fixture row's probe reading is 450, so the colour scale starts there.
    EXPECT_DOUBLE_EQ(plot->ColourLow(), 450);
    // With lambda as x, the rows whose lambda is empty (every tenth) drop out of the bins. The y
    // range begins at the first shown row's speed.
    Choose(scatter, "ScatterX", QStringLiteral("lambda_wb"));
    Choose(scatter, "ScatterY", QStringLiteral("rpm"));
    EXPECT_EQ(plot->Input().xCaption, Said(kEnglish, Msg::ColumnLambdaWb));
    EXPECT_EQ(plot->Bins().Binned(), RowsWithBoth("lambda_wb", "rpm"));
    EXPECT_LT(plot->Bins().Binned(), shown.end - shown.first) << "rows without lambda left out";
    EXPECT_DOUBLE_EQ(plot->Input().yRange.min, 1000 + 45.0 * shown.first);

    // The whole ride again.
    viewer_->WholeRide();
    QApplication::processEvents();
    EXPECT_EQ(plot->Input().first, 0u);
    EXPECT_EQ(plot->Input().end, 200u);
}

TEST_F(ScatterWindowTest, LineUnderThePlotNamesThePointUnderThePointer) {
    // Three rows at one place, each 10 % leaner than its cell's target.
    const std::string lean = std::to_string(CellTarget(6, 2) * 1.1);
    Open(kEnglish, RideLogHeader() + WidebandRow(0, "3000", "40", lean) +
                       WidebandRow(1000, "3000", "40", lean) +
                       WidebandRow(2000, "3000", "40", lean));
    ScatterWindow* scatter = OpenScatter();
    ScatterPlot* plot = scatter->Plot();
    // A range of one value is widened by one each way, so the rows lie in the middle.
    const QPoint middle = plot->PlotRect().center();
    QMouseEvent move(QEvent::MouseMove, QPointF(middle), plot->mapToGlobal(QPointF(middle)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(plot, &move);
    EXPECT_EQ(scatter->PointText(), QStringLiteral("x 3000, y 40.0: 3 samples, mean +10.0"));

    // Two pixels inside the top-left corner lies a bin with no rows, so the line says that nothing
    // is under the pointer.
    const QPoint corner = plot->PlotRect().topLeft() + QPoint(2, 2);
    QMouseEvent away(QEvent::MouseMove, QPointF(corner), plot->mapToGlobal(QPointF(corner)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(plot, &away);
    EXPECT_EQ(scatter->PointText(), QStringLiteral("No sample under the pointer."));
}

TEST_F(ScatterWindowTest, HistogramCountsTheChosenChannelInTheChosenBins) {
    Open(kEnglish, WidebandLog());
    HistogramWindow* histogram = OpenHistogram();
    const Histogram& counts = histogram->Plot()->Counts();
    // Forty speed bins together hold all 200 rows.
    ASSERT_EQ(counts.counts.size(), 40u);
    EXPECT_EQ(std::accumulate(counts.counts.begin(), counts.counts.end(), std::uint64_t{0}), 200u);

    Choose(histogram, "HistogramChannel", QStringLiteral("tp_pct"));
    histogram->findChild<QSpinBox*>(QStringLiteral("HistogramBins"))->setValue(4);
    // Throttle 0..99 twice over: 25 values a bin, the last taking 99.
    EXPECT_EQ(counts.counts, (std::vector<std::uint64_t>{50, 50, 50, 50}));
    EXPECT_EQ(histogram->Plot()->ValueCaption(), Said(kEnglish, Msg::ColumnTp));
    // Each throttle value 0..99 appears twice, so the mean is 99 / 2 = 49.50.
    EXPECT_EQ(histogram->SummaryText(), QStringLiteral("200 rows, mean 49.50, range 0 to 99"));

    // The wideband lambda is empty on every tenth row.
    Choose(histogram, "HistogramChannel", QStringLiteral("lambda_wb"));
    // `counts` was taken before the channel changed and still shows the new channel, so the plot
    // updates one Histogram in place. The 20 rows with empty lambda leave 180.
    EXPECT_EQ(counts.rows, 180u);
}

}  // namespace
}  // namespace fenrola
