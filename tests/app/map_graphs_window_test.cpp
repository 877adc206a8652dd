// The graphs window on the main window: opened from the View menu on the map in front; the curve
// shows exactly what the editor's up-downs show for a set; a typed cell and its undo reach the
// graph with its next redraw, a change nobody told with the next tick's; and the operating point
// of a monitor frame is marked on the graph at the cell the editor marks, moving with the next
// frame and gone while the unit reports its maps inactive. The window's redraw timer is stepped
// by hand.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

#include "app/edit_menu.h"
#include "editor/colours.h"
#include "editor/editor.h"
#include "editor/up_down.h"
#include "form_fixture.h"
#include "graphs/map_graph_window.h"
#include "graphs/map_grid_view.h"
#include "model/image_layout.h"
#include "model/parameters.h"
#include "monitor/monitor_frame.h"

namespace fenrola {
namespace {

class MapGraphs : public testing::FormFixture {
  protected:
    void SetUp() override {
        use_memory_port = true;
        Create({"ENGLISH"});
        ASSERT_NE(Memory(), nullptr);
    }
    MapGraphWindow* Open() {
        Control<QAction>("MenuMapGraphs")->trigger();
        return form->Graphs();
    }
    Editor& editor() { return form->EditorPart(); }
    void FeedAndTick(const MonitorValues& v) {
        Memory()->Feed(EncodeMonitorFrame(v));
        TickAndRedraw();
    }
    // A tick, and the graph's redraw the tick asked for.
    void TickAndRedraw() {
        Tick();
        ASSERT_TRUE(form->Graphs()->RedrawPending()) << "the tick asks for a redraw";
        form->Graphs()->RedrawNow();
    }
    // A running engine on the TP maps at a column speed of TP map 14 and a throttle percentage.
    MonitorValues RunningAt(int column, int tp_percent) {
        MonitorValues v;
        v.version = 38;
        v.rpm = static_cast<std::uint16_t>(100 * form->Image()[kRpmJetTp + column]);
        v.tpPercent = static_cast<std::uint8_t>(tp_percent);
        v.tpLoad = 1;
        v.coolantCode = 180;
        v.airCode = 130;
        return v;
    }
};

TEST_F(MapGraphs, viewMenu_opensOneWindowOnTheMapInFront) {
    Control<QTabWidget>("PageControl1")->setCurrentIndex(TabIndex(EditorPage::kIap));
    MapGraphWindow* graphs = Open();
    ASSERT_NE(graphs, nullptr);
    EXPECT_TRUE(graphs->isVisible());
    EXPECT_EQ(graphs->Choice(), EditTable::Iap);
    EXPECT_EQ(graphs->windowTitle(), "Map graphs");
    EXPECT_EQ(Open(), graphs) << "raised again, not opened twice";
    Control<QAction>("MenuGerman")->trigger();
    EXPECT_EQ(graphs->windowTitle(), "Kennfeld-Grafiken");
    EXPECT_EQ(Control<QAction>("MenuMapGraphs")->text(), "&Kennfeld-Grafiken…");
}

TEST_F(MapGraphs, curve_equalsTheEditorsUpDownsForEachSet) {
    MapGraphWindow* graphs = Open();
    graphs->SetChoice(EditTable::Curve);
    struct Case {
        const char* what;
        std::function<void(ParameterImage&)> set;
    };
    const Case cases[] = {
        {"the start's defaults", [](ParameterImage&) {}},
        {"a curve of its own",
         [](ParameterImage& image) {
             const int rpm[] = {5, 9, 14, 22, 35, 48, 60, 75, 110, 160};
             const int deg[] = {4, 6, 11, 19, 27, 33, 36, 38, 38, 35};
             for (int i = 0; i < 10; ++i) {
                 image[kRpmAdv + i] = static_cast<std::uint8_t>(rpm[i]);
                 image[kAdvance + i] = static_cast<std::uint8_t>(deg[i]);
             }
         }},
        // Shown by the up-downs at their bounds: 300 rpm and 125 degrees.
        {"bytes beyond the controls' ranges",
         [](ParameterImage& image) {
             image[kRpmAdv] = 1;
             image[kAdvance + 9] = 140;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.set(form->Image());
        editor().ShowImage();  // as a read or an open shows a set
        TickAndRedraw();
        const CurveData shown = graphs->CurveShown();
        for (int i = 0; i < kAxisLength; ++i) {
            EXPECT_EQ(shown.rpm[static_cast<std::size_t>(i)],
                      editor()
                          .Grids()
                          .UpDowns(Grid::AdvanceSpeed)[static_cast<std::size_t>(i)]
                          ->Position())
                << i;
            EXPECT_EQ(
                shown.degrees[static_cast<std::size_t>(i)],
                editor().Grids().UpDowns(Grid::Advance)[static_cast<std::size_t>(i)]->Position())
                << i;
        }
    }
}

// The shaded grid writes the speeds and the rows as the editor's fields and captions show them,
// in each language's grouping.
TEST_F(MapGraphs, shadedGrid_captionsReadAsTheEditorShowsThem) {
    MapGraphWindow* graphs = Open();
    graphs->SetSurface(false);
    for (int i = 0; i < kMapColumns; ++i)
        form->Image()[kRpmJetIap + i] = static_cast<std::uint8_t>(8 + 15 * i);  // to 14,300 rpm
    editor().ShowImage();
    for (const char* language : {"MenuEnglish", "MenuCzech", "MenuGerman"}) {
        Control<QAction>(language)->trigger();
        for (const auto& [choice, map] :
             {std::pair{EditTable::Tp14, FuelMap::Tp14}, std::pair{EditTable::Iap, FuelMap::Iap}}) {
            SCOPED_TRACE(std::string(language) + " " + std::to_string(static_cast<int>(map)));
            graphs->SetChoice(choice);
            TickAndRedraw();
            const FuelMapDef& def = MapDef(map);
            for (int c = 0; c < kMapColumns; ++c)
                EXPECT_EQ(graphs->Grid()->SpeedText(c).toStdString(),
                          editor()
                              .Grids()
                              .Edits(def.speeds)[static_cast<std::size_t>(c)]
                              ->text()
                              .toStdString());
            for (int r = 0; r < kMapRows; ++r)
                EXPECT_EQ(graphs->Grid()->RowText(r).toStdString(),
                          editor()
                              .Grids()
                              .RowLabels(def.cells)[static_cast<std::size_t>(r)]
                              ->text()
                              .toStdString());
        }
    }
}

TEST_F(MapGraphs, typedCellAndItsUndo_reachTheGraphWithTheNextRedraw) {
    MapGraphWindow* graphs = Open();
    graphs->SetChoice(EditTable::Tp14);
    const int before = graphs->MapShown()->Cell(3, 4);
    const int typed = before == 177 ? 178 : 177;
    QLineEdit* edit = editor().Grids().Edits(Grid::Tp14Cells)[34];
    edit->setText(QString::number(typed));
    QTest::keyClick(edit, Qt::Key_Return);
    // Told by the history, without a tick; drawn by the redraw, not within the edit.
    const auto redrawn = [&] {
        const bool pending = graphs->RedrawPending();
        graphs->RedrawNow();
        return pending;
    };
    EXPECT_EQ(graphs->MapShown()->Cell(3, 4), before) << "not drawn within the edit";
    EXPECT_TRUE(redrawn());
    EXPECT_EQ(graphs->MapShown()->Cell(3, 4), typed);
    form->Edit().MenuUndoClick();
    EXPECT_TRUE(redrawn());
    EXPECT_EQ(graphs->MapShown()->Cell(3, 4), before);
    form->Edit().MenuRedoClick();
    EXPECT_TRUE(redrawn());
    EXPECT_EQ(graphs->MapShown()->Cell(3, 4), typed);
    // A change the history is not told of (as the tuning's) follows with the next tick.
    form->Image()[kJetTp + 99] = 3;
    TickAndRedraw();
    EXPECT_EQ(graphs->MapShown()->Cell(9, 9), 3);
}

TEST_F(MapGraphs, operatingPoint_markedWhereTheEditorMarksItAndFollowingTheFrames) {
    MapGraphWindow* graphs = Open();
    graphs->SetChoice(EditTable::Tp14);
    struct Case {
        int column, tp_percent;
        int row;  // the throttle row of tp_percent
    };
    const Case cases[] = {{4, 20, 4}, {7, 60, 7}, {0, 0, 0}, {9, 100, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.column << " " << c.tp_percent);
        FeedAndTick(RunningAt(c.column, c.tp_percent));
        const int element = 10 * c.row + c.column;
        ASSERT_EQ(graphs->MapMarkShown(), (GraphMark{element, StatusColour::Lime}));
        // The same cell as the editor's.
        const QLineEdit* cell =
            editor().Grids().Edits(Grid::Tp14Cells)[static_cast<std::size_t>(element)];
        EXPECT_EQ(Colour(cell), kLime);
    }
    // The curve marks its own axis' point for the same frame.
    graphs->SetChoice(EditTable::Curve);
    MonitorValues v = RunningAt(0, 20);
    v.rpm = static_cast<std::uint16_t>(100 * form->Image()[kRpmAdv + 5]);
    FeedAndTick(v);
    EXPECT_EQ(graphs->CurveMarkShown(), 5);
    // A map the unit ignores is not marked, nor are the TP maps while the IAP map is active.
    graphs->SetChoice(EditTable::Tp14);
    v = RunningAt(4, 20);
    v.mapInactive = 1;
    FeedAndTick(v);
    EXPECT_EQ(graphs->MapMarkShown(), std::nullopt);
    v = RunningAt(4, 20);
    v.tpLoad = 0;
    FeedAndTick(v);
    EXPECT_EQ(graphs->MapMarkShown(), std::nullopt);
    graphs->SetChoice(EditTable::Iap);
    EXPECT_NE(graphs->MapMarkShown(), std::nullopt) << "the IAP map's cell instead";
}

}  // namespace
}  // namespace fenrola
