#pragma once
// What a graph draws, in the units the editor's controls show: the advance curve's points and a
// fuel map's speeds, rows and cells, taken from the image through the parameter description, and
// the operating point as the tick's marking shows it on the same curve or map.

#include <array>
#include <optional>

#include "model/fuel_maps.h"
#include "model/image_layout.h"
#include "model/parameter_image.h"
#include "monitor/marking.h"
#include "monitor/status_colour.h"

namespace fenrola {

// The tables there are graphs of, in the order the window offers them: the advance curve and the
// fuel maps. MapOf() tells the map a graph shows, none for the curve.
inline constexpr std::array<EditTable, 4> kGraphChoices = {EditTable::Curve, EditTable::Tp14,
                                                           EditTable::Tp23, EditTable::Iap};

// A marked point or cell and the colour the marking gives it.
struct GraphMark {
    int element = 0;  // the curve's point, or a map's cell 10 * row + column
    StatusColour colour = StatusColour::Lime;
    bool operator==(const GraphMark&) const = default;
};

// The advance curve: degrees over engine speed, point i of each.
struct CurveData {
    std::array<int, kAxisLength> rpm{};
    std::array<int, kAxisLength> degrees{};
    bool operator==(const CurveData&) const = default;
};

// A fuel map: the cell of row r and column c is cells[10 * r + c], in percent.
struct MapData {
    FuelMap map = FuelMap::Tp14;
    std::array<int, kMapColumns> rpm{};  // the column speeds
    std::array<int, kMapRows> rows{};    // percent of throttle or intake pressure
    std::array<int, kMapSize> cells{};
    bool operator==(const MapData&) const = default;
    int Cell(int row, int column) const {
        return cells[static_cast<std::size_t>(10 * row + column)];
    }
};

CurveData AdvanceCurveOf(const ParameterImage& image);
MapData MapDataOf(const ParameterImage& image, FuelMap map);

// Where the marking puts the operating point on the advance curve or on a map; none while it
// marks nothing there (engine below the first point or stopped, map inactive, stale values).
std::optional<GraphMark> CurveMarkOf(const Marking& marking);
std::optional<GraphMark> MapMarkOf(const Marking& marking, FuelMap map);

}  // namespace fenrola
