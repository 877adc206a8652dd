#pragma once
// The motorcycle types: the type selector's items and their codes, the bytes that follow from the
// type alone, and the default parameter set of each type.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/image_layout.h"
#include "model/parameter_image.h"

namespace fenrola {

// The motorcycle type as stored in BIKE (page 1 byte 0); 0..28 are the known types.
using BikeCode = std::uint8_t;

inline constexpr int kBikeTypeCount = 29;
inline constexpr int kBikeItemCount = 30;  // the types and the " ----" item
inline constexpr int kNoBikeItem = 29;     // " ----": selects no type

// The image bytes that follow from the type alone; the user never sees them. An empty optional
// is a byte the type does not write, so it keeps whatever it held.
struct TypeSettings {
    std::uint8_t reference_angle = 0;  // page 1 byte 7
    std::uint8_t byte10 = 0;           // page 1 byte 10
    std::uint8_t byte26 = 0;           // page 1 byte 26
    std::uint8_t byte27 = 0;           // page 1 byte 27
    std::optional<std::uint8_t> byte39{};
    std::array<std::uint8_t, kAxisLength> table1{};                 // page 2 bytes 30-39
    std::optional<std::array<std::uint8_t, kAxisLength>> table2{};  // page 2 bytes 90-99
};

// What the window shows and checks differently from one type to another. A code outside 0..28
// has the defaults.
struct BikeFeatures {
    bool h_injectors = false;          // a second set of injectors: the 14H and 23H times shown
    bool display = false;              // a dashboard display that can show the temperature
    bool ckps = true;                  // a crank pick-up the monitor reports on
    bool cmps = true;                  // a cam pick-up the monitor reports on
    bool upper_pressure_limit = true;  // pressure sensors fail above their upper raw bound too

    bool operator==(const BikeFeatures&) const = default;
};

// The features of a code.
BikeFeatures FeaturesOf(int code);

// Text of a selector item, UTF-8, blanks included; empty outside 0..29.
std::string_view BikeItemText(int item);

// Code stored for a selector item; none for " ----" and for items outside the list.
std::optional<BikeCode> BikeCodeOfItem(int item);

// Selector item that shows a stored code; kNoBikeItem for a code outside 0..28.
int ItemOfBikeCode(int code);

// The type settings of a code; none outside 0..28.
std::optional<TypeSettings> TypeSettingsOf(int code);

// Writes the type settings of the image's BIKE code; a code outside 0..28 writes nothing.
void ApplyTypeSettings(ParameterImage& image);

// Whether a type setting of some type lives at that image index (the bytes of TypeSettings).
bool IsTypeSettingByte(int image_index);

// One type-setting byte with two values: of two sets, or of a set and of its type.
struct TypeSettingDifference {
    int image_index = 0;
    std::uint8_t a = 0;
    std::uint8_t b = 0;

    bool operator==(const TypeSettingDifference&) const = default;
};

// Where the image's type settings are not those of its BIKE type, in image order: a the image's
// byte, b the type's. Only the bytes the type writes count; nothing for a code outside 0..28.
// A unit holds whatever was last programmed into it, which need not follow its type.
std::vector<TypeSettingDifference> TypeSettingsOffType(const ParameterImage& image);

// The type's name as the selector shows it, its inner padding made one blank; empty outside
// 0..28.
std::string BikeTypeName(int code);

// Writes the defaults common to all types and those of the image's BIKE code, then its type
// settings. Page 0, BIKE and bytes no parameter holds are left alone.
void LoadDefaults(ParameterImage& image);

}  // namespace fenrola
