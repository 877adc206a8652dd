#include "cli/visible_text.h"

#include <cstdint>

namespace fenrola::cli {

namespace {

void Escape(std::string& out, const char* prefix, std::uint32_t value, int digits) {
    constexpr char kHex[] = "0123456789abcdef";
    out += prefix;
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out += kHex[(value >> shift) & 0xF];
}

bool Continuation(std::string_view text, std::size_t at) {
    return at < text.size() && (static_cast<std::uint8_t>(text[at]) & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 sequence that starts at `at` (no overlong forms, no
// surrogates, nothing above U+10FFFF), with its code point; 0 when there is none.
std::size_t Sequence(std::string_view text, std::size_t at, std::uint32_t* code) {
    const std::uint8_t lead = static_cast<std::uint8_t>(text[at]);
    std::size_t length = 0;
    std::uint8_t low = 0x80, high = 0xBF;  // the allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        *code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        *code = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        *code = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (at + 1 >= text.size()) return 0;
    const std::uint8_t second = static_cast<std::uint8_t>(text[at + 1]);
    if (second < low || second > high) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if (!Continuation(text, at + i)) return 0;
        *code = (*code << 6) | (static_cast<std::uint8_t>(text[at + i]) & 0x3F);
    }
    return length;
}

// Characters that reorder the text around them (bidirectional marks, embeddings, overrides and
// isolates) or break its line, so that a note could show other words than it holds or forge a
// line of the output.
bool Reordering(std::uint32_t code) {
    return code == 0x061C || code == 0x200E || code == 0x200F ||
           (code >= 0x2028 && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
}

}  // namespace

std::string Visible(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::uint8_t byte = static_cast<std::uint8_t>(text[at]);
        if (byte < 0x80) {
            if (byte < 0x20 || byte == 0x7F) {
                Escape(shown, "\\x", byte, 2);
            } else {
                shown += static_cast<char>(byte);
            }
            ++at;
            continue;
        }
        std::uint32_t code = 0;
        const std::size_t length = Sequence(text, at, &code);
        if (length == 0) {
            Escape(shown, "\\x", byte, 2);
            ++at;
        } else if (code <= 0x9F || Reordering(code)) {
            Escape(shown, "\\u", code, 4);
            at += length;
        } else {
            shown.append(text.substr(at, length));
            at += length;
        }
    }
    return shown;
}

}  // namespace fenrola::cli
