// The ride log viewer on the offscreen platform: a small log's lines match its table point for
// point (an empty field left out), channels drawn and hidden through the list with one value axis
// per unit, the lambda band only beside the lambda line, a damaged log shown up to its bad line
// with the line named in the window's language, unreadable files refused, a followed log growing
// with appended rows and waiting for a row's rest, zoom, pan and the whole ride, and the cursor
// listing the nearest row's values, each column under its own caption. A log longer than the plot
// is wide is drawn with a few points per pixel column of the span shown, drawn anew on zoom and
// resize, the rows beside a pause kept exact. Logs are read off the window's thread with a
// progress bar, a read given up when another log is opened or the window closes, and closing lets
// the table go.
#include "viewer/log_viewer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QProgressBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>

#include "ride_log_fixture.h"
#include "session/ride_log_cache.h"
#include "session/ride_log_reader.h"
#include "viewer/ride_chart_view.h"

namespace fenrola {
namespace {

using namespace std::chrono_literals;

// A row a second, far more than the plot is wide, with readings that jump about so that every
// pixel column has a lowest and a highest of its own, and a pause in the middle.
constexpr int kLongRows = 6000;
constexpr int kLongPause = 3000;
std::string LongLog() {
    std::string text = RideLogHeader();
    for (int i = 0; i < kLongRows; ++i) {
        if (i == kLongPause) {
            text += RideLogGapRow(std::int64_t{i} * 1000, {});
            continue;
        }
        text += LogRow(i * 1000, std::to_string(1000 + (i * 7919) % 8000), std::to_string(i % 100),
                       std::to_string(400 + (i * 31) % 300));
    }
    return text;
}

class LogViewerTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    QListWidgetItem* ChannelItem(const QString& column) {
        auto* list = viewer_.findChild<QListWidget*>(QStringLiteral("Channels"));
        for (int i = 0; list && i < list->count(); ++i) {
            if (list->item(i)->data(Qt::UserRole).toString() == column) return list->item(i);
        }
        return nullptr;
    }

    double Value(std::size_t row, const char* column) const {
        return viewer_.Table().Number(row, viewer_.Table().Column(column));
    }

    QTemporaryDir dir_;
    LogViewer viewer_{kEnglish};
};

TEST_F(LogViewerTest, OpenedLogDrawsTheDefaultChannelsPointForPoint) {
    ASSERT_TRUE(viewer_.Open(WriteFile(dir_, "ride.csv", SmallLog())));
    EXPECT_EQ(viewer_.Table().RowCount(), 4u);
    EXPECT_TRUE(viewer_.Problem().isEmpty());
    EXPECT_EQ(viewer_.ShownChannels(), QStringList({QStringLiteral("rpm"), QStringLiteral("tp_pct"),
                                                    QStringLiteral("lambda_mV")}));
    for (const char* column : {"rpm", "tp_pct", "lambda_mV"}) {
        QLineSeries* series = viewer_.Series(QString::fromLatin1(column));
        ASSERT_NE(series, nullptr) << column;
        const QList<QPointF> points = series->points();
        std::size_t p = 0;
        for (std::size_t row = 0; row < viewer_.Table().RowCount(); ++row) {
            if (std::isnan(Value(row, column))) continue;
            ASSERT_LT(p, static_cast<std::size_t>(points.size())) << column;
            EXPECT_DOUBLE_EQ(points[static_cast<qsizetype>(p)].x(), Value(row, "time_ms") / 1000);
            EXPECT_DOUBLE_EQ(points[static_cast<qsizetype>(p)].y(), Value(row, column));
            ++p;
        }
        EXPECT_EQ(p, static_cast<std::size_t>(points.size())) << column;
    }
    EXPECT_EQ(viewer_.Series(QStringLiteral("lambda_mV"))->count(), 3);  // one field empty
    EXPECT_EQ(viewer_.Series(QStringLiteral("coolant_C")), nullptr);
    EXPECT_DOUBLE_EQ(viewer_.TimeAxis()->min(), 0);
    EXPECT_DOUBLE_EQ(viewer_.TimeAxis()->max(), 3);
    EXPECT_EQ(viewer_.statusBar()->currentMessage(), QStringLiteral("ride.csv: 4 rows"));
    EXPECT_EQ(viewer_.windowTitle(), QStringLiteral("Ride log – ride.csv"));
}

TEST_F(LogViewerTest, ChannelsToggleThroughTheListWithOneAxisPerUnit) {
    ASSERT_TRUE(viewer_.Open(WriteFile(dir_, "ride.csv", SmallLog())));
    QListWidgetItem* coolant = ChannelItem(QStringLiteral("coolant_C"));
    ASSERT_NE(coolant, nullptr);
    EXPECT_EQ(coolant->text(), QStringLiteral("Coolant temperature (°C)"));
    coolant->setCheckState(Qt::Checked);
    ASSERT_NE(viewer_.Series(QStringLiteral("coolant_C")), nullptr);
    EXPECT_EQ(viewer_.Series(QStringLiteral("coolant_C"))->count(), 4);
    EXPECT_EQ(viewer_.Series(QStringLiteral("coolant_C"))->name(), coolant->text());

    ChannelItem(QStringLiteral("iap_pct"))->setCheckState(Qt::Checked);
    ChannelItem(QStringLiteral("rpm"))->setCheckState(Qt::Unchecked);
    EXPECT_EQ(viewer_.Series(QStringLiteral("rpm")), nullptr);
    EXPECT_EQ(viewer_.ShownChannels(),
              QStringList({QStringLiteral("tp_pct"), QStringLiteral("iap_pct"),
                           QStringLiteral("lambda_mV"), QStringLiteral("coolant_C")}));
    // Throttle and intake pressure are both percentages: one axis; the others each their own.
    QValueAxis* percent = viewer_.ValueAxis(QStringLiteral("tp_pct"));
    ASSERT_NE(percent, nullptr);
    EXPECT_EQ(viewer_.ValueAxis(QStringLiteral("iap_pct")), percent);
    EXPECT_EQ(percent->titleText(), QStringLiteral("%"));
    EXPECT_NE(viewer_.ValueAxis(QStringLiteral("coolant_C")), percent);
    EXPECT_NE(viewer_.ValueAxis(QStringLiteral("lambda_mV")), percent);
    EXPECT_EQ(viewer_.ValueAxis(QStringLiteral("coolant_C"))->titleText(), QStringLiteral("°C"));
    // Every drawn value lies within its axis.
    for (const QString& column : viewer_.ShownChannels()) {
        const QValueAxis* axis = viewer_.ValueAxis(column);
        for (const QPointF& point : viewer_.Series(column)->points()) {
            EXPECT_GE(point.y(), axis->min()) << column.toStdString();
            EXPECT_LE(point.y(), axis->max()) << column.toStdString();
        }
    }
    viewer_.ShowChannel(QStringLiteral("coolant_C"), false);
    EXPECT_EQ(coolant->checkState(), Qt::Unchecked);
    EXPECT_EQ(viewer_.Series(QStringLiteral("coolant_C")), nullptr);
}

TEST_F(LogViewerTest, LambdaBandOnlyBesideTheLambdaLine) {
    ASSERT_TRUE(viewer_.Open(WriteFile(dir_, "ride.csv", SmallLog())));
    EXPECT_EQ(viewer_.LambdaBand(), nullptr);  // no band given yet
    viewer_.SetLambdaBand(380, 700);
    QAreaSeries* band = viewer_.LambdaBand();
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band->name(), QStringLiteral("Lambda target band"));
    EXPECT_EQ(band->upperSeries()->points(), QList<QPointF>({{0, 700}, {3, 700}}));
    EXPECT_EQ(band->lowerSeries()->points(), QList<QPointF>({{0, 380}, {3, 380}}));
    // The lambda readings stay within 450..610; the axis reaches out to the band.
    const QValueAxis* millivolts = viewer_.ValueAxis(QStringLiteral("lambda_mV"));
    EXPECT_LE(millivolts->min(), 380);
    EXPECT_GE(millivolts->max(), 700);

    viewer_.ShowChannel(QStringLiteral("lambda_mV"), false);
    EXPECT_EQ(viewer_.LambdaBand(), nullptr);
    viewer_.ShowChannel(QStringLiteral("lambda_mV"), true);
    ASSERT_NE(viewer_.LambdaBand(), nullptr);
    EXPECT_EQ(viewer_.LambdaBand()->upperSeries()->points().value(0).y(), 700);
    viewer_.SetLambdaBand(500, 400);  // no band
    EXPECT_EQ(viewer_.LambdaBand(), nullptr);
}

TEST_F(LogViewerTest, PausesOfTheConnectionAreShadedFromTheRowBeforeToTheRowAfter) {
    const std::string text = RideLogHeader() + LogRow(0, "1200", "0", "450") +
                             LogRow(1000, "3400", "12", "520") + RideLogGapRow(2000, {}) +
                             LogRow(5000, "5600", "40", "500") + RideLogGapRow(6000, {});
    ASSERT_TRUE(viewer_.Open(WriteFile(dir_, "ride.csv", text)));
    EXPECT_TRUE(viewer_.Table().Complete()) << viewer_.Table().problem;
    EXPECT_EQ(viewer_.Series(QStringLiteral("rpm"))->count(), 3) << "a pause has no values";
    ASSERT_EQ(viewer_.Pauses().size(), 2u);
    const auto span = [](const QAreaSeries* pause) {
        const QList<QPointF> points = pause->lowerSeries()->points();
        return std::pair(points.value(0).x(), points.value(1).x());
    };
    EXPECT_EQ(span(viewer_.Pauses()[0]), std::pair(1.0, 5.0));
    EXPECT_EQ(span(viewer_.Pauses()[1]), std::pair(5.0, 6.0));  // the log ends in it
    // Channels shown anew keep them.
    viewer_.ShowChannel(QStringLiteral("rpm"), false);
    EXPECT_EQ(viewer_.Pauses().size(), 2u);
}

TEST_F(LogViewerTest, DamagedLogShowsItsGoodRowsAndNamesTheBadLine) {
    const std::string text =
        RideLogHeader() + LogRow(0, "1200", "0", "450") + LogRow(1000, "3400", "12", "520") +
        LogRow(2000, "5600", "40", "500", "TP14", "3,5", "XYZ") + LogRow(3000, "4100", "25", "610");
    ASSERT_TRUE(viewer_.Open(WriteFile(dir_, "ride.csv", text)));
    EXPECT_EQ(viewer_.Table().RowCount(), 2u);
    EXPECT_EQ(viewer_.Series(QStringLiteral("rpm"))->count(), 2);
    EXPECT_EQ(viewer_.Problem(), QStringLiteral("Line 4: the frame is not hex"));
    EXPECT_EQ(viewer_.statusBar()->currentMessage(), viewer_.Problem());
    viewer_.SetLanguage(kGerman);
    EXPECT_EQ(viewer_.Problem(), QStringLiteral("Zeile 4: der Rahmen ist nicht hexadezimal"));
    EXPECT_EQ(viewer_.statusBar()->currentMessage(), viewer_.Problem());
    viewer_.SetLanguage(kCzech);
    EXPECT_EQ(viewer_.Problem(), QStringLiteral("Řádek 4: rámec není šestnáctkově"));
}

TEST_F(LogViewerTest, UnreadableFilesAreRefusedWithTheReason) {
    const struct {
        const char* what;
        QString path;
        QString problem;
    } cases[] = {
        {"missing", dir_.filePath(QStringLiteral("none.csv")),
         QStringLiteral("The log cannot be read: ") + dir_.filePath(QStringLiteral("none.csv"))},
        {"a folder", dir_.path(), QStringLiteral("The log cannot be read: ") + dir_.path()},
        {"not a log", WriteFile(dir_, "other.csv", "time,rpm\n0,1200\n"),
         QStringLiteral("Line 1: not a ride log (the first line does not name its columns)")},
        {"no column names", WriteFile(dir_, "cut.csv", "# fenrola04 ride log v1\n"),
         QStringLiteral("Line 2: the column names are missing")},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(viewer_.Open(WriteFile(dir_, "ride.csv", SmallLog())));
        EXPECT_FALSE(viewer_.Open(c.path)) << c.what;
        EXPECT_EQ(viewer_.Problem(), c.problem) << c.what;
        EXPECT_EQ(viewer_.statusBar()->currentMessage(), c.problem) << c.what;
        EXPECT_TRUE(viewer_.Table().Empty()) << c.what;
        EXPECT_EQ(viewer_.Series(QStringLiteral("rpm")), nullptr) << c.what;  // no columns
    }
}

TEST_F(LogViewerTest, FollowedLogGrowsAndWaitsForARowsRest) {
    const QString path = WriteFile(
        dir_, "live.csv",
        RideLogHeader() + LogRow(0, "1200", "0", "450") + LogRow(330, "1300", "2", "460"));
    viewer_.Follow(path);
    EXPECT_TRUE(viewer_.Following());
    // The follower reads on a thread of its own.
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewer_.Table().RowCount() == 2; }, 3000));
    ASSERT_NE(viewer_.Series(QStringLiteral("rpm")), nullptr);
    EXPECT_EQ(viewer_.Series(QStringLiteral("rpm"))->count(), 2);
    EXPECT_EQ(viewer_.statusBar()->currentMessage(), QStringLiteral("Live live.csv: 2 rows"));

    const std::string cut = LogRow(990, "2500", "9", "");
    AppendFile(path, LogRow(660, "1800", "5", "480") + cut.substr(0, 12));
    viewer_.Refresh();
    EXPECT_EQ(viewer_.Series(QStringLiteral("rpm"))->count(), 3);
    EXPECT_TRUE(viewer_.Problem().isEmpty()) << viewer_.Problem().toStdString();
    EXPECT_DOUBLE_EQ(viewer_.TimeAxis()->max(), 0.66);

    AppendFile(path, cut.substr(12));
    viewer_.Refresh();
    EXPECT_EQ(viewer_.Series(QStringLiteral("rpm"))->count(), 4);
    EXPECT_EQ(viewer_.Series(QStringLiteral("rpm"))->at(3), QPointF(0.99, 2500));
    EXPECT_EQ(viewer_.Series(QStringLiteral("lambda_mV"))->count(), 3);
    EXPECT_DOUBLE_EQ(viewer_.TimeAxis()->max(), 0.99);  // the whole ride grows with the log
    EXPECT_GE(viewer_.ValueAxis(QStringLiteral("rpm"))->max(), 2500);

    // Zoomed in, the view stays where the technician put it while rows come.
    viewer_.TimeAxis()->setRange(0.1, 0.5);
    AppendFile(path, LogRow(1320, "2600", "9", "500"));
    viewer_.Refresh();
    EXPECT_EQ(viewer_.Series(QStringLiteral("rpm"))->count(), 5);
    EXPECT_DOUBLE_EQ(viewer_.TimeAxis()->max(), 0.5);

    // A bad line ends the following and is named.
    AppendFile(path, LogRow(1650, "x", "9", "500"));
    viewer_.Refresh();
    EXPECT_FALSE(viewer_.Following());
    EXPECT_EQ(viewer_.Problem(), QStringLiteral("Line 7: rpm is not a number"));
    EXPECT_EQ(viewer_.Series(QStringLiteral("rpm"))->count(), 5);
}

TEST_F(LogViewerTest, FollowTheTimerReadsNewRows) {
    const QString path =
        WriteFile(dir_, "live.csv", RideLogHeader() + LogRow(0, "1200", "0", "450"));
    viewer_.Follow(path);
    AppendFile(path, LogRow(330, "1300", "2", "460"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return viewer_.Table().RowCount() == 2; }, 3000));
    EXPECT_EQ(viewer_.Series(QStringLiteral("rpm"))->count(), 2);
    // Opening another log ends the following.
    ASSERT_TRUE(viewer_.Open(WriteFile(dir_, "ride.csv", SmallLog())));
    EXPECT_FALSE(viewer_.Following());
}

TEST_F(LogViewerTest, ZoomPanAndTheWholeRide) {
    ASSERT_TRUE(viewer_.Open(WriteFile(dir_, "ride.csv", SmallLog())));
    viewer_.show();
    RideChartView* view = viewer_.ChartView();
    view->ZoomTime(0.5, 1.0);
    EXPECT_DOUBLE_EQ(viewer_.TimeAxis()->min(), 0.5);
    EXPECT_DOUBLE_EQ(viewer_.TimeAxis()->max(), 2.0);
    QTest::keyClick(view, Qt::Key_Right);
    EXPECT_DOUBLE_EQ(viewer_.TimeAxis()->min(), 0.65);
    EXPECT_DOUBLE_EQ(viewer_.TimeAxis()->max(), 2.15);
    // Panning stops at the ride's end and zooming out at the whole ride.
    for (int i = 0; i < 20; ++i) QTest::keyClick(view, Qt::Key_Right);
    EXPECT_DOUBLE_EQ(viewer_.TimeAxis()->max(), 3.0);
    EXPECT_DOUBLE_EQ(viewer_.TimeAxis()->min(), 1.5);
    view->ZoomTime(10, 2.0);
    EXPECT_DOUBLE_EQ(viewer_.TimeAxis()->min(), 0);
    EXPECT_DOUBLE_EQ(viewer_.TimeAxis()->max(), 3.0);
    view->ZoomTime(0.25, 1.0);
    EXPECT_DOUBLE_EQ(viewer_.TimeAxis()->min(), 0.75);
    EXPECT_DOUBLE_EQ(viewer_.TimeAxis()->max(), 1.5);
    // Another channel keeps the zoom.
    viewer_.ShowChannel(QStringLiteral("coolant_C"), true);
    EXPECT_DOUBLE_EQ(viewer_.TimeAxis()->min(), 0.75);
    EXPECT_DOUBLE_EQ(viewer_.TimeAxis()->max(), 1.5);
    viewer_.findChild<QAction*>(QStringLiteral("WholeRide"))->trigger();
    EXPECT_DOUBLE_EQ(viewer_.TimeAxis()->min(), 0);
    EXPECT_DOUBLE_EQ(viewer_.TimeAxis()->max(), 3.0);
}

TEST_F(LogViewerTest, CursorListsTheNearestRowsValues) {
    ASSERT_TRUE(viewer_.Open(WriteFile(dir_, "ride.csv", SmallLog())));
    EXPECT_EQ(viewer_.CursorRow(), std::nullopt);
    EXPECT_EQ(viewer_.CursorValue(QStringLiteral("rpm")), QString());
    viewer_.SetCursorTime(0.4);
    EXPECT_EQ(viewer_.CursorRow(), std::optional<std::size_t>(0));
    EXPECT_EQ(viewer_.CursorValue(QStringLiteral("map")), QStringLiteral("IAP"));
    EXPECT_EQ(viewer_.CursorValue(QStringLiteral("map_row")), QStringLiteral("2"));
    EXPECT_EQ(viewer_.CursorValue(QStringLiteral("map_col")), QStringLiteral("3"));
    viewer_.SetCursorTime(1.7);
    EXPECT_EQ(viewer_.CursorRow(), std::optional<std::size_t>(2));
    const struct {
        const char* column;
        const char* text;
    } cases[] = {
        {"time_ms", "2000"},    {"wall_time", "2026-12-13T06:00:00.000+01:00"},
        {"rpm", "5600"},        {"lambda_mV", "—"},  // an empty field
        {"ap_kPa", "98.5"},     {"supply_V", "13.8"},
        {"corr_at_pct", "1.5"}, {"map", "TP14"},
        {"map_row", "3"},       {"map_col", "5"},
        {"tuning", "0"},        {"frame", "0A0B"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(viewer_.CursorValue(QString::fromLatin1(c.column)), QString::fromUtf8(c.text))
            << c.column;
    }
    // The line stands at the row's time, not the mouse's.
    const QLineSeries* cursor = viewer_.Chart()->findChild<QLineSeries*>(QStringLiteral("Cursor"));
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->points(), QList<QPointF>({{2, 0}, {2, 1}}));
    // A channel shown later keeps the cursor.
    viewer_.ShowChannel(QStringLiteral("coolant_C"), true);
    EXPECT_EQ(viewer_.CursorRow(), std::optional<std::size_t>(2));
    EXPECT_EQ(viewer_.CursorValue(QStringLiteral("rpm")), QStringLiteral("5600"));
}

TEST_F(LogViewerTest, CursorFollowsTheMouseOverThePlot) {
    ASSERT_TRUE(viewer_.Open(WriteFile(dir_, "ride.csv", SmallLog())));
    viewer_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer_));
    QApplication::processEvents();
    RideChartView* view = viewer_.ChartView();
    const QRectF plot = viewer_.Chart()->plotArea();
    ASSERT_GT(plot.width(), 100);
    // 0.9 s of the 3 s ride: nearest to the row at 1 s.
    const QPointF at(plot.left() + plot.width() * 0.3, plot.center().y());
    QTest::mouseMove(view->viewport(), view->mapFromScene(viewer_.Chart()->mapToScene(at)));
    EXPECT_EQ(viewer_.CursorRow(), std::optional<std::size_t>(1));
    EXPECT_EQ(viewer_.CursorValue(QStringLiteral("rpm")), QStringLiteral("3400"));
}

// Each column under its own caption: the channel list, the line's name, the axis of its unit and
// the cursor panel all name the column they show, never a neighbour's. Columns that are no reading
// are listed at the cursor only.
TEST_F(LogViewerTest, EveryColumnIsCaptionedAsItselfWithTheAxisOfItsUnit) {
    ASSERT_TRUE(viewer_.Open(WriteFile(dir_, "ride.csv", SmallLog())));
    const struct {
        const char* column;
        const char* caption;
        const char* axis;  // empty: not a channel
    } cases[] = {
        {"time_ms", "Time (ms)", ""},
        {"wall_time", "Date and time", ""},
        {"rpm", "Engine speed (rpm)", "rpm"},
        {"tp_pct", "Throttle (%)", "%"},
        {"iap_pct", "Intake pressure IAP (%)", "%"},
        {"lambda_mV", "Lambda probe (mV)", "mV"},
        {"coolant_C", "Coolant temperature (°C)", "°C"},
        {"air_C", "Air temperature (°C)", "°C"},
        {"ap_kPa", "Atmospheric pressure (kPa)", "kPa"},
        {"supply_V", "Supply voltage (V)", "V"},
        {"advance_deg", "Ignition advance (°)", "°"},
        {"inj14_us", "Injection 1+4 (µs)", "µs"},
        {"inj23_us", "Injection 2+3 (µs)", "µs"},
        {"duty_pct", "Injector duty (%)", "%"},
        {"corr_tw_pct", "Engine temperature correction (%)", "%"},
        {"corr_at_pct", "Air temperature correction (%)", "%"},
        {"corr_ap_pct", "Atmospheric pressure correction (%)", "%"},
        {"corr_start_pct", "Start correction (%)", "%"},
        {"corr_u_us", "Voltage correction (µs)", "µs"},
        {"map", "Map", ""},
        {"map_row", "Map row", ""},
        {"map_col", "Map column", ""},
        {"tuning", "Automatic tuning", ""},
        {"frame", "Frame (hex)", ""},
        {"lambda_wb", "Wideband lambda (λ)", "λ"},
        {"afr_wb", "Air-fuel ratio (AFR)", "AFR"},
    };
    const auto* panel = viewer_.findChild<QTableWidget*>(QStringLiteral("CursorValues"));
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->rowCount(), static_cast<int>(std::size(cases)));
    for (int row = 0; row < panel->rowCount(); ++row) {
        const auto& c = cases[row];
        const QString column = QString::fromLatin1(c.column);
        ASSERT_EQ(viewer_.Table().columns[static_cast<std::size_t>(row)], c.column);
        EXPECT_EQ(panel->item(row, 0)->text().toStdString(), c.caption) << c.column;
        QListWidgetItem* item = ChannelItem(column);
        if (*c.axis == 0) {
            EXPECT_EQ(item, nullptr) << c.column << " is no channel";
            continue;
        }
        ASSERT_NE(item, nullptr) << c.column;
        EXPECT_EQ(item->text().toStdString(), c.caption) << c.column;
        viewer_.ShowChannel(column, true);
        ASSERT_NE(viewer_.Series(column), nullptr) << c.column;
        EXPECT_EQ(viewer_.Series(column)->name().toStdString(), c.caption) << c.column;
        EXPECT_EQ(viewer_.ValueAxis(column)->titleText().toStdString(), c.axis) << c.column;
    }
}

TEST_F(LogViewerTest, LanguageChangesEveryText) {
    ASSERT_TRUE(viewer_.Open(WriteFile(dir_, "ride.csv", SmallLog())));
    viewer_.SetLambdaBand(400, 600);
    viewer_.SetLanguage(kCzech);
    EXPECT_EQ(viewer_.windowTitle(), QStringLiteral("Záznam jízdy – ride.csv"));
    EXPECT_EQ(viewer_.Series(QStringLiteral("rpm"))->name(), QStringLiteral("Otáčky (ot/min)"));
    EXPECT_EQ(viewer_.ValueAxis(QStringLiteral("rpm"))->titleText(), QStringLiteral("ot/min"));
    EXPECT_EQ(viewer_.TimeAxis()->titleText(), QStringLiteral("Čas (s)"));
    EXPECT_EQ(viewer_.LambdaBand()->name(), QStringLiteral("Cílové pásmo lambda"));
    EXPECT_EQ(viewer_.statusBar()->currentMessage(), QStringLiteral("ride.csv: 4 řádků"));
    EXPECT_EQ(ChannelItem(QStringLiteral("tp_pct"))->text(), QStringLiteral("Škrticí klapka (%)"));
    viewer_.SetLanguage(kGerman);
    EXPECT_EQ(viewer_.findChild<QAction*>(QStringLiteral("WholeRide"))->text(),
              QStringLiteral("&Ganze Fahrt"));
    EXPECT_EQ(viewer_.ValueAxis(QStringLiteral("rpm"))->titleText(), QStringLiteral("U/min"));
}

// The span the chart shows can be written out as a log of its own and analysed alone; a span
// without rows, and a file that cannot be written, are said in the status bar.
TEST_F(LogViewerTest, TheSpanShownIsExportedAndAnalysedAlone) {
    ASSERT_TRUE(viewer_.Open(WriteFile(dir_, "ride.csv", SmallLog())));
    viewer_.show();
    viewer_.TimeAxis()->setRange(0.75, 2.2);  // the rows at 1 s and 2 s
    const RowRange shown = viewer_.ShownRows();
    EXPECT_EQ(shown.first, 1u);
    EXPECT_EQ(shown.end, 3u);

    const QString path = dir_.filePath(QStringLiteral("span.csv"));
    ASSERT_TRUE(viewer_.ExportSpan(path));
    EXPECT_EQ(viewer_.statusBar()->currentMessage(),
              QStringLiteral("2 rows written to %1.").arg(path));
    const RideLogTable back = ReadRideLog(path.toStdString());
    ASSERT_TRUE(back.Complete()) << back.problem;
    ASSERT_EQ(back.RowCount(), 2u);
    EXPECT_EQ(back.Number(0, back.Column("time_ms")), 1000);
    EXPECT_EQ(back.Number(1, back.Column("rpm")), 5600);
    // The same span as a spreadsheet.
    const QString sheet = dir_.filePath(QStringLiteral("span.XLSX"));
    ASSERT_TRUE(viewer_.ExportSpan(sheet));
    QFile zip(sheet);
    ASSERT_TRUE(zip.open(QIODevice::ReadOnly));
    EXPECT_TRUE(zip.read(2) == "PK");  // a zip archive, as every .xlsx is

    QSignalSpy asked(&viewer_, &LogViewer::AnalyseSpanAsked);
    const struct {
        int language;
        const char* caption;
    } languages[] = {
        {kEnglish, "Ride log analysis – span 1.0 to 2.0 s (2 rows)"},
        {kCzech, "Analýza záznamu jízdy – úsek 1,0 až 2,0 s (2 řádků)"},
    };
    for (const auto& l : languages) {
        viewer_.SetLanguage(l.language);
        viewer_.findChild<QAction*>(QStringLiteral("AnalyseSpan"))->trigger();
        ASSERT_EQ(asked.count(), 1);
        const QList<QVariant> args = asked.takeFirst();
        EXPECT_EQ(args.at(1).toString(), QString::fromUtf8(l.caption));
        const LogRowSpan span = args.at(0).value<LogRowSpan>();
        EXPECT_EQ(span.first, 1u);
        EXPECT_EQ(span.end, 3u);
    }

    viewer_.SetLanguage(kEnglish);
    viewer_.TimeAxis()->setRange(1.2, 1.8);  // between two rows
    EXPECT_FALSE(viewer_.ExportSpan(dir_.filePath(QStringLiteral("none.csv"))));
    EXPECT_EQ(viewer_.statusBar()->currentMessage(),
              QStringLiteral("The span shown holds no row."));
    EXPECT_FALSE(QFileInfo::exists(dir_.filePath(QStringLiteral("none.csv"))));
    viewer_.findChild<QAction*>(QStringLiteral("AnalyseSpan"))->trigger();
    EXPECT_EQ(asked.count(), 0);

    viewer_.findChild<QAction*>(QStringLiteral("WholeRide"))->trigger();
    const QString nowhere = dir_.filePath(QStringLiteral("missing/span.csv"));
    EXPECT_FALSE(viewer_.ExportSpan(nowhere));
    EXPECT_EQ(viewer_.statusBar()->currentMessage(),
              QStringLiteral("The span could not be written to %1.").arg(nowhere));
}

// Each point of a long log's line is a row's; the log's lowest and highest reading are among them,
// the rows beside the pause too, and no more than a few points per pixel column. A zoom draws the
// new span on the next turn of the event loop, however many steps came, every row once the span
// holds fewer rows than the plot's width; a narrower plot gets fewer points.
TEST_F(LogViewerTest, LongLogIsDrawnAFewPointsPerPixelColumnAndAnewOnZoom) {
    ASSERT_TRUE(viewer_.Open(WriteFile(dir_, "long.csv", LongLog())));
    ASSERT_EQ(viewer_.Table().RowCount(), static_cast<std::size_t>(kLongRows));
    viewer_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer_));
    QApplication::processEvents();
    const auto columns = [&] {
        return static_cast<int>(std::ceil(viewer_.Chart()->plotArea().width()));
    };
    const int wide = columns();
    ASSERT_GT(wide, 100);
    ASSERT_LT(2 * wide, kLongRows);
    QLineSeries* rpm = viewer_.Series(QStringLiteral("rpm"));
    ASSERT_NE(rpm, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rpm->count() <= 4 * (wide + 2); }, 3000))
        << rpm->count() << " points for " << wide << " columns";
    EXPECT_GE(rpm->count(), wide);
    double low = INFINITY, high = -INFINITY;
    for (std::size_t row = 0; row < viewer_.Table().RowCount(); ++row) {
        if (std::isnan(Value(row, "rpm"))) continue;
        low = std::min(low, Value(row, "rpm"));
        high = std::max(high, Value(row, "rpm"));
    }
    double drawn_low = INFINITY, drawn_high = -INFINITY;
    bool before_pause = false, after_pause = false;
    for (const QPointF& point : rpm->points()) {
        const auto row = static_cast<std::size_t>(point.x());  // a row a second
        ASSERT_EQ(point.x(), static_cast<double>(row));
        ASSERT_EQ(point.y(), Value(row, "rpm")) << row;
        EXPECT_NE(row, static_cast<std::size_t>(kLongPause)) << "the pause has no value";
        before_pause = before_pause || row == kLongPause - 1;
        after_pause = after_pause || row == kLongPause + 1;
        drawn_low = std::min(drawn_low, point.y());
        drawn_high = std::max(drawn_high, point.y());
    }
    EXPECT_EQ(drawn_low, low);
    EXPECT_EQ(drawn_high, high);
    EXPECT_TRUE(before_pause && after_pause) << "the line ends where the shaded pause begins";
    ASSERT_EQ(viewer_.Pauses().size(), 1u);
    EXPECT_EQ(viewer_.Pauses()[0]->lowerSeries()->points(),
              QList<QPointF>({{kLongPause - 1, 0}, {kLongPause + 1, 0}}));

    // Two steps in one turn: drawn once, on the next turn, for the last span.
    const QList<QPointF> whole = rpm->points();
    viewer_.TimeAxis()->setRange(500, 5000);
    viewer_.TimeAxis()->setRange(1000, 1200);
    EXPECT_EQ(rpm->points(), whole);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rpm->points() != whole; }, 3000));
    const QList<QPointF> span = rpm->points();
    ASSERT_EQ(span.size(), 203) << "the span's rows and one on either side";
    for (qsizetype i = 0; i < span.size(); ++i) {
        const auto row = static_cast<std::size_t>(999 + i);
        EXPECT_EQ(span[i], QPointF(static_cast<double>(row), Value(row, "rpm"))) << row;
    }

    // A narrower plot has room for fewer points.
    viewer_.WholeRide();
    viewer_.resize(viewer_.width() / 2, viewer_.height());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return columns() < wide && rpm->count() <= 4 * (columns() + 2); }, 3000))
        << rpm->count() << " points for " << columns() << " columns";
    EXPECT_LT(rpm->count(), whole.size());
}

// A reader that tells a quarter read and holds until the read is given up.
struct HeldReader {
    std::mutex mutex;
    std::condition_variable changed;
    int given_up = 0;

    int GivenUp() {
        const std::lock_guard lock(mutex);
        return given_up;
    }
};

TEST_F(LogViewerTest, LogsAreReadOffTheWindowsThreadWithProgressAndGivenUp) {
    const QString ride = WriteFile(dir_, "ride.csv", SmallLog());
    const QString held_path = WriteFile(dir_, "held.csv", SmallLog());
    auto held = std::make_shared<HeldReader>();
    viewer_.SetLogReader([held](const std::filesystem::path& path, const ReadProgress& progress) {
        if (path.filename() != "held.csv") return SharedRideLog(path, progress);
        std::unique_lock lock(held->mutex);
        while (true) {
            lock.unlock();
            const bool go_on = progress(0.25);
            lock.lock();
            if (!go_on) break;
            held->changed.wait_for(lock, 5ms);
        }
        ++held->given_up;
        return std::make_shared<const RideLogTable>();
    });
    QSignalSpy opened(&viewer_, &LogViewer::Opened);
    const auto* bar = viewer_.findChild<QProgressBar*>(QStringLiteral("ReadProgress"));
    ASSERT_NE(bar, nullptr);

    viewer_.StartOpen(ride);
    EXPECT_TRUE(viewer_.Reading());
    EXPECT_EQ(viewer_.statusBar()->currentMessage(), QStringLiteral("Reading ride.csv…"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened.size() == 1; }, 5000));
    EXPECT_EQ(opened[0].value(0), QVariant(true));
    EXPECT_FALSE(viewer_.Reading());
    EXPECT_EQ(viewer_.Table().RowCount(), 4u);
    EXPECT_EQ(viewer_.Series(QStringLiteral("rpm"))->count(), 4);
    EXPECT_EQ(viewer_.statusBar()->currentMessage(), QStringLiteral("ride.csv: 4 rows"));
    EXPECT_TRUE(bar->isHidden()) << "read at once: no progress told";

    // A long read shows how far it got while the window answers; another log gives it up.
    viewer_.StartOpen(held_path);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !bar->isHidden(); }, 5000));
    EXPECT_EQ(bar->value(), 250);
    EXPECT_EQ(viewer_.statusBar()->currentMessage(), QStringLiteral("Reading held.csv…"));
    EXPECT_EQ(viewer_.Table().RowCount(), 4u) << "the log shown stays until the next is read";
    viewer_.StartOpen(ride);
    ASSERT_TRUE(QTest::qWaitFor([&] { return held->GivenUp() == 1; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened.size() == 2; }, 5000));
    EXPECT_EQ(viewer_.windowTitle(), QStringLiteral("Ride log – ride.csv"));
    EXPECT_TRUE(bar->isHidden());

    // Following a log gives a read up too, and so does closing the window.
    viewer_.StartOpen(held_path);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !bar->isHidden(); }, 5000));
    viewer_.Follow(ride);
    ASSERT_TRUE(QTest::qWaitFor([&] { return held->GivenUp() == 2; }, 5000));
    EXPECT_TRUE(bar->isHidden());
    viewer_.StartOpen(held_path);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !bar->isHidden(); }, 5000));
    viewer_.close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return held->GivenUp() == 3; }, 5000));
    QApplication::processEvents();
    EXPECT_EQ(opened.size(), 2) << "a read given up shows nothing";
    EXPECT_FALSE(viewer_.Reading());
    EXPECT_TRUE(bar->isHidden());
}

// A log read on its own thread comes with its shown lines summed up there; a line chosen later is
// summed up on the window's. Either way the chart is the one a log read here draws.
TEST_F(LogViewerTest, LogReadOnItsThreadDrawsWhatALogReadHereDraws) {
    const QString path = WriteFile(dir_, "long.csv", LongLog());
    LogViewer here(kEnglish);
    for (LogViewer* viewer : {&viewer_, &here}) {
        viewer->resize(900, 600);
        viewer->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer));
    }
    ASSERT_TRUE(here.Open(path));
    QSignalSpy opened(&viewer_, &LogViewer::Opened);
    viewer_.StartOpen(path);
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened.size() == 1; }, 5000));
    const auto same = [&](const char* step) {
        QApplication::processEvents();
        ASSERT_EQ(viewer_.ShownChannels(), here.ShownChannels()) << step;
        for (const QString& column : here.ShownChannels()) {
            ASSERT_NE(viewer_.Series(column), nullptr) << step;
            EXPECT_EQ(viewer_.Series(column)->points(), here.Series(column)->points())
                << step << " " << column.toStdString();
            EXPECT_EQ(viewer_.ValueAxis(column)->min(), here.ValueAxis(column)->min()) << step;
            EXPECT_EQ(viewer_.ValueAxis(column)->max(), here.ValueAxis(column)->max()) << step;
        }
        EXPECT_EQ(viewer_.TimeAxis()->min(), here.TimeAxis()->min()) << step;
        EXPECT_EQ(viewer_.TimeAxis()->max(), here.TimeAxis()->max()) << step;
    };
    same("opened");
    for (LogViewer* viewer : {&viewer_, &here})
        viewer->ShowChannel(QStringLiteral("coolant_C"), true);
    same("a line chosen after");
    for (LogViewer* viewer : {&viewer_, &here}) viewer->TimeAxis()->setRange(1000, 2500);
    same("zoomed");
}

TEST_F(LogViewerTest, FollowingALongLogShowsItsFirstReadsProgressOnce) {
    const QString path = WriteFile(dir_, "long.csv", ManyRows(40000));  // ~5 MB
    auto* bar = viewer_.findChild<QProgressBar*>(QStringLiteral("ReadProgress"));
    ASSERT_NE(bar, nullptr);
    ShowWatch watch(bar);
    viewer_.show();
    viewer_.Follow(path);
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewer_.Table().RowCount() == 40000; }, 10000));
    QApplication::processEvents();
    EXPECT_GE(watch.shown, 1);
    EXPECT_GT(watch.last_value, 0);
    EXPECT_LE(watch.last_value, 1000);
    EXPECT_TRUE(bar->isHidden()) << "the rows are in";

    // New rows come without a bar.
    const int shown = watch.shown;
    AppendFile(path, LogRow(40000 * 330, "3000", "20", "500"));
    viewer_.Refresh();
    QApplication::processEvents();
    EXPECT_EQ(viewer_.Table().RowCount(), 40001u);
    EXPECT_EQ(watch.shown, shown);
    EXPECT_TRUE(bar->isHidden());
}

TEST_F(LogViewerTest, ClosingLetsTheTableGo) {
    const QString path = WriteFile(dir_, "ride.csv", SmallLog());
    for (const bool follow : {false, true}) {
        SCOPED_TRACE(follow ? "followed" : "opened");
        if (follow) {
            viewer_.Follow(path);
            ASSERT_TRUE(QTest::qWaitFor([&] { return viewer_.Table().RowCount() == 4; }, 3000));
        } else {
            ASSERT_TRUE(viewer_.Open(path));
        }
        viewer_.show();
        const std::weak_ptr<const RideLogTable> table = viewer_.SharedTable();
        ASSERT_FALSE(table.expired());
        viewer_.close();
        EXPECT_TRUE(table.expired());
        EXPECT_FALSE(viewer_.Following());
        EXPECT_TRUE(viewer_.Table().Empty());
        EXPECT_EQ(viewer_.Series(QStringLiteral("rpm")), nullptr);
    }
}

}  // namespace
}  // namespace fenrola
