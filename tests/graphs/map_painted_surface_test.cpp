// The fuel map's surface painted without OpenGL, offscreen: the cells' tints where their quads
// are drawn, the marked cell in the marking's colour, a repaint for each change and none for
// what changes nothing, turning it by the mouse; and the graphs window showing it where OpenGL
// is drawn in software and the technician unticks the grid.
#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QTest>
#include <cmath>
#include <functional>

#include "editor/colours.h"
#include "graphs/graph_data.h"
#include "graphs/map_graph_window.h"
#include "graphs/map_grid_view.h"
#include "graphs/map_painted_surface.h"
#include "model/image_layout.h"
#include "monitor/marking.h"

namespace fenrola {
namespace {

// A map whose speeds run 1000..10000 rpm, its cells from `cell(row, column)`.
MapData MapOf(const std::function<int(int, int)>& cell) {
    MapData data;
    data.map = FuelMap::Tp14;
    for (int c = 0; c < kMapColumns; ++c) data.rpm[static_cast<std::size_t>(c)] = 1000 * (c + 1);
    for (int r = 0; r < kMapRows; ++r)
        data.rows[static_cast<std::size_t>(r)] = RowValue(data.map, r);
    for (int r = 0; r < kMapRows; ++r)
        for (int c = 0; c < kMapColumns; ++c)
            data.cells[static_cast<std::size_t>(10 * r + c)] = cell(r, c);
    return data;
}

// How warm a colour is: red over blue.
int Warmth(const QColor& colour) {
    return colour.red() - colour.blue();
}

class PaintedSurface : public ::testing::Test {
  protected:
    void SetUp() override {
        surface.resize(640, 480);
        surface.SetAxisTitles(QStringLiteral("Speed [rpm]"), QStringLiteral("Throttle [%]"),
                              QStringLiteral("Injection [%]"));
    }
    QColor ColourAt(const QImage& picture, QPointF at) const {
        const QPoint pixel = at.toPoint();
        EXPECT_TRUE(picture.rect().contains(pixel)) << "drawn inside the widget";
        return picture.pixelColor(pixel);
    }
    MapPaintedSurface surface;
};

// The middle of a low quad and of a high one, where the projection puts them, tinted cool and
// warm: across the speeds, in depth along the rows, and flat where every cell is equal.
TEST_F(PaintedSurface, quadsTintedByTheirCellsWhereTheyAreDrawn) {
    const struct {
        const char* what;
        std::function<int(int, int)> cell;
        int low_row, low_column, high_row, high_column;
    } cases[] = {
        {"rising with the speed", [](int, int c) { return 40 + 20 * c; }, 4, 0, 4, 8},
        {"rising with the load", [](int r, int) { return 40 + 20 * r; }, 0, 4, 8, 4},
        {"falling with the load", [](int r, int) { return 220 - 20 * r; }, 8, 4, 0, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        surface.SetData(MapOf(c.cell));
        const QImage picture = surface.grab().toImage();
        const QColor low = ColourAt(picture, surface.PointOf(c.low_row + 0.5, c.low_column + 0.5));
        const QColor high =
            ColourAt(picture, surface.PointOf(c.high_row + 0.5, c.high_column + 0.5));
        EXPECT_LT(Warmth(low), -40) << "blue: " << qPrintable(low.name());
        EXPECT_GT(Warmth(high), 40) << "red: " << qPrintable(high.name());
    }
    // A peak stands above the line between its neighbours (on a plane it would lie on it).
    surface.SetData(MapOf([](int r, int c) { return r == 4 && c == 4 ? 200 : 50; }));
    for (const auto& [dr, dc] : {std::pair{1, 0}, std::pair{0, 1}}) {
        const double between =
            (surface.PointOf(4 - dr, 4 - dc).y() + surface.PointOf(4 + dr, 4 + dc).y()) / 2;
        EXPECT_LT(surface.PointOf(4, 4).y(), between - 40);
    }
    // All equal (nothing read yet): the middle of the gradient everywhere, no division by nought.
    surface.SetData(MapOf([](int, int) { return 0; }));
    const QImage flat = surface.grab().toImage();
    for (const auto& [r, c] : {std::pair{0, 0}, std::pair{4, 4}, std::pair{8, 8}}) {
        const QColor colour = ColourAt(flat, surface.PointOf(r + 0.5, c + 0.5));
        EXPECT_LT(std::abs(Warmth(colour)), 20) << qPrintable(colour.name());
        EXPECT_GT(colour.green(), 150) << qPrintable(colour.name());
    }
}

TEST_F(PaintedSurface, markedCellInTheMarkingsColour) {
    surface.SetData(MapOf([](int r, int c) { return 60 + r + 10 * c; }));
    const QPointF at = surface.PointOf(5, 7);
    EXPECT_NE(ColourAt(surface.grab().toImage(), at).rgb(), kFuchsia.rgb()) << "before marking";
    for (const StatusColour colour :
         {StatusColour::Fuchsia, StatusColour::Lime, StatusColour::Yellow}) {
        SCOPED_TRACE(static_cast<int>(colour));
        surface.SetMark(GraphMark{57, colour});
        EXPECT_EQ(ColourAt(surface.grab().toImage(), at).rgb(), ToColour(colour).rgb());
    }
    // Another cell marked: this one is the surface's own colour again.
    surface.SetMark(GraphMark{12, StatusColour::Fuchsia});
    const QImage picture = surface.grab().toImage();
    EXPECT_NE(ColourAt(picture, at).rgb(), kFuchsia.rgb());
    EXPECT_EQ(ColourAt(picture, surface.PointOf(1, 2)).rgb(), kFuchsia.rgb());
    surface.SetMark(std::nullopt);
    EXPECT_NE(ColourAt(surface.grab().toImage(), surface.PointOf(1, 2)).rgb(), kFuchsia.rgb());
}

// Counts the paints of one widget.
class PaintCounter : public QObject {
  public:
    int paints = 0;

  protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// Each change is painted once, with the next pass of the event loop; what shows nothing new is
// not painted at all, as the tick hands the same map and mark over and over.
TEST_F(PaintedSurface, repaintedForChangesOnly) {
    const MapData map = MapOf([](int r, int c) { return 50 + 3 * r + 5 * c; });
    MapData other = map;
    other.cells[44] = 200;
    surface.SetData(map);
    surface.SetMark(GraphMark{44, StatusColour::Lime});
    surface.show();
    QApplication::processEvents();
    PaintCounter counter;
    surface.installEventFilter(&counter);
    const struct {
        const char* what;
        std::function<void()> change;
        int paints;
    } cases[] = {
        {"the same map", [&] { surface.SetData(map); }, 0},
        {"the same mark",
         [&] {
             surface.SetMark(GraphMark{44, StatusColour::Lime});
         },
         0},
        {"the same titles",
         [&] {
             surface.SetAxisTitles(QStringLiteral("Speed [rpm]"), QStringLiteral("Throttle [%]"),
                                   QStringLiteral("Injection [%]"));
         },
         0},
        {"a cell changed", [&] { surface.SetData(other); }, 1},
        {"the mark's colour",
         [&] {
             surface.SetMark(GraphMark{44, StatusColour::Yellow});
         },
         1},
        {"the mark moved",
         [&] {
             surface.SetMark(GraphMark{45, StatusColour::Yellow});
         },
         1},
        {"the mark gone", [&] { surface.SetMark(std::nullopt); }, 1},
        {"a map and a mark at once",
         [&] {
             surface.SetData(map);
             surface.SetMark(GraphMark{3, StatusColour::Lime});
         },
         1},
        {"another language's titles",
         [&] {
             surface.SetAxisTitles(QStringLiteral("Drehzahl [rpm]"), QStringLiteral("Drossel [%]"),
                                   QStringLiteral("Einspritzung [%]"));
         },
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        counter.paints = 0;
        c.change();
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_EQ(counter.paints, c.paints);
    }
    EXPECT_EQ(surface.Data(), map);
    EXPECT_EQ(surface.Mark(), (GraphMark{3, StatusColour::Lime}));
}

// Dragging across turns it about the upright, up and down tilts it, never below the floor.
TEST_F(PaintedSurface, draggedToTurn) {
    surface.SetData(MapOf([](int r, int c) { return 50 + 3 * r + 5 * c; }));
    surface.show();
    const double yaw = surface.Yaw();
    const QPointF before = surface.PointOf(9, 9);
    QTest::mousePress(&surface, Qt::LeftButton, {}, QPoint(300, 200));
    QTest::mouseMove(&surface, QPoint(350, 200));
    QTest::mouseRelease(&surface, Qt::LeftButton, {}, QPoint(350, 200));
    EXPECT_NE(surface.Yaw(), yaw);
    EXPECT_NE(surface.PointOf(9, 9), before);
    surface.Turn(surface.Yaw(), 200);
    EXPECT_LE(surface.Pitch(), 85);
    surface.Turn(surface.Yaw(), -30);
    EXPECT_GE(surface.Pitch(), 5);
    // A move without the button held turns nothing.
    const double still = surface.Yaw();
    QTest::mouseMove(&surface, QPoint(100, 100));
    EXPECT_EQ(surface.Yaw(), still);
}

// Where OpenGL is drawn in software: the grid first, the painted surface once the grid is
// unticked, following the image and the marking, and the grid again when ticked.
TEST(PaintedSurfaceWindow, softwareRenderer_paintedSurfaceWhenTheGridIsUnticked) {
    ParameterImage image{};
    for (int i = 0; i < kAxisLength; ++i)
        image[kRpmJetTpi + i] = static_cast<std::uint8_t>(10 + 10 * i);
    for (int i = 0; i < kMapSize; ++i) image[kJetTpi + i] = static_cast<std::uint8_t>(60 + i);
    const std::uint8_t language = 1;
    MapGraphWindow window(image, language, nullptr, SurfaceSupport::Software);
    window.SetChoice(EditTable::Tp23);
    window.show();
    auto* box = window.findChild<QCheckBox*>(QStringLiteral("GraphGridBox"));
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->isChecked());
    EXPECT_TRUE(window.Grid()->isVisible());

    box->click();
    for (int i = 0; i < 20 && !window.SurfaceShown(); ++i) QApplication::processEvents();
    ASSERT_TRUE(window.SurfaceShown());
    auto* painted = window.findChild<MapPaintedSurface*>(QStringLiteral("MapPaintedSurface"));
    ASSERT_NE(painted, nullptr) << "painted, not OpenGL's";
    EXPECT_TRUE(painted->isVisible());
    EXPECT_FALSE(window.Grid()->isVisible());
    EXPECT_EQ(window.MapShown(), MapDataOf(image, FuelMap::Tp23));
    EXPECT_FALSE(painted->accessibleName().isEmpty()) << "named for a screen reader";

    image[kJetTpi + 57] = 200;
    Marking m = NoMarking();
    m.tp23Cells[57] = StatusColour::Fuchsia;
    window.Follow(m);
    EXPECT_EQ(painted->Mark(), std::nullopt) << "nothing drawn within the tick";
    window.RedrawNow();
    EXPECT_EQ(painted->Data().Cell(5, 7), 200);
    EXPECT_EQ(window.MapMarkShown(), (GraphMark{57, StatusColour::Fuchsia}));
    const QImage picture = painted->grab().toImage();
    EXPECT_EQ(picture.pixelColor(painted->PointOf(5, 7).toPoint()).rgb(), kFuchsia.rgb());

    box->click();
    EXPECT_FALSE(window.SurfaceShown());
    EXPECT_TRUE(window.Grid()->isVisible());
    EXPECT_EQ(window.MapMarkShown(), (GraphMark{57, StatusColour::Fuchsia}));
}

}  // namespace
}  // namespace fenrola
