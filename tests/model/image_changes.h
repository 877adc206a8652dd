#pragma once
// What an edit did to an image, byte by byte, for the tests of the editing rules.

#include <map>

#include "model/image_layout.h"
#include "model/parameter_image.h"

namespace fenrola {

using Changes = std::map<int, int>;  // image index -> new value

// The bytes that differ between two images, with their values in `after`.
inline Changes ChangedBytes(const ParameterImage& before, const ParameterImage& after) {
    Changes changes;
    for (int i = 0; i < kImageSize; ++i)
        if (before[i] != after[i]) changes[i] = after[i];
    return changes;
}

}  // namespace fenrola
