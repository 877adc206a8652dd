#pragma once
// The features of every type code, written out by hand, plus codes outside the types, which
// behave as a type without exceptions.

#include <cstdint>

namespace fenrola::testing {

struct BikeFeatureCase {
    int code;
    bool h_injectors;
    bool display;
    bool ckps;
    bool cmps;
    bool upper_pressure_limit;
};

// clang-format off
inline constexpr BikeFeatureCase kBikeFeatureCases[] = {
    // code  H inj  display ckps   cmps   upper limit
    {0,  false, false, true,  true,  true},
    {1,  false, false, false, true,  false},
    {2,  false, false, true,  true,  true},
    {3,  true,  false, true,  true,  true},
    {4,  false, false, true,  true,  true},
    {5,  false, false, true,  true,  true},
    {6,  false, false, true,  true,  true},
    {7,  false, false, true,  true,  true},
    {8,  false, false, true,  true,  true},
    {9,  false, false, true,  true,  true},
    {10, false, false, true,  true,  true},
    {11, false, false, true,  false, true},
    {12, false, false, true,  true,  true},
    {13, false, false, true,  true,  true},
    {14, false, false, true,  true,  true},
    {15, false, false, true,  true,  true},
    {16, false, false, true,  true,  true},
    {17, true,  false, true,  true,  true},
    {18, false, true,  true,  true,  true},
    {19, false, true,  true,  true,  true},
    {20, true,  false, true,  true,  true},
    {21, false, false, true,  true,  true},
    {22, true,  false, true,  true,  true},
    {23, false, false, true,  true,  true},
    {24, false, false, true,  true,  true},
    {25, false, false, true,  false, true},
    {26, true,  false, true,  true,  true},
    {27, false, true,  true,  true,  true},
    {28, false, false, true,  true,  true},
    {29, false, false, true,  true,  true},   // the first code without a type
    {255, false, false, true,  true,  true},
};
// clang-format on

}  // namespace fenrola::testing
