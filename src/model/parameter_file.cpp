#include "model/parameter_file.h"
#include "model/bike_types.h"
#include "model/validate.h"

#include <algorithm>
#include <cstdint>
#include <istream>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "model/parameters.h"

namespace fenrola {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr int kClosingLineWidth = 12;  // the blank line that closes a map
constexpr int kHeaderGap = 2;          // blanks between the header key and the version field
constexpr int kVersionWidth = 3;

// Appends value right-aligned in width columns (wider when it has more digits).
void AppendRight(std::string& line, int value, int width) {
    const std::string digits = std::to_string(value);
    if (static_cast<int>(digits.size()) < width)
        line.append(static_cast<std::size_t>(width) - digits.size(), ' ');
    line += digits;
}

int ShownValue(const ParameterElement& value, const ParameterImage& image, bool ext_monitor) {
    const ParameterDef& def = *value.def;
    if (!InImage(def)) return ext_monitor ? 1 : 0;
    return ToShown(def, image[ElementIndex(def, value.element)]);
}

void AppendKeyLines(std::vector<std::string>& lines, const FileKey& key,
                    const ParameterImage& image, bool ext_monitor) {
    std::string line(key.key);
    if (static_cast<int>(line.size()) < key.lead_width)
        line.append(static_cast<std::size_t>(key.lead_width) - line.size(), ' ');
    for (std::size_t v = 0; v < key.values.size(); ++v) {
        if (key.per_line > 0 && v > 0 && v % static_cast<std::size_t>(key.per_line) == 0) {
            lines.push_back(std::move(line));
            line.assign(static_cast<std::size_t>(key.continuation_width), ' ');
        }
        const ParameterElement& value = key.values[v];
        AppendRight(line, ShownValue(value, image, ext_monitor), key.field_width);
        // Numbers carry a blank after them; flags end at their digit.
        if (value.def->kind == ValueKind::kNumber) line += ' ';
    }
    lines.push_back(std::move(line));
    if (key.closing_blank_line)
        lines.emplace_back(static_cast<std::size_t>(kClosingLineWidth), ' ');
    if (key.empty_line_after) lines.emplace_back();
}

// One blank-separated token of the file.
struct Token {
    std::string text;          // its first kMaxTokenLength characters
    bool is_number = false;    // every character is a decimal digit
    bool wide = false;         // a number of 65536 or more
    std::uint16_t number = 0;  // the number modulo 65536
};

// Exactly these four: a vertical tab or a form feed is part of a token.
bool IsSeparator(int c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Splits a stream buffer into tokens one character at a time, so that no file is held whole
// and no token overflows; one token of look-ahead lets a word found where a number was expected
// be examined as a key next.
class Tokenizer {
  public:
    explicit Tokenizer(std::streambuf& buffer) : buffer_(buffer) {
        token_.text.reserve(kMaxTokenLength);
    }

    // The next token, or nullptr at the end of the input; valid until the next call.
    const Token* Next() {
        if (!Peek()) return nullptr;
        has_token_ = false;
        return &token_;
    }

    bool AtEnd() { return !Peek(); }

    // The next token when it is a number; a word is left in place for Next.
    const Token* NextNumber() {
        if (!Peek() || !token_.is_number) return nullptr;
        has_token_ = false;
        return &token_;
    }

  private:
    using Traits = std::streambuf::traits_type;

    bool Peek() {
        if (has_token_) return true;
        int c = buffer_.sbumpc();
        while (c != Traits::eof() && IsSeparator(c)) c = buffer_.sbumpc();
        if (c == Traits::eof()) return false;

        token_.text.clear();
        token_.is_number = true;
        token_.wide = false;
        std::uint32_t number = 0;
        do {
            const char ch = Traits::to_char_type(c);
            if (token_.text.size() < kMaxTokenLength) token_.text += ch;
            if (token_.is_number) {
                if (ch >= '0' && ch <= '9') {
                    number = number * 10 + static_cast<std::uint32_t>(ch - '0');
                    if (number > 0xFFFF) {
                        token_.wide = true;
                        number &= 0xFFFF;
                    }
                } else {
                    token_.is_number = false;
                }
            }
            c = buffer_.sbumpc();
        } while (c != Traits::eof() && !IsSeparator(c));
        token_.number = static_cast<std::uint16_t>(number);
        has_token_ = true;
        return true;
    }

    std::streambuf& buffer_;
    Token token_;
    bool has_token_ = false;
};

// Skips tokens up to the header key followed by the version number; true when found. A word
// after the header key is examined as a header key again.
bool FindHeader(Tokenizer& tokens) {
    while (const Token* token = tokens.Next()) {
        if (token->text != kParameterFileHeader) continue;
        const Token* version = tokens.NextNumber();
        if (version != nullptr && !version->wide && version->number == kProtocolVersion)
            return true;
    }
    return false;
}

// The number a value takes when a word stands in its place: the last one read as a value, which
// is the header's version before any other.
constexpr std::uint16_t kFirstLastNumber = kProtocolVersion;

void ApplyValue(const ParameterElement& value, std::uint16_t number, ParameterImage& image,
                std::optional<bool>& ext_monitor) {
    const ParameterDef& def = *value.def;
    if (!InImage(def)) {
        ext_monitor = number != 0;
        return;
    }
    image[ElementIndex(def, value.element)] = ToStored(def, number);
}

// Applies the keys that follow the header; complete[k] is set for each key of FileKeys() whose
// values were all there before the file ended. True when the file ended among a key's values.
bool ApplyKeys(Tokenizer& tokens, ParameterImage& image, std::optional<bool>& ext_monitor,
               std::vector<bool>& complete) {
    std::uint16_t last_number = kFirstLastNumber;
    while (const Token* token = tokens.Next()) {
        const FileKey* key = FindFileKey(token->text);
        if (key == nullptr) continue;  // a stray number or an unknown word
        const auto index = static_cast<std::size_t>(key - FileKeys().data());
        bool cut = false;
        bool word = false;
        for (const ParameterElement& value : key->values) {
            // After a word every remaining value takes the last number read, as each failed
            // number read leaves it; the word stays in place to be examined as a key.
            if (!word) {
                if (const Token* number = tokens.NextNumber()) {
                    last_number = number->number;
                    ApplyValue(value, last_number, image, ext_monitor);
                    continue;
                }
                cut = tokens.AtEnd();
                if (cut) break;
                word = true;
            }
            ApplyValue(value, last_number, image, ext_monitor);
        }
        if (cut) return true;  // nothing follows
        complete[index] = true;
    }
    return false;
}

}  // namespace

void WriteParameterFile(std::ostream& out, const ParameterImage& image, bool ext_monitor) {
    std::vector<std::string> lines;
    std::string header(kParameterFileHeader);
    header.append(kHeaderGap, ' ');
    AppendRight(header, kProtocolVersion, kVersionWidth);
    header += ' ';
    lines.push_back(std::move(header));
    for (const FileKey& key : FileKeys()) AppendKeyLines(lines, key, image, ext_monitor);

    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) text += kLineEnd;
        text += lines[i];
    }
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

ParameterFileResult ReadParameterFile(std::istream& in, ParameterImage& image) noexcept {
    ParameterFileResult result;
    std::vector<bool> complete;
    try {
        std::streambuf* buffer = in.rdbuf();
        if (!in || buffer == nullptr) return result;
        Tokenizer tokens(*buffer);
        if (!FindHeader(tokens)) return result;
        result.accepted = true;
        complete.assign(FileKeys().size(), false);
        result.ended_early = ApplyKeys(tokens, image, result.ext_monitor, complete);
    } catch (...) {
        // A stream that fails ends the file where it failed; what was read so far stays applied.
        result.ended_early = result.accepted;
    }
    std::size_t given_after = 0;  // one past the last key given in full, in layout order
    std::size_t first_missing = complete.size();
    for (std::size_t k = 0; k < complete.size(); ++k) {
        if (complete[k]) {
            given_after = k + 1;
        } else {
            first_missing = std::min(first_missing, k);
            result.missing_keys.push_back(FileKeys()[k].key);
        }
    }
    // Nothing missing before the last key given: what is missing is the layout's tail.
    if (first_missing < complete.size() && first_missing >= given_after) result.ended_early = true;
    return result;
}

std::optional<ParameterImage> LoadParameterSet(std::istream& in, ParameterFileResult* result) {
    ParameterImage image{};
    const ParameterFileResult read = ReadParameterFile(in, image);
    if (result) *result = read;
    if (!read.accepted) return std::nullopt;
    ApplyTypeSettings(image);
    ValidateImage(image);
    return image;
}

}  // namespace fenrola
