#include "model/fuel_maps.h"

namespace fenrola {

std::optional<FuelMap> FindFuelMap(std::string_view name) {
    for (const FuelMapDef& def : kFuelMapDefs) {
        if (def.name == name) return def.id;
    }
    return std::nullopt;
}

std::string RowCaption(FuelMap map, int row) {
    return std::to_string(RowValue(map, row)) + '%';
}

std::optional<FuelMap> MapOfGrid(Grid grid) {
    for (const FuelMapDef& def : kFuelMapDefs) {
        if (def.cells == grid) return def.id;
    }
    return std::nullopt;
}

}  // namespace fenrola
