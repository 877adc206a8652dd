#pragma once
// Parameter sets for the soaks: random but valid, and compared on the pages a transfer writes.

#include <random>

#include "model/bike_types.h"
#include "model/image_layout.h"
#include "model/parameter_image.h"
#include "model/validate.h"

namespace fenrola {

inline ParameterImage RandomValidImage(std::mt19937& rng) {
    ParameterImage image;
    image[kBike] = static_cast<std::uint8_t>(rng() % kBikeTypeCount);
    LoadDefaults(image);
    for (int k = 0; k < 60; ++k)
        image[kPageSize + static_cast<int>(rng() % (kImageSize - kPageSize))] =
            static_cast<std::uint8_t>(rng());
    ValidateImage(image);
    return image;
}

inline bool PagesEqual(const ParameterImage& a, const ParameterImage& b) {
    for (int i = kPageSize; i < kImageSize; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

}  // namespace fenrola
