#pragma once
// Keeping a table's shape over engine speed when its speeds change: the fuel maps' cells and the
// advance curve's points are re-interpolated from the speeds they stood on onto the new ones.

#include "model/parameter_image.h"

namespace fenrola {

// Every fuel map, and the advance curve, whose speeds differ between `before` and `image` while its
// values do not: each row's (each curve's) values are read off the old speeds at the new ones,
// straight between two speeds and held at the ends, rounded to whole stored steps. A table whose
// values changed too is left as it stands. Returns how many tables were re-interpolated.
int KeepShapeOverSpeed(const ParameterImage& before, ParameterImage& image);

// A line's value at `rpm` over the points (speeds[i], values[i]), speeds ascending: straight
// between two points, the end's value beyond either end; a speed given twice takes the first.
double ValueAtSpeed(const int* speeds, const int* values, int count, double rpm);

}  // namespace fenrola
