// The graphs' data and window without the main window: the advance curve and the maps in the
// units and within the ranges the editor's controls show; the operating point where the marking
// puts it, on the curve and on each map alone; the window following changes of the image and
// markings, drawn by its timer at most once in a fifth of a second and never within the tick;
// which OpenGL renderers draw in software and whether the surface or the grid comes first; and,
// offscreen, the shaded grid standing in for the surface with every value and the marked cell on
// it.
#include <gtest/gtest.h>
#include <QAccessible>
#include <QAccessibleTableInterface>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QTimer>
#include <QValueAxis>

#include <cmath>
#include <functional>
#include <optional>
#include <tuple>

#include "editor/colours.h"
#include "graphs/graph_data.h"
#include "graphs/map_graph_window.h"
#include "graphs/map_grid_view.h"
#include "graphs/surface_support.h"
#include "model/image_layout.h"
#include "monitor/marking.h"

namespace fenrola {
namespace {

// Bytes of a run of the image, element 0 first.
void Put(ParameterImage& image, int index, std::initializer_list<int> bytes) {
    for (const int b : bytes) image[index++] = static_cast<std::uint8_t>(b);
}

TEST(GraphData, advanceCurve_inRpmAndDegreesHeldToTheControlsRanges) {
    ParameterImage image{};
    // A speed byte of 2 shows as its up-down's lowest 300 rpm; an advance above 125 as 125.
    Put(image, kRpmAdv, {2, 10, 15, 20, 30, 40, 60, 80, 120, 191});
    Put(image, kAdvance, {0, 5, 10, 15, 20, 25, 30, 35, 40, 130});
    const CurveData curve = AdvanceCurveOf(image);
    const std::array<int, 10> rpm = {300, 1000, 1500, 2000, 3000, 4000, 6000, 8000, 12000, 19100};
    const std::array<int, 10> degrees = {0, 5, 10, 15, 20, 25, 30, 35, 40, 125};
    EXPECT_EQ(curve.rpm, rpm);
    EXPECT_EQ(curve.degrees, degrees);
}

TEST(GraphData, eachMap_itsOwnPagesSpeedsAndRows) {
    ParameterImage image{};
    struct Case {
        FuelMap map;
        int speeds;
        int cells;
        int first_row, last_row;
    };
    const Case cases[] = {{FuelMap::Tp14, kRpmJetTp, kJetTp, 0, 100},
                          {FuelMap::Tp23, kRpmJetTpi, kJetTpi, 0, 100},
                          {FuelMap::Iap, kRpmJetIap, kJetIap, 10, 100}};
    // Every map different, so that one read from another's place shows.
    for (std::size_t m = 0; m < std::size(cases); ++m) {
        const int k = static_cast<int>(m);
        for (int i = 0; i < kMapColumns; ++i)
            image[cases[m].speeds + i] = static_cast<std::uint8_t>(10 * (i + 1) + k);
        for (int i = 0; i < kMapSize; ++i)
            image[cases[m].cells + i] = static_cast<std::uint8_t>(i + 50 * k);
    }
    for (std::size_t m = 0; m < std::size(cases); ++m) {
        const Case& c = cases[m];
        const int k = static_cast<int>(m);
        SCOPED_TRACE(static_cast<int>(c.map));
        const MapData data = MapDataOf(image, c.map);
        EXPECT_EQ(data.map, c.map);
        EXPECT_EQ(data.rpm[0], 1000 + 100 * k);
        EXPECT_EQ(data.rpm[9], 10000 + 100 * k);
        EXPECT_EQ(data.rows[0], c.first_row);
        EXPECT_EQ(data.rows[9], c.last_row);
        EXPECT_EQ(data.rows[2], c.map == FuelMap::Iap ? 30 : 5);
        EXPECT_EQ(data.Cell(0, 0), 50 * k);
        EXPECT_EQ(data.Cell(3, 7), 37 + 50 * k);
        EXPECT_EQ(data.Cell(9, 9), 99 + 50 * k);
    }
}

TEST(GraphData, marks_whereTheMarkingColoursTheCurveOrTheMap) {
    struct Case {
        const char* what;
        std::function<void(Marking&)> mark;
        std::optional<int> curve;
        std::optional<GraphMark> tp14, tp23, iap;
    };
    const Case cases[] = {
        {"nothing marked", [](Marking&) {}, {}, {}, {}, {}},
        {"curve point 3",
         [](Marking& m) { m.advanceSpeed[3] = StatusColour::Lime; },
         3,
         {},
         {},
         {}},
        {"TP14 cell, tuning window",
         [](Marking& m) { m.tp14Cells[47] = StatusColour::Yellow; },
         {},
         GraphMark{47, StatusColour::Yellow},
         {},
         {}},
        {"TP23 cell, lambda in band",
         [](Marking& m) { m.tp23Cells[0] = StatusColour::Fuchsia; },
         {},
         {},
         GraphMark{0, StatusColour::Fuchsia},
         {}},
        {"IAP cell and curve",
         [](Marking& m) {
             m.iapCells[99] = StatusColour::Lime;
             m.advanceSpeed[9] = StatusColour::Lime;
         },
         9,
         {},
         {},
         GraphMark{99, StatusColour::Lime}},
        // Row and axis marks alone mark no cell.
        {"rows and speeds only",
         [](Marking& m) {
             m.tpRowLabels[2] = StatusColour::Lime;
             m.tp14Speed[5] = StatusColour::Lime;
         },
         {},
         {},
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Marking m = NoMarking();
        c.mark(m);
        const std::optional<GraphMark> curve = CurveMarkOf(m);
        EXPECT_EQ(curve ? std::optional<int>(curve->element) : std::nullopt, c.curve);
        EXPECT_EQ(MapMarkOf(m, FuelMap::Tp14), c.tp14);
        EXPECT_EQ(MapMarkOf(m, FuelMap::Tp23), c.tp23);
        EXPECT_EQ(MapMarkOf(m, FuelMap::Iap), c.iap);
    }
}

class GraphWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        Put(image, kRpmAdv, {8, 10, 15, 20, 30, 40, 60, 80, 120, 150});
        Put(image, kAdvance, {5, 8, 12, 18, 24, 30, 32, 34, 34, 30});
        Put(image, kRpmJetTpi, {10, 15, 20, 25, 30, 40, 50, 60, 80, 100});
        for (int i = 0; i < kMapSize; ++i) image[kJetTpi + i] = static_cast<std::uint8_t>(60 + i);
        window.emplace(image, language);
        window->show();
    }
    ParameterImage image{};
    std::uint8_t language = 1;
    std::optional<MapGraphWindow> window;
};

TEST_F(GraphWindow, curve_followsTheImageAndTheMarking) {
    ASSERT_EQ(window->Choice(), EditTable::Curve);
    EXPECT_EQ(window->CurveShown(), AdvanceCurveOf(image));
    EXPECT_EQ(window->CurveShown().rpm[0], 800);
    image[kAdvance + 4] = 40;
    window->Refresh();
    window->RedrawNow();
    EXPECT_EQ(window->CurveShown().degrees[4], 40);

    Marking m = NoMarking();
    m.advanceSpeed[6] = StatusColour::Lime;
    window->Follow(m);
    window->RedrawNow();
    EXPECT_EQ(window->CurveMarkShown(), 6);
    // The tick also brings a change nobody told.
    image[kAdvance + 6] = 20;
    window->Follow(m);
    window->RedrawNow();
    EXPECT_EQ(window->CurveShown().degrees[6], 20);
    EXPECT_EQ(window->CurveMarkShown(), 6) << "the marker moves with its point";
    window->Follow(NoMarking());
    window->RedrawNow();
    EXPECT_EQ(window->CurveMarkShown(), std::nullopt);
}

// The curve's axes start at nought, reach past the highest point so that the operating point's
// marker stands whole on it, and carry round ticks to read the values by: thousands of rpm and
// whole degrees, also for a curve all at nought or at the top of the controls' ranges.
TEST_F(GraphWindow, curveAxes_reachPastTheHighestPointWithRoundTicks) {
    const struct {
        const char* what;
        int last_rpm_byte;  // the last point's speed, hundreds of rpm
        int degrees;        // every point's advance
    } cases[] = {
        {"the last point at 21000 rpm, 125 degrees", 210, 125},
        {"all at nought degrees", 150, 0},
        {"an ordinary curve", 160, 30},
        {"the last point at 20000 rpm", 200, 20},
    };
    const auto axis = [&](Qt::Orientation orientation) {
        const QList<QAbstractAxis*> axes = window->ChartView()->chart()->axes(orientation);
        return axes.size() == 1 ? qobject_cast<QValueAxis*>(axes.front()) : nullptr;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        image[kRpmAdv + 9] = static_cast<std::uint8_t>(c.last_rpm_byte);
        for (int i = 0; i < kAxisLength; ++i)
            image[kAdvance + i] = static_cast<std::uint8_t>(c.degrees);
        Marking m = NoMarking();
        m.advanceSpeed[9] = StatusColour::Lime;
        window->Follow(m);
        window->RedrawNow();
        ASSERT_EQ(window->CurveMarkShown(), 9);
        const QValueAxis* rpm = axis(Qt::Horizontal);
        const QValueAxis* degrees = axis(Qt::Vertical);
        ASSERT_TRUE(rpm && degrees);
        for (const auto& [a, top, unit] : {std::tuple{rpm, 100.0 * c.last_rpm_byte, 1000.0},
                                           std::tuple{degrees, 1.0 * c.degrees, 1.0}}) {
            EXPECT_EQ(a->min(), 0.0);
            EXPECT_GT(a->max(), top) << "the highest point on the axis' end";
            ASSERT_GE(a->tickCount(), 2);
            const double step = (a->max() - a->min()) / (a->tickCount() - 1);
            EXPECT_EQ(std::fmod(step, unit), 0.0) << "ticks every " << step;
        }
    }
}

TEST_F(GraphWindow, hidden_drawsNothingAndShowsTheLatestWhenShownAgain) {
    window->hide();
    image[kAdvance + 2] = 44;
    Marking m = NoMarking();
    m.advanceSpeed[2] = StatusColour::Lime;
    window->Follow(m);
    EXPECT_EQ(window->CurveShown().degrees[2], 12);
    window->show();
    EXPECT_EQ(window->CurveShown().degrees[2], 44);
    EXPECT_EQ(window->CurveMarkShown(), 2);
}

TEST_F(GraphWindow, offscreen_theGridStandsInForTheSurface) {
    EXPECT_FALSE(SurfaceAvailable());
    auto* grid_box = window->findChild<QCheckBox*>(QStringLiteral("GraphGridBox"));
    ASSERT_NE(grid_box, nullptr);
    EXPECT_TRUE(grid_box->isChecked());
    EXPECT_FALSE(grid_box->isEnabled());
    EXPECT_FALSE(grid_box->toolTip().isEmpty()) << "says why";
    EXPECT_FALSE(window->SetSurface(true));
    window->SetChoice(EditTable::Tp23);
    EXPECT_FALSE(window->SurfaceShown());
    EXPECT_TRUE(window->Grid()->isVisible());
    EXPECT_EQ(window->MapShown(), MapDataOf(image, FuelMap::Tp23));
}

// Ticks and edits in quick succession: none draws within its call, the timer (single-shot, a
// fifth of a second at least) draws the newest image and marking once, and a redraw with nothing
// new draws nothing.
TEST_F(GraphWindow, changes_coalescedIntoOneRedrawByTheTimer) {
    window->SetChoice(EditTable::Tp23);
    const auto* timer = window->findChild<QTimer*>(QStringLiteral("GraphRedrawTimer"));
    ASSERT_NE(timer, nullptr);
    EXPECT_GE(timer->interval(), 200);
    EXPECT_TRUE(timer->isSingleShot());
    const MapData before = *window->MapShown();
    const int redraws = window->Redraws();
    Marking m = NoMarking();
    for (int k = 0; k < 20; ++k) {
        SCOPED_TRACE(k);
        image[kJetTpi + k] = static_cast<std::uint8_t>(200 + k);
        if (k % 2) window->Refresh();  // an edit told by the undo history
        m = NoMarking();
        m.tp23Cells[static_cast<std::size_t>(30 + k)] = StatusColour::Lime;
        window->Follow(m);  // a tick
        EXPECT_EQ(window->Redraws(), redraws) << "nothing drawn within the call";
        EXPECT_EQ(window->MapShown(), before);
        EXPECT_EQ(window->MapMarkShown(), std::nullopt);
        EXPECT_TRUE(window->RedrawPending());
    }
    window->RedrawNow();
    EXPECT_EQ(window->Redraws(), redraws + 1);
    EXPECT_FALSE(window->RedrawPending());
    EXPECT_EQ(window->MapShown(), MapDataOf(image, FuelMap::Tp23)) << "the newest image";
    EXPECT_EQ(window->MapMarkShown(), (GraphMark{49, StatusColour::Lime}));
    // Ticks that bring nothing new keep the timer going but draw nothing.
    window->Follow(m);
    window->RedrawNow();
    EXPECT_EQ(window->Redraws(), redraws + 1);
    // Hidden, nothing waits to be drawn: showing it draws afresh.
    window->hide();
    window->Follow(NoMarking());
    EXPECT_FALSE(window->RedrawPending());
    window->show();
    EXPECT_EQ(window->MapMarkShown(), std::nullopt);
}

TEST(GraphSurface, softwareRenderers_byTheirNames) {
    const struct {
        const char* renderer;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"swrast", true},
        {"Software Rasterizer", true},
        {"LLVMPIPE", true},
        {"", true},  // nothing read: the cheap guess
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)", false},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
        {"virgl (Mesa Intel(R) Xe Graphics)", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.renderer);
        EXPECT_EQ(SoftwareRenderer(QString::fromUtf8(c.renderer)), c.software);
    }
}

TEST(GraphSurface, whatComesFirst_theGridWhereDrawnInSoftwareOrNo3dAsked) {
    const struct {
        const char* what;
        bool no_3d;
        std::optional<QString> renderer;
        SurfaceSupport support;
        bool surface_first;
    } cases[] = {
        {"a graphics processor", false, QStringLiteral("Mesa Intel(R) UHD Graphics 620"),
         SurfaceSupport::Hardware, true},
        {"software", false, QStringLiteral("llvmpipe (LLVM 15.0.6, 256 bits)"),
         SurfaceSupport::Software, false},
        {"FENROLA04_NO_3D with a graphics processor", true,
         QStringLiteral("NVIDIA GeForce GTX 1060/PCIe/SSE2"), SurfaceSupport::None, false},
        {"FENROLA04_NO_3D, no context tried", true, std::nullopt, SurfaceSupport::None, false},
        {"no context", false, std::nullopt, SurfaceSupport::None, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SupportFor(c.no_3d, c.renderer), c.support);
        EXPECT_EQ(SurfaceFirst(c.support), c.surface_first);
    }
}

// The grid box as the window opens on a map for each display: ticked where the grid comes first,
// free to untick wherever a surface can be drawn, with the reason in its hint; and opening does
// not build the surface within the call.
TEST_F(GraphWindow, gridBox_byWhatTheDisplayDraws) {
    const struct {
        SurfaceSupport support;
        bool ticked, enabled, hint;
    } cases[] = {{SurfaceSupport::None, true, false, true},
                 {SurfaceSupport::Software, true, true, true},
                 {SurfaceSupport::Hardware, false, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.support));
        MapGraphWindow opened(image, language, nullptr, c.support);
        opened.SetChoice(EditTable::Tp14);
        opened.show();
        const auto* box = opened.findChild<QCheckBox*>(QStringLiteral("GraphGridBox"));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->isChecked(), c.ticked);
        EXPECT_EQ(box->isEnabled(), c.enabled);
        EXPECT_EQ(!box->toolTip().isEmpty(), c.hint);
        EXPECT_EQ(opened.SurfaceWanted(), !c.ticked);
        EXPECT_EQ(opened.findChild<QWidget*>(QStringLiteral("MapSurfaceView")), nullptr)
            << "the surface is built after the window is drawn";
        EXPECT_TRUE(opened.Grid()->isVisible()) << "the grid meanwhile";
        EXPECT_EQ(opened.MapShown(), MapDataOf(image, FuelMap::Tp14));
        // Drawn in software the technician still may ask for the surface.
        EXPECT_EQ(opened.SetSurface(true), c.enabled);
        opened.close();
    }
}

// Where the display must be asked what it draws, the window opens on the grid and asks once it
// has been drawn (offscreen: nothing).
TEST_F(GraphWindow, supportUnknown_askedAfterTheWindowIsDrawn) {
    MapGraphWindow opened(image, language, nullptr, std::nullopt);
    opened.SetChoice(EditTable::Tp14);
    opened.show();
    const auto* box = opened.findChild<QCheckBox*>(QStringLiteral("GraphGridBox"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isChecked());
    EXPECT_FALSE(box->isEnabled()) << "not before the display is asked";
    EXPECT_TRUE(box->toolTip().isEmpty());
    EXPECT_EQ(opened.MapShown(), MapDataOf(image, FuelMap::Tp14));
    for (int i = 0; i < 20 && box->toolTip().isEmpty(); ++i) QApplication::processEvents();
    EXPECT_FALSE(box->toolTip().isEmpty()) << "asked: no 3-D offscreen";
    EXPECT_FALSE(box->isEnabled());
    EXPECT_TRUE(box->isChecked());
}

TEST_F(GraphWindow, grid_paintsEveryCellByValueAndTheMarkedCellInItsColour) {
    window->SetChoice(EditTable::Tp23);
    Marking m = NoMarking();
    m.tp23Cells[57] = StatusColour::Fuchsia;
    m.tp14Cells[12] = StatusColour::Lime;  // another map's cell
    window->Follow(m);
    window->RedrawNow();
    ASSERT_EQ(window->MapMarkShown(), (GraphMark{57, StatusColour::Fuchsia}));
    MapGridView* grid = window->Grid();
    const QImage picture = grid->grab().toImage();
    // Cells from 60 to 159: the lowest pale blue, the highest pale red, the middle near white.
    const struct {
        int row, column;
        QColor colour;
    } cells[] = {{0, 0, HeatColour(0, 0, 2)},
                 {9, 9, HeatColour(2, 0, 2)},
                 {5, 7, kFuchsia},
                 {1, 2, HeatColour(72, 60, 159)}};
    for (const auto& c : cells) {
        SCOPED_TRACE(testing::Message() << c.row << "," << c.column);
        const QRect cell = grid->CellRect(c.row, c.column);
        ASSERT_TRUE(picture.rect().contains(cell)) << "the cell lies inside the view";
        // Beside the frame, away from the number in the middle.
        const QPoint inside = cell.topLeft() + QPoint(5, 5);
        EXPECT_EQ(picture.pixelColor(inside).rgb(), c.colour.rgb());
    }
    // The values themselves: what the grid holds is what it writes.
    EXPECT_EQ(grid->Data().Cell(5, 7), 117);
    image[kJetTpi + 57] = 200;
    window->Refresh();
    window->RedrawNow();
    EXPECT_EQ(window->MapShown()->Cell(5, 7), 200);
    m.tp23Cells[57] = StatusColour::Window;
    window->Follow(m);
    window->RedrawNow();
    EXPECT_EQ(window->MapMarkShown(), std::nullopt);
}

// A screen reader finds the map's values as a table under the window: a row per load and a column
// per speed, described as the grid captions them, each cell the value the grid writes, following a
// change of the image.
TEST_F(GraphWindow, grid_readsAsATableOfTheMapsValues) {
    window->SetChoice(EditTable::Tp23);
    window->RedrawNow();
    MapGridView* grid = window->Grid();
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(grid);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::Table);
    // Reached from the window, as a reader walks it.
    bool reached = false;
    std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* i) {
        reached = reached || i->tableInterface() != nullptr;
        for (int n = 0; n < i->childCount() && !reached; ++n)
            if (QAccessibleInterface* child = i->child(n)) walk(child);
    };
    walk(QAccessible::queryAccessibleInterface(&*window));
    EXPECT_TRUE(reached);
    QAccessibleTableInterface* table = iface->tableInterface();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rowCount(), kMapRows);
    ASSERT_EQ(table->columnCount(), kMapColumns);
    EXPECT_EQ(iface->childCount(), kMapSize);
    const struct {
        int row, column;
        const char* value;
    } cells[] = {{0, 0, "60"}, {9, 9, "159"}, {5, 7, "117"}, {1, 2, "72"}};
    for (const auto& c : cells) {
        SCOPED_TRACE(testing::Message() << c.row << "," << c.column);
        QAccessibleInterface* cell = table->cellAt(c.row, c.column);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->role(), QAccessible::Cell);
        EXPECT_EQ(cell->text(QAccessible::Name).toStdString(), c.value);
        EXPECT_EQ(iface->child(c.row * kMapColumns + c.column), cell);
        QAccessibleTableCellInterface* at = cell->tableCellInterface();
        ASSERT_NE(at, nullptr);
        EXPECT_EQ(at->rowIndex(), c.row);
        EXPECT_EQ(at->columnIndex(), c.column);
        EXPECT_EQ(at->table(), iface);
        EXPECT_EQ(table->rowDescription(c.row), grid->RowText(c.row));
        EXPECT_EQ(table->columnDescription(c.column), grid->SpeedText(c.column));
    }
    EXPECT_EQ(table->cellAt(kMapRows, 0), nullptr);
    EXPECT_EQ(table->cellAt(0, -1), nullptr);
    image[kJetTpi + 57] = 200;
    window->Refresh();
    window->RedrawNow();
    EXPECT_EQ(table->cellAt(5, 7)->text(QAccessible::Name), QStringLiteral("200"));
}

TEST_F(GraphWindow, language_captionsTheChoicesAndAxes) {
    auto* box = window->findChild<QComboBox*>(QStringLiteral("GraphChoiceBox"));
    ASSERT_NE(box, nullptr);
    const struct {
        std::uint8_t language;
        const char* title;
        const char* iap;
    } cases[] = {{0, "Grafy map", "IAP mapa"},
                 {1, "Map graphs", "IAP Map"},
                 {2, "Kennfeld-Grafiken", "IAP Karte"}};
    for (const auto& c : cases) {
        language = c.language;
        window->LanguageChanged();
        EXPECT_EQ(window->windowTitle().toStdString(), c.title);
        EXPECT_EQ(box->itemText(3).toStdString(), c.iap);
    }
}

}  // namespace
}  // namespace fenrola
