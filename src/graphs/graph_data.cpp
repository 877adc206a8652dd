/*
 * Turns the parameter image into what the graphs draw, and reads the tick's marking for the
 * element to highlight. Each grid's elements are converted with ToShown and held to their
 * control's range through the grid's parameter description, so a graph shows the numbers the
 * editor's boxes do. A map's row values come from RowValue, not from the image. A marking field
 * marks an element only where its colour is neither Window nor ButtonFace.
 */
#include "graphs/graph_data.h"

#include <span>

#include "model/parameters.h"

namespace fenrola {

namespace {

// The values of a grid as its controls show them: converted, then held to the control's range.
template <std::size_t N>
std::array<int, N> ShownOf(const ParameterImage& image, Grid grid) {
    std::array<int, N> shown{};
    const ParameterDef* def = ParameterOfGrid(grid);
    // A grid with no parameter description gives all zeros.
    if (!def) return shown;
    // Only elements within both the parameter's count and the array's size are read; any further
    // entries stay zero.
    for (int e = 0; e < def->count && e < static_cast<int>(N); ++e)
        shown[static_cast<std::size_t>(e)] =
            ClampToRange(*def, e, ToShown(*def, image[ElementIndex(*def, e)]));
    return shown;
}

// The one element a marking field shows in a colour other than the edit box's own.
template <std::size_t N>
std::optional<GraphMark> MarkIn(const std::array<StatusColour, N>& colours) {
    // The first element in another colour wins; any later one is ignored.
    for (std::size_t i = 0; i < N; ++i) {
        if (colours[i] != StatusColour::Window && colours[i] != StatusColour::ButtonFace)
            return GraphMark{static_cast<int>(i), colours[i]};
    }
    return std::nullopt;
}

}  // namespace

CurveData AdvanceCurveOf(const ParameterImage& image) {
    const CurveDef& curve = CurveDefOf(Curve::Advance);
    return {ShownOf<kAxisLength>(image, curve.speeds), ShownOf<kAxisLength>(image, curve.values)};
}

MapData MapDataOf(const ParameterImage& image, FuelMap map) {
    const FuelMapDef& def = MapDef(map);
    MapData data;
    data.map = map;
    data.rpm = ShownOf<kMapColumns>(image, def.speeds);
    for (int r = 0; r < kMapRows; ++r) data.rows[static_cast<std::size_t>(r)] = RowValue(map, r);
    data.cells = ShownOf<kMapSize>(image, def.cells);
    return data;
}

std::optional<GraphMark> CurveMarkOf(const Marking& marking) {
    return MarkIn(marking.advanceSpeed);
}

std::optional<GraphMark> MapMarkOf(const Marking& marking, FuelMap map) {
    switch (map) {
        case FuelMap::Tp14:
            return MarkIn(marking.tp14Cells);
        case FuelMap::Tp23:
            return MarkIn(marking.tp23Cells);
        case FuelMap::Iap:
            return MarkIn(marking.iapCells);
    }
    // Reached only by a FuelMap value outside the three named maps.
    return std::nullopt;
}

}  // namespace fenrola
