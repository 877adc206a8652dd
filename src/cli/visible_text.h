#pragma once
// Text from outside the tool (notes, file names, the unit's identity, what a database or the
// system says) as the command line prints it: control characters shown as escapes, so that no
// stored text can move the cursor, clear or retitle a terminal, or forge a line of the output.

#include <string>
#include <string_view>

namespace fenrola::cli {

// The text with each C0 control character (tab and line end among them), DEL and each byte that
// is not part of well-formed UTF-8 written as \xHH, and each C1 control character (U+0080 to
// U+009F) and each character that reorders the text or breaks its line (U+061C, U+200E, U+200F,
// U+2028 to U+202E, U+2066 to U+2069) as \uHHHH, in lower-case hex. Everything else is kept as
// it is.
std::string Visible(std::string_view text);

}  // namespace fenrola::cli
