#pragma once
// The *.ign parameter file: the editable part of the image as text, in the units the user sees.
// Writing and reading are both driven by the file keys of the parameter description.

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string_view>
#include <vector>

#include "model/parameter_image.h"

namespace fenrola {

inline constexpr std::string_view kParameterFileHeader = "KORVELAN_KEY";

// Characters of a token the reader keeps. A longer token stays one token: it can match no key,
// and when it is all digits it is still a number (taken modulo 65536 as it is read).
inline constexpr std::size_t kMaxTokenLength = 272;

// Writes the whole file: CR LF line ends, no line end after the last value. The stream should be
// opened in binary mode so that the line ends reach the file unchanged.
void WriteParameterFile(std::ostream& out, const ParameterImage& image, bool ext_monitor);

// What reading a parameter file found.
struct ParameterFileResult {
    bool accepted = false;              // the header key followed by version 38 was found
    std::optional<bool> ext_monitor{};  // the last EXT_MON value of an accepted file
    // The keys of an accepted file, in file order, that it did not give all their values: keys
    // it never names, and a key whose values the file ended in; empty for a whole file and for
    // a rejected one.
    std::vector<std::string_view> missing_keys{};
    // The file stops short of the written layout: it ended among a key's values, or every key it
    // lacks comes after all the keys it gives, as in a file cut between two lines. A file that
    // lacks keys among those it gives only lacks them.
    bool ended_early = false;
};

// Applies an accepted file's values to the image, key by key, without range checks (the caller
// validates afterwards); a rejected file changes nothing. Tokens are separated by blanks, tabs,
// CR and LF only; a number is a token of decimal digits only. A token that is not a number where
// a value is expected gives that value and every remaining value of the key the last number read
// as a value (the header's version before any other), and is then examined as a key. The stream
// is read one character at a time, never held whole. Errors of the stream end reading as if the
// file ended there; no exception leaves this function.
ParameterFileResult ReadParameterFile(std::istream& in, ParameterImage& image) noexcept;

// The set a file holds on its own, as comparing and the command line take it: its values over
// zeros, then the type settings of its BIKE and the validation, as Open does. Nothing for a file
// that is not a parameter file; `result` (if given) says what reading found.
std::optional<ParameterImage> LoadParameterSet(std::istream& in,
                                               ParameterFileResult* result = nullptr);

}  // namespace fenrola
