#pragma once
// The type settings in a technician's words, in the three languages (English outside 0..2), as
// UTF-8: which type, which settings and with which values, and that a parameter file does not
// carry them. The window, the comparison's text and the command line all say it this way.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/bike_types.h"
#include "model/parameter_image.h"
#include "model/set_compare.h"

namespace fenrola {

// A type's name, or its code when it is none of the types.
std::string TypeLabel(int code);

// The name of the type setting at an image index: the reference angle, or a type setting.
std::string TypeSettingName(int language, int image_index);
// Its place: "page 1, byte 7".
std::string TypeSettingPlaceText(int language, int image_index);

// "reference angle 60° instead of 100°, page 1 byte 10: 1 instead of 0, page 2 bytes 30–39:
// 10 of 10 values other": a is what a set holds, b what it is compared with; a table of the type
// settings is summed up in one item.
std::string TypeSettingItems(int language, const std::vector<TypeSettingDifference>& bytes);

// "editor: type settings other than those of type ... – ..." for a set called `name`.
std::string TypeSettingsOffText(int language, std::string_view name, const TypeSettingsOff& off);

// That a parameter file does not carry them and what opening or programming a set does.
std::string NotInFileText(int language);

// Why a verify failed at `page`, when the unit's answer for it (`unit_page`) differs from the
// set in type settings: the page, the set's type, the parameters that differ too, the settings
// with the unit's and the set's values, and that a file does not carry them. Empty when no type
// setting differs (or the two are of different types: BIKE says it then).
std::string VerifyMismatchText(int language, const ParameterImage& set, int page,
                               std::span<const std::uint8_t> unit_page);

}  // namespace fenrola
