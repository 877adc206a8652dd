// The viewer's cell-hit table, opened from its View menu: the map's axes heading the grid as the
// editor heads it, each cell's time, rows, mean mixture and error in the window's language, the
// totals, the span shown and the map chosen followed, and the tint by time or by error.
#include "viewer/cell_hits_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QMenuBar>
#include <QTableWidget>
#include <QTemporaryDir>

#include "model/image_layout.h"
#include "ride_log_fixture.h"
#include "viewer/log_viewer.h"

namespace fenrola {
namespace {

// Every map's speeds 1000..10000 rpm; the tuning's band centred on 800 mV.
LogViewSet Set() {
    LogViewSet set{ParameterImage{}, DefaultTargets()};
    for (const FuelMap map : kFuelMaps)
        for (int i = 0; i < kAxisLength; ++i)
            set.image[MapDef(map).speed_axis + i] = static_cast<std::uint8_t>(10 + 10 * i);
    set.image[kTuningLambda] = 80;
    for (TargetTable& t : set.targets.tables) t.milli.fill(1000);
    return set;
}

// Three seconds at 45 % and 3000 rpm (row 6, column 2 of a throttle map), a second at full
// throttle and 8000 rpm, a second on the pressure map, and a last row.
std::string HitsLog() {
    return RideLogHeader() + LogRow(0, "3000", "45", "700") + LogRow(1000, "3000", "45", "800") +
           LogRow(2000, "3000", "45", "") + LogRow(3000, "8000", "100", "800") +
           LogRow(4000, "3000", "45", "800", "IAP") + LogRow(5000, "3000", "45", "800", "none");
}

class CellHitsWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        viewer_.SetSetSource(Set);
        ASSERT_TRUE(viewer_.Open(WriteFile(dir_, "ride.csv", HitsLog())));
        viewer_.show();
        QCoreApplication::processEvents();
    }

    // The View menu's entry, as the technician finds it.
    QAction* MenuEntry() {
        for (QAction* menu : viewer_.menuBar()->actions()) {
            if (!menu->menu()) continue;
            for (QAction* a : menu->menu()->actions())
                if (a->objectName() == QLatin1String("CellHitsAction")) return a;
        }
        return nullptr;
    }

    CellHitsWindow* Open() {
        QAction* entry = MenuEntry();
        EXPECT_NE(entry, nullptr);
        if (!entry) return nullptr;
        entry->trigger();
        return viewer_.CellHits();
    }

    QString CellText(CellHitsWindow* w, int row, int column) {
        const QTableWidgetItem* item = w->Table()->item(row, column);
        return item ? item->text() : QString();
    }

    QTemporaryDir dir_;
    LogViewer viewer_{kEnglish};
};

TEST_F(CellHitsWindowTest, cellsAndAxesInTheWindowsLanguage) {
    const struct {
        int language;
        const char* entry;
        const char* title;
        QString speed;  // column 2's heading
        const char* cell;
        const char* totals;
        const char* tipError;
    } cases[] = {
        {kEnglish, "&Cell hits…", "Cell hits", QStringLiteral("3,000"), "3.0 s · 3\n750 mV\n+5.0 %",
         "On the map: 4.0 s in 4 of 6 rows shown", "Error to target: +5.0 %"},
        {kCzech, "&Zásahy buněk…", "Zásahy buněk", QStringLiteral("3\u00a0000"),
         "3,0 s · 3\n750 mV\n+5,0 %", "Na mapě: 4,0 s, řádků 4 z 6 zobrazených",
         "Odchylka od cíle: +5,0 %"},
        {kGerman, "&Zelltreffer…", "Zelltreffer", QStringLiteral("3.000"),
         "3,0 s · 3\n750 mV\n+5,0 %", "Im Kennfeld: 4,0 s in 4 von 6 gezeigten Zeilen",
         "Abweichung vom Ziel: +5,0 %"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        viewer_.SetLanguage(c.language);
        ASSERT_NE(MenuEntry(), nullptr);
        EXPECT_EQ(MenuEntry()->text(), QString::fromUtf8(c.entry));
        CellHitsWindow* w = Open();
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(w->isWindow());
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(w->Table()->horizontalHeaderItem(2)->text(), c.speed);
        EXPECT_EQ(w->Table()->verticalHeaderItem(6)->text(), QStringLiteral("40%"));
        EXPECT_EQ(CellText(w, 6, 2), QString::fromUtf8(c.cell));
        EXPECT_EQ(w->Totals(), QString::fromUtf8(c.totals));
        // The tooltip names the cell by its axes and says every number.
        const QString tip = w->Table()->item(6, 2)->toolTip();
        EXPECT_TRUE(tip.contains(QString::fromUtf8(c.tipError))) << tip.toStdString();
        EXPECT_TRUE(tip.contains(QStringLiteral("40"))) << tip.toStdString();
        EXPECT_TRUE(tip.contains(c.speed)) << tip.toStdString();
        // A cell the ride never reached stays empty.
        EXPECT_EQ(CellText(w, 0, 0), QString());
        EXPECT_TRUE(w->Table()->item(0, 0)->toolTip().isEmpty());
    }
}

TEST_F(CellHitsWindowTest, followsTheSpanShownAndTheMapChosen) {
    CellHitsWindow* w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(CellText(w, 9, 7), QStringLiteral("1.0 s · 1\n800 mV\n+0.0 %"));
    // From the row without a reading on: one row in the cell, no mean, no error.
    viewer_.TimeAxis()->setRange(1.5, 5);
    QCoreApplication::processEvents();
    EXPECT_EQ(CellText(w, 6, 2), QStringLiteral("1.0 s · 1"));
    EXPECT_EQ(w->Totals(), QStringLiteral("On the map: 2.0 s in 2 of 4 rows shown"));
    // The pressure map counts its own row, under its own axis.
    w->findChild<QComboBox*>(QStringLiteral("CellHitsMap"))->setCurrentIndex(2);
    EXPECT_EQ(w->Map(), FuelMap::Iap);
    EXPECT_EQ(CellText(w, 6, 2), QString());
    EXPECT_EQ(CellText(w, 3, 2), QStringLiteral("1.0 s · 1\n800 mV\n+0.0 %"));
    EXPECT_EQ(w->Table()->verticalHeaderItem(0)->text(), QStringLiteral("10%"));
    // Another log: counted anew.
    ASSERT_TRUE(viewer_.Open(WriteFile(dir_, "other.csv", RideLogHeader())));
    QCoreApplication::processEvents();
    EXPECT_EQ(CellText(w, 3, 2), QString());
    EXPECT_EQ(w->Hits().totalSamples, 0);
}

TEST_F(CellHitsWindowTest, tintByTimeShareOrByError) {
    CellHitsWindow* w = Open();
    ASSERT_NE(w, nullptr);
    const auto tint = [&](int row, int column) {
        return w->Table()->item(row, column)->background().color();
    };
    const auto tinted = [&](int row, int column) {
        return w->Table()->item(row, column)->background().style() != Qt::NoBrush;
    };
    // By time: the longest cell the strongest, the shorter one paler, the unvisited plain.
    EXPECT_EQ(w->TintBy(), CellHitsWindow::Tint::Time);
    ASSERT_TRUE(tinted(6, 2) && tinted(9, 7));
    EXPECT_LT(tint(6, 2).blue(), tint(9, 7).blue());
    EXPECT_FALSE(tinted(0, 0));
    // By error: the lean cell red, the cell on target plain white.
    w->findChild<QComboBox*>(QStringLiteral("CellHitsTint"))->setCurrentIndex(1);
    EXPECT_EQ(w->TintBy(), CellHitsWindow::Tint::Error);
    ASSERT_TRUE(tinted(6, 2));
    EXPECT_GT(tint(6, 2).red(), tint(6, 2).blue());
    EXPECT_EQ(tint(9, 7), QColor(Qt::white));
}

}  // namespace
}  // namespace fenrola
