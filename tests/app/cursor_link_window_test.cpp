// The log viewer's cursor and the editor: without a connection the cell the cursor row's engine
// ran at is marked in the map page as live monitoring marks it, the ticks leave it there, a
// connection's live point wins over it, and closing the viewer or another log clears it.
#include <QAction>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <fstream>

#include "../viewer/ride_log_fixture.h"
#include "app/form_hlav.h"
#include "editor/colours.h"
#include "editor/editor.h"
#include "form_fixture.h"
#include "graphs/map_graph_window.h"
#include "monitor/status_colour.h"
#include "session/ride_log_reader.h"
#include "viewer/log_viewer.h"

namespace fenrola {
namespace {

class CursorLink : public testing::FormFixture {
  protected:
    void Start() {
        Create({"ENGLISH"});
        unit.memory() = form->Image();
        unit.engine().probe().SetNoiseMv(0);
    }
    QAction* Action(const char* name) { return form->findChild<QAction*>(QLatin1String(name)); }

    // The TP map 14 cells marked as the operating point (10 * row + column).
    std::vector<int> Marked() {
        std::vector<int> marked;
        const auto edits = form->EditorPart().Grids().Edits(Grid::Tp14Cells);
        for (std::size_t i = 0; i < edits.size(); ++i)
            if (Colour(edits[i]) == ToColour(StatusColour::Lime))
                marked.push_back(static_cast<int>(i));
        return marked;
    }

    // The cell the log says its row ran at, and where the row lies in time.
    int LoggedCell(std::size_t row) {
        const RideLogTable& t = viewer->Table();
        return static_cast<int>(10 * (t.Number(row, t.Column("map_row")) - 1) +
                                t.Number(row, t.Column("map_col")) - 1);
    }
    double Seconds(std::size_t row) {
        return viewer->Table().Number(row, viewer->Table().Column("time_ms")) / 1000;
    }

    // A copy of a log with its rows 300 ms apart: the test's ticks take no time, so the rows
    // recorded share one moment and the cursor could reach only the first.
    QString Spaced(const QString& log) {
        std::ifstream in(log.toStdString());
        std::string line, text;
        std::getline(in, line);
        text = line + '\n';
        for (int row = 0; std::getline(in, line); ++row)
            text += std::to_string(row * 300) + line.substr(line.find(',')) + '\n';
        const QString copy = config.filePath("spaced.csv");
        std::ofstream(copy.toStdString()) << text;
        return copy;
    }

    // A ride at two points recorded, the unit then silent and the log open in the viewer.
    void RecordAndView() {
        unit.engine().Hold(3000, 20, 50);
        Tick(30);
        unit.engine().Hold(7000, 80, 50);
        Tick(30);
        form->RideLog().Drain();
        Action("MenuRecord")->setChecked(false);
        const QString path = Spaced(form->RideLog().FilePath());
        unit.faults().silentCommands = {0x30};
        Tick(30);
        ASSERT_TRUE(Shown("LabelSpojeni"));
        dialogs.log_answer = path;
        Action("MenuLogViewer")->trigger();
        viewer = form->Viewer();
        ASSERT_NE(viewer, nullptr);
        QSignalSpy opened(viewer, &LogViewer::Opened);
        ASSERT_TRUE(!opened.isEmpty() || opened.wait(5000));
        ASSERT_GE(viewer->Table().RowCount(), 6u);
        first = 1;
        last = viewer->Table().RowCount() - 1;
        ASSERT_NE(LoggedCell(first), LoggedCell(last)) << "two cells of the map";
    }

    LogViewer* viewer = nullptr;
    std::size_t first = 0, last = 0;
};

TEST_F(CursorLink, cursorRowMarksItsCellUntilTheUnitIsBack) {
    Start();
    ASSERT_NO_FATAL_FAILURE(RecordAndView());
    Control<QAction>("MenuMapGraphs")->trigger();
    MapGraphWindow* graphs = form->Graphs();
    ASSERT_NE(graphs, nullptr);
    graphs->SetChoice(EditTable::Tp14);
    EXPECT_TRUE(Marked().empty()) << "no cursor yet";
    for (const std::size_t row : {first, last}) {
        SCOPED_TRACE(row);
        viewer->SetCursorTime(Seconds(row));
        ASSERT_EQ(viewer->CursorRow(), std::optional<std::size_t>(row));
        EXPECT_EQ(Marked(), std::vector<int>{LoggedCell(row)});
        graphs->RedrawNow();
        EXPECT_EQ(graphs->MapMarkShown(), (GraphMark{LoggedCell(row), StatusColour::Lime}));
        Tick(5);  // the ticks without a connection leave it
        EXPECT_EQ(Marked(), std::vector<int>{LoggedCell(row)});
    }

    // Connected: the live point wins, whatever the cursor shows.
    viewer->SetCursorTime(Seconds(first));
    unit.engine().Hold(7000, 80, 50);
    unit.faults().silentCommands.clear();
    Tick(30);
    ASSERT_FALSE(Shown("LabelSpojeni"));
    EXPECT_EQ(Marked(), std::vector<int>{LoggedCell(last)});
    viewer->SetCursorTime(Seconds(first + 1));
    EXPECT_EQ(Marked(), std::vector<int>{LoggedCell(last)});

    // Silent again: the cursor's cell is back.
    unit.faults().silentCommands = {0x30};
    Tick(30);
    ASSERT_TRUE(Shown("LabelSpojeni"));
    EXPECT_EQ(Marked(), std::vector<int>{LoggedCell(first + 1)});
}

TEST_F(CursorLink, closingTheViewerOrAnotherLogClearsTheMark) {
    Start();
    ASSERT_NO_FATAL_FAILURE(RecordAndView());
    viewer->SetCursorTime(Seconds(first));
    ASSERT_EQ(Marked(), std::vector<int>{LoggedCell(first)});
    // A log without frames: its rows mark nothing.
    const QString other = config.filePath("other.csv");
    { std::ofstream(other.toStdString()) << SmallLog(); }
    ASSERT_TRUE(viewer->Open(other));
    EXPECT_TRUE(Marked().empty());
    viewer->SetCursorTime(1);
    Tick(3);
    EXPECT_TRUE(Marked().empty());

    ASSERT_TRUE(viewer->Open(config.filePath("spaced.csv")));
    viewer->SetCursorTime(Seconds(last));
    ASSERT_EQ(Marked(), std::vector<int>{LoggedCell(last)});
    viewer->close();
    EXPECT_TRUE(Marked().empty());
    Tick(3);
    EXPECT_TRUE(Marked().empty());
}

}  // namespace
}  // namespace fenrola
