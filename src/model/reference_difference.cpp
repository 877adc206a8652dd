/*
 * Compares values with a reference set's: DifferenceOf gives one pair's side and percent, and
 * GridDifferences runs it over a grid parameter's elements after turning both stored bytes into
 * shown units.
 */
#include "model/reference_difference.h"

namespace fenrola {

ReferenceDifference DifferenceOf(int value, int reference) {
    // Percent starts empty and only a nonzero reference fills it: value 5 against 0 is kMore with
    // no percent; 110 against 100 gives +10.
    ReferenceDifference d{value, reference, ReferenceSide::kEqual, std::nullopt};
    if (value == reference) {
        d.percent = 0.0;
        return d;
    }
    d.side = value > reference ? ReferenceSide::kMore : ReferenceSide::kLess;
    // The advance can be negative: the percent is of the reference's size, so that more stays
    // a positive percent.
    if (reference != 0)
        d.percent = 100.0 * (value - reference) / (reference < 0 ? -reference : reference);
    return d;
}

std::vector<ReferenceDifference> GridDifferences(const ParameterImage& now,
                                                 const ParameterImage& reference, Grid grid) {
    const ParameterDef* def = ParameterOfGrid(grid);
    if (!def) return {};
    std::vector<ReferenceDifference> out;
    out.reserve(static_cast<std::size_t>(def->count));
    for (int e = 0; e < def->count; ++e) {
        const int index = ElementIndex(*def, e);
        out.push_back(DifferenceOf(ToShown(*def, now[index]), ToShown(*def, reference[index])));
    }
    return out;
}

}  // namespace fenrola
