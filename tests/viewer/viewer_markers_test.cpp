// Named markers in the viewer: set at the cursor from the View menu and the chart's menu, drawn at
// their moment with the name at the top of the plot, listed to go to, rename and delete, kept in
// the file beside the log and read back with it; a file that cannot be read or written is said
// in the status bar and nothing is lost.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QGraphicsSimpleTextItem>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QValueAxis>
#include <filesystem>
#include <fstream>

#include "ride_log_fixture.h"
#include "viewer/log_viewer.h"
#include "viewer/marker_panel.h"
#include "viewer/ride_chart_view.h"

namespace fenrola {
namespace {

std::string FileText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return "(none)";
    return file.readAll().toStdString();
}

class ViewerMarkers : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        log_ = WriteFile(dir_, "ride.csv", SmallLog());
    }

    // Opens the log in the viewer, answering the name asked with `answer`.
    void Open(LogViewer& viewer) {
        viewer.Markers()->SetNameAsker(
            [this](const QString&, const QString& label, const QString& proposed) {
                asked_label_ = label;
                asked_proposed_ = proposed;
                return answer_;
            });
        ASSERT_TRUE(viewer.Open(log_));
        viewer.show();
        QCoreApplication::processEvents();
    }

    QAction* ViewMenuEntry(LogViewer& viewer) {
        for (QAction* menu : viewer.menuBar()->actions()) {
            if (!menu->menu()) continue;
            for (QAction* a : menu->menu()->actions())
                if (a->objectName() == QLatin1String("AddMarker")) return a;
        }
        return nullptr;
    }

    QStringList Listed(LogViewer& viewer) {
        QStringList items;
        QListWidget* list = viewer.Markers()->List();
        for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
        return items;
    }

    QTemporaryDir dir_;
    QString log_;
    std::optional<QString> answer_;
    QString asked_label_, asked_proposed_;
};

TEST_F(ViewerMarkers, setAtTheCursorDrawnListedAndKeptBesideTheLog) {
    LogViewer viewer(kEnglish);
    Open(viewer);
    QAction* entry = ViewMenuEntry(viewer);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->shortcut(), QKeySequence(Qt::Key_M));
    EXPECT_TRUE(viewer.ChartView()->actions().contains(entry)) << "in the chart's menu too";

    // No cursor yet: nothing to set a marker at, nothing asked.
    answer_ = QStringLiteral("never");
    entry->trigger();
    EXPECT_TRUE(viewer.Markers()->Markers().empty());
    EXPECT_TRUE(asked_label_.isEmpty());

    viewer.SetCursorTime(1.7);  // row 2, at 2 s
    answer_.reset();            // cancelled
    entry->trigger();
    EXPECT_EQ(asked_label_, QStringLiteral("Marker name:"));
    EXPECT_EQ(asked_proposed_, QStringLiteral("Marker 1"));
    EXPECT_TRUE(viewer.Markers()->Markers().empty());

    answer_ = QStringLiteral("kink\tturn 3");
    entry->trigger();
    viewer.SetCursorTime(0.2);
    answer_ = QStringLiteral("start");
    entry->trigger();
    EXPECT_EQ(Listed(viewer), QStringList({"0.0 s  start", "2.0 s  kink turn 3"}));
    EXPECT_EQ(FileText(log_ + ".markers"), "0\tstart\n2000\tkink turn 3\n");

    // Each drawn at its moment with its name at the top of the plot, none outside the span.
    const auto& labels = viewer.Markers()->Labels();
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[1]->text(), QStringLiteral("kink turn 3"));
    const QRectF plot = viewer.Chart()->plotArea();
    ASSERT_GT(plot.width(), 0);
    EXPECT_TRUE(labels[1]->isVisible());
    EXPECT_NEAR(labels[1]->pos().x(), plot.left() + plot.width() * 2 / 3, 4);
    EXPECT_LT(labels[1]->pos().y(), plot.top() + 20);
    viewer.TimeAxis()->setRange(1, 3);
    EXPECT_FALSE(labels[0]->isVisible());
    EXPECT_NEAR(labels[1]->pos().x(), plot.left() + plot.width() / 2, 4);

    // Double-click goes there.
    QListWidget* list = viewer.Markers()->List();
    emit list->itemDoubleClicked(list->item(1));
    EXPECT_EQ(viewer.CursorRow(), std::optional<std::size_t>(2));

    // Renamed and deleted through the list; the file follows at once.
    list->setCurrentRow(1);
    answer_ = QStringLiteral("apex");
    viewer.Markers()->RenameAction()->trigger();
    EXPECT_EQ(asked_proposed_, QStringLiteral("kink turn 3"));
    EXPECT_EQ(FileText(log_ + ".markers"), "0\tstart\n2000\tapex\n");
    list->setCurrentRow(0);
    viewer.Markers()->DeleteAction()->trigger();
    EXPECT_EQ(Listed(viewer), QStringList({"2.0 s  apex"}));
    EXPECT_EQ(FileText(log_ + ".markers"), "2000\tapex\n");

    // Another viewer of the same log reads them back; another log has none of them.
    LogViewer again(kEnglish);
    Open(again);
    EXPECT_EQ(Listed(again), QStringList({"2.0 s  apex"}));
    ASSERT_TRUE(again.Open(WriteFile(dir_, "other.csv", SmallLog())));
    EXPECT_TRUE(Listed(again).isEmpty());
    EXPECT_TRUE(again.Markers()->Labels().empty());

    // The last one deleted leaves no file.
    list->setCurrentRow(0);
    viewer.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&viewer));
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_TRUE(Listed(viewer).isEmpty());
    EXPECT_FALSE(QFile::exists(log_ + ".markers"));
}

TEST_F(ViewerMarkers, aFileThatCannotBeReadOrWrittenIsSaidNotLost) {
    // Lines after one that is no marker are not written over.
    {
        std::ofstream(log_.toStdString() + ".markers") << "1000\tfirst\nnot a marker\n3000\tlast\n";
        LogViewer viewer(kEnglish);
        Open(viewer);
        EXPECT_EQ(Listed(viewer), QStringList({"1.0 s  first"}));
        EXPECT_EQ(viewer.statusBar()->currentMessage(),
                  QStringLiteral("The markers in ride.csv.markers were not read from line 2."));
        viewer.SetCursorTime(2);
        answer_ = QStringLiteral("new");
        ViewMenuEntry(viewer)->trigger();
        EXPECT_EQ(Listed(viewer), QStringList({"1.0 s  first", "2.0 s  new"}));
        EXPECT_EQ(viewer.statusBar()->currentMessage(),
                  QStringLiteral("The markers could not be saved to ride.csv.markers."));
        EXPECT_EQ(FileText(log_ + ".markers"), "1000\tfirst\nnot a marker\n3000\tlast\n");
    }
    // A place that cannot be written: said, the marker kept in the window.
    std::filesystem::remove(log_.toStdString() + ".markers");
    std::filesystem::create_directory(log_.toStdString() + ".markers");
    LogViewer viewer(kGerman);
    Open(viewer);
    viewer.SetCursorTime(1);
    answer_ = QStringLiteral("x");
    ViewMenuEntry(viewer)->trigger();
    EXPECT_EQ(Listed(viewer), QStringList({"1.0 s  x"}));
    EXPECT_EQ(
        viewer.statusBar()->currentMessage(),
        QString::fromUtf8("Die Marken konnten nicht in ride.csv.markers gespeichert werden."));
}

TEST_F(ViewerMarkers, chartMenuOnARightClickTheRightDragStillPans) {
    LogViewer viewer(kEnglish);
    Open(viewer);
    viewer.ChartView()->ZoomTime(0.5, 1.5);
    RideChartView* view = viewer.ChartView();
    const QPoint centre = view->mapFromScene(viewer.Chart()->plotArea().center());
    // What the menu offered, closed as soon as it shows.
    QStringList offered;
    int menus = 0;
    const auto watch = [&] {
        QTimer::singleShot(0, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                ++menus;
                for (QAction* a : menu->actions()) offered << a->objectName();
                menu->close();
            }
        });
    };
    watch();
    QTest::mousePress(view->viewport(), Qt::RightButton, {}, centre);
    QTest::mouseRelease(view->viewport(), Qt::RightButton, {}, centre);
    EXPECT_EQ(menus, 1);
    EXPECT_TRUE(offered.contains(QStringLiteral("AddMarker")));

    const double before = viewer.TimeAxis()->min();
    watch();
    QTest::mousePress(view->viewport(), Qt::RightButton, {}, centre);
    QMouseEvent move(QEvent::MouseMove, QPointF(centre - QPoint(40, 0)),
                     QPointF(view->viewport()->mapToGlobal(centre - QPoint(40, 0))), Qt::NoButton,
                     Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &move);
    QTest::mouseRelease(view->viewport(), Qt::RightButton, {}, centre - QPoint(40, 0));
    QCoreApplication::processEvents();
    EXPECT_EQ(menus, 1) << "no menu after a pan";
    EXPECT_GT(viewer.TimeAxis()->min(), before);
}

TEST_F(ViewerMarkers, textsFollowTheLanguage) {
    const struct {
        int language;
        const char *entry, *box, *rename, *remove;
    } cases[] = {
        {kCzech, "&Přidat značku…", "Značky", "&Přejmenovat…", "&Smazat"},
        {kEnglish, "Add &marker…", "Markers", "&Rename…", "&Delete"},
        {kGerman, "&Marke setzen…", "Marken", "&Umbenennen…", "&Löschen"},
    };
    LogViewer viewer(kEnglish);
    for (const auto& c : cases) {
        viewer.SetLanguage(c.language);
        ASSERT_NE(ViewMenuEntry(viewer), nullptr);
        EXPECT_EQ(ViewMenuEntry(viewer)->text(), QString::fromUtf8(c.entry));
        EXPECT_EQ(viewer.Markers()->title(), QString::fromUtf8(c.box));
        EXPECT_EQ(viewer.Markers()->RenameAction()->text(), QString::fromUtf8(c.rename));
        EXPECT_EQ(viewer.Markers()->DeleteAction()->text(), QString::fromUtf8(c.remove));
    }
}

}  // namespace
}  // namespace fenrola
