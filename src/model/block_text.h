#pragma once
// Reading a block of numbers pasted from the clipboard: tab-separated fields, one row a line, as
// spreadsheets write them.

#include <cstdint>
#include <string_view>
#include <vector>

#include "lang/messages.h"

namespace fenrola {

// Why a text is not a block of numbers.
enum class BlockTextError : std::uint8_t {
    kNone,
    kEmpty,       // no number at all
    kNotANumber,  // a field that is not a number (also an empty field)
    kRagged,      // rows of different lengths
};

struct BlockText {
    BlockTextError error = BlockTextError::kNone;
    int line = 0;  // the first faulty line and field, from 1; 0 when there is none
    int field = 0;
    std::vector<std::vector<double>> rows;  // empty on an error
};

// The message of a fault: BlockTextEmpty, BlockTextNotANumber (%1 line, %2 field) or
// BlockTextRagged (%1 line); Msg::BlockDone for kNone.
Msg MessageOf(BlockTextError error);

// Fields are separated by tabs and lines by "\n" or "\r\n"; trailing line ends are ignored.
// A field is a number with an optional sign and a decimal point or comma, blanks around it
// allowed; no exponent and no digit grouping (a comma is always the decimal one). A number that
// reads as thousands in another language (one to three digits, not starting with 0, a separator,
// three digits: "1,500", "12.500") is refused rather than guessed.
BlockText ParseBlockText(std::string_view text);

}  // namespace fenrola
