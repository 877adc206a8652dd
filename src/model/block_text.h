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
    kThousands,   // a number that may carry a thousands separator ("4,500", "12.500")
};

struct BlockText {
    BlockTextError error = BlockTextError::kNone;
    int line = 0;  // the first faulty line and field, from 1; 0 when there is none
    int field = 0;
    std::vector<std::vector<double>> rows;  // empty on an error
};

// The message of a fault: BlockTextEmpty, BlockTextNotANumber (%1 line, %2 field),
// BlockTextRagged (%1 line) or BlockTextThousands (%1 line, %2 field); Msg::BlockDone for kNone.
Msg MessageOf(BlockTextError error);

// Fields are separated by tabs and lines by "\n" or "\r\n"; trailing line ends are ignored.
// A field is a number with an optional sign and a decimal point or comma, blanks around it
// allowed; no exponent and no digit grouping (a comma is always the decimal one). One to three
// digits not starting with 0, a separator and three digits ("4,500", "12.500") are thousands with
// one language's grouping and decimals with another's: when the values pasted into can be 1000
// or more (`thousands`, see HoldsThousands), such a number is refused (kThousands) rather than
// guessed; otherwise it can only be decimals.
BlockText ParseBlockText(std::string_view text, bool thousands = true);

}  // namespace fenrola
