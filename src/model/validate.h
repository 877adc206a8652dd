#pragma once
// The clamp-and-order pass that every change of the image ends with.

#include <cstdint>

#include "model/parameter_image.h"

namespace fenrola {

// Clamps every checked parameter of pages 1 and 2 and the maps to its bounds and makes the
// speed axes and after-start times strictly ascending. Other bytes are left alone.
void ValidateImage(ParameterImage& image);

// The same, followed by the two program settings checked with it: a language index above 2
// becomes 1 (English) and a serial port number above 10 becomes 1.
void ValidateImage(ParameterImage& image, std::uint8_t& language, std::uint8_t& com_port);

}  // namespace fenrola
