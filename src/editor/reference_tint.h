#pragma once
// How a value's difference to the reference set looks in a field: a tint (orange where it is
// more than the reference's, richer or more advance; blue where less; deeper the further off) and
// a tool tip with the percent.

#include <QColor>
#include <QString>
#include <vector>

#include "model/parameter_image.h"
#include "model/parameters.h"
#include "model/reference_difference.h"

namespace fenrola {

// The full colours of more and of less; a small difference shows a paler one.
inline const QColor kReferenceMore(255, 150, 50);
inline const QColor kReferenceLess(80, 160, 255);

// The field's background: the window colour where equal; from a third of the way to the full
// colour at the smallest difference to the full colour at 20 % and beyond, and where no percent
// can be given.
QColor ReferenceColour(const ReferenceDifference& difference);

// The tints of a grid's elements against the reference.
std::vector<QColor> ReferenceTints(const ParameterImage& now, const ParameterImage& reference,
                                   Grid grid);

// "+21.0 %" as the language writes it; "0 %" for equal values; empty where no percent can be
// given.
QString PercentText(int language, const ReferenceDifference& difference);

// The tool tip: the reference's value and the percent.
QString ReferenceTip(int language, const ReferenceDifference& difference);

}  // namespace fenrola
