/*
 * Answers questions about the editor's tables and the fuel maps by searching or switching over the
 * definitions in kFuelMapDefs and kCurveDefs. A table is first tried as a fuel map through MapOf;
 * only when that gives none is it looked up as a curve, so CurveOfTable sees only the two curve
 * tables.
 */
#include "model/fuel_maps.h"

namespace fenrola {
namespace {

// The curve of a table that is not a fuel map.
const CurveDef& CurveOfTable(EditTable table) {
    // Any table but Servo gets the advance curve.
    return CurveDefOf(table == EditTable::Servo ? Curve::Servo : Curve::Advance);
}

}  // namespace

std::optional<FuelMap> FindFuelMap(std::string_view name) {
    for (const FuelMapDef& def : kFuelMapDefs) {
        // The comparison is exact and case-sensitive, so "tp14" finds nothing.
        if (def.name == name) return def.id;
    }
    return std::nullopt;
}

std::string RowCaption(FuelMap map, int row) {
    return std::to_string(RowValue(map, row)) + '%';
}

std::optional<FuelMap> MapOfGrid(Grid grid) {
    for (const FuelMapDef& def : kFuelMapDefs) {
        // Only the cells grids match; a map's speed grid gives none.
        if (def.cells == grid) return def.id;
    }
    return std::nullopt;
}

std::optional<FuelMap> MapOf(EditTable table) {
    switch (table) {
        case EditTable::Tp14:
            return FuelMap::Tp14;
        case EditTable::Tp23:
            return FuelMap::Tp23;
        case EditTable::Iap:
            return FuelMap::Iap;
        case EditTable::Curve:
        case EditTable::Servo:
            break;
    }
    return std::nullopt;
}

EditTable TableOf(FuelMap map) {
    switch (map) {
        case FuelMap::Tp14:
            return EditTable::Tp14;
        case FuelMap::Tp23:
            return EditTable::Tp23;
        case FuelMap::Iap:
            return EditTable::Iap;
    }
    // Reached only for a value outside the enumerators.
    return EditTable::Tp14;
}

Grid ValuesOf(EditTable table) {
    if (const std::optional<FuelMap> map = MapOf(table)) return MapDef(*map).cells;
    return CurveOfTable(table).values;
}

TableButtons ButtonsOf(EditTable table) {
    if (const std::optional<FuelMap> map = MapOf(table)) {
        const FuelMapDef& def = MapDef(*map);
        return {def.minus_button, def.plus_button, def.all_box};
    }
    const CurveDef& def = CurveOfTable(table);
    return {def.minus_button, def.plus_button, def.all_box};
}

Msg TitleOf(EditTable table) {
    if (const std::optional<FuelMap> map = MapOf(table)) return MapDef(*map).title;
    return CurveOfTable(table).title;
}

std::optional<EditTable> TableOfPage(int page_index) {
    // A table sits on the page of the values its - / + move.
    for (const EditTable table : kEditTables) {
        const ParameterDef* def = ParameterOfGrid(ValuesOf(table));
        if (def != nullptr && TabIndex(def->page) == page_index) return table;
    }
    return std::nullopt;
}

}  // namespace fenrola
