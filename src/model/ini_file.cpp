/*
 * Implements IniFile. Parse pulls the stream line by line through ForEachLine and sorts each
 * trimmed line into a comment, a section header or a key, filling sections_ until the caps are
 * reached. Both Load and the string overload of Parse feed the stream overload. Lookups go through
 * FindSection and SameName, so names match regardless of ASCII case. Set refuses names that ToText
 * could not write back in a form that Parse reads as the same key.
 */
#include "model/ini_file.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <streambuf>
#include <system_error>

namespace fenrola {
namespace {

// Newlines are not listed because ForEachLine has already split on them.
constexpr std::string_view kBlanks = " \t\r\f\v";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string_view Trim(std::string_view s) {
    const auto first = s.find_first_not_of(kBlanks);
    // A string made only of blanks trims to an empty view.
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(kBlanks);
    return s.substr(first, last - first + 1);
}

char AsciiLower(char c) {
    // Only ASCII letters are folded, so UTF-8 and other high bytes compare exactly, whatever the
    // locale.
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return AsciiLower(x) == AsciiLower(y);
           });
}

bool HasLineEnd(std::string_view s) {
    return s.find_first_of("\r\n") != std::string_view::npos;
}

// Calls on_line with each line of the stream, cut to IniFile::kMaxLineLength bytes, until the
// stream ends or on_line returns false. A read error counts as the end.
template <typename OnLine>
void ForEachLine(std::istream& in, OnLine on_line) {
    // Bytes are taken straight from the stream buffer. A stream with no buffer yields no lines.
    std::streambuf* buffer = in.rdbuf();
    if (buffer == nullptr) return;
    std::string line;
    bool line_open = false;
    for (;;) {
        const int c = buffer->sbumpc();
        if (c == std::char_traits<char>::eof()) break;
        // CR and LF each end a line, so CR LF produces an extra empty line, which Parse skips as
        // blank.
        if (c == '\n' || c == '\r') {
            if (!on_line(std::string_view(line))) return;
            line.clear();
            line_open = false;
            continue;
        }
        line_open = true;
        // Bytes past the cap are dropped, but reading goes on to the real line end, so the
        // overflow never turns into a line of its own.
        if (line.size() < IniFile::kMaxLineLength) line.push_back(static_cast<char>(c));
    }
    // A last line with no line end is still delivered. line_open keeps a trailing line end from
    // adding an empty extra line.
    if (line_open) on_line(std::string_view(line));
}

}  // namespace

IniFile IniFile::Parse(std::istream& in) {
    IniFile ini;
    Section* current = nullptr;
    bool dropping = false;  // inside a section past the cap
    std::size_t entries = 0;
    bool first_line = true;
    ForEachLine(in, [&](std::string_view raw) {
        // The byte-order mark is recognised only at the very start of the first line.
        if (first_line && raw.starts_with(kByteOrderMark)) raw.remove_prefix(kByteOrderMark.size());
        first_line = false;
        const std::string_view line = Trim(raw);
        if (line.empty() || line.front() == ';' || line.front() == '#') return true;
        if (line.front() == '[') {
            std::string_view name = line.substr(1);
            // When there is no ']', find gives npos and the whole rest is taken, so an unclosed
            // "[name" works. Text after ']' is ignored: "[ Main ] x" gives "Main".
            name = Trim(name.substr(0, name.find(']')));
            // A header naming an existing section resumes that section, even once the section cap
            // is reached, and it clears dropping.
            current = ini.FindSection(name);
            dropping = false;
            if (current == nullptr) {
                if (ini.sections_.size() >= kMaxSections) {
                    dropping = true;
                    return true;
                }
                ini.sections_.push_back(Section{std::string(name), {}});
                current = &ini.sections_.back();
            }
            return true;
        }
        const auto equals = line.find('=');
        if (equals == std::string_view::npos) return true;
        const std::string_view key = Trim(line.substr(0, equals));
        if (key.empty()) return true;
        // This check comes after the key checks, so keys under a header refused for the cap are
        // discarded.
        if (dropping) return true;
        if (current == nullptr) {  // keys before the first header
            // The pointer is taken again after each push_back, because the vector may move its
            // sections when it grows.
            ini.sections_.push_back(Section{"", {}});
            current = &ini.sections_.back();
        }
        // A repeated key keeps its first value, and later ones are not counted.
        const bool known = std::any_of(current->entries.begin(), current->entries.end(),
                                       [&](const Entry& e) { return SameName(e.first, key); });
        if (!known) {
            current->entries.emplace_back(std::string(key),
                                          std::string(Trim(line.substr(equals + 1))));
            ++entries;
        }
        // Returning false stops ForEachLine once kMaxEntries distinct keys are kept, so the rest
        // of the stream is never read.
        return entries < kMaxEntries;
    });
    return ini;
}

IniFile IniFile::Parse(std::string_view text) {
    std::istringstream in{std::string(text)};
    return Parse(in);
}

IniFile IniFile::Load(const std::filesystem::path& path) {
    std::error_code error;
    // The error_code overload turns a filesystem failure into an empty document instead of an
    // exception.
    if (!std::filesystem::is_regular_file(path, error)) return {};
    // Binary mode passes CR bytes through unchanged, so ForEachLine sees every line-end form
    // itself.
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) return {};
    return Parse(in);
}

IniFile::Section* IniFile::FindSection(std::string_view name) {
    // Linear, case-insensitive scan. The pointer stays valid only until sections_ grows.
    for (Section& section : sections_)
        if (SameName(section.name, name)) return &section;
    return nullptr;
}

const IniFile::Section* IniFile::FindSection(std::string_view name) const {
    for (const Section& section : sections_)
        if (SameName(section.name, name)) return &section;
    return nullptr;
}

std::size_t IniFile::EntryCount() const {
    std::size_t count = 0;
    for (const Section& section : sections_) count += section.entries.size();
    return count;
}

std::optional<std::string> IniFile::Value(std::string_view section, std::string_view key) const {
    const Section* found = FindSection(section);
    if (found == nullptr) return std::nullopt;
    for (const Entry& entry : found->entries)
        if (SameName(entry.first, key)) return entry.second;
    return std::nullopt;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string fallback) const {
    auto value = Value(section, key);
    return value ? std::move(*value) : std::move(fallback);
}

int IniFile::ReadInteger(std::string_view section, std::string_view key, int fallback) const {
    const auto value = Value(section, key);
    if (!value) return fallback;
    // Values added by Set are not trimmed, so trimming is done again here.
    std::string_view text = Trim(*value);
    // from_chars takes a leading '-' but not '+', so '+' is stripped first. Either way a digit
    // must follow the sign, which rejects "+-5", "-+5" and "--5".
    const bool plus = text.starts_with('+');
    if (plus) text.remove_prefix(1);
    const std::string_view digits = !plus && text.starts_with('-') ? text.substr(1) : text;
    if (digits.empty() || digits.front() < '0' || digits.front() > '9') return fallback;
    int result = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), result);
    // An out-of-range value reports an error, and trailing text such as "12abc" leaves end short,
    // so both give the fallback.
    if (error != std::errc{} || end != text.data() + text.size()) return fallback;
    return result;
}

bool IniFile::Set(std::string_view section, std::string_view key, std::string_view value) {
    // Each refused key would change on the way back through ToText and Parse. Surrounding blanks
    // would be trimmed, '=' would split the key, and a leading '[', ';' or '#' would make a header
    // or a comment.
    if (key.empty() || Trim(key) != key || key.find('=') != std::string_view::npos ||
        HasLineEnd(key) || key.front() == '[' || key.front() == ';' || key.front() == '#')
        return false;
    // An empty section name is allowed and means the unnamed section written first by ToText.
    if (Trim(section) != section || section.find(']') != std::string_view::npos ||
        HasLineEnd(section))
        return false;
    std::string text(value);
    // Replacing CR and LF with spaces keeps the value on one line when it is written.
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');

    Section* target = FindSection(section);
    if (target != nullptr) {
        for (Entry& entry : target->entries) {
            if (SameName(entry.first, key)) {
                entry.second = std::move(text);
                return true;
            }
        }
    }
    // The caps apply only to new keys and sections; replacing an existing value always succeeds.
    if (EntryCount() >= kMaxEntries) return false;
    if (target == nullptr) {
        if (sections_.size() >= kMaxSections) return false;
        sections_.push_back(Section{std::string(section), {}});
        target = &sections_.back();
    }
    target->entries.emplace_back(std::string(key), std::move(text));
    return true;
}

bool IniFile::SetInteger(std::string_view section, std::string_view key, int value) {
    return Set(section, key, std::to_string(value));
}

std::string IniFile::ToText() const {
    std::string text;
    auto write_entries = [&text](const Section& section) {
        for (const auto& [key, value] : section.entries) {
            text += key;
            text += '=';
            text += value;
            text += '\n';
        }
    };
    // The unnamed section goes first and without a header, so Parse puts its keys back into
    // section "".
    if (const Section* unnamed = FindSection(""); unnamed != nullptr) write_entries(*unnamed);
    for (const Section& section : sections_) {
        if (section.name.empty()) continue;
        // The blank line separates sections but is not put before the first header when there are
        // no unnamed keys.
        if (!text.empty()) text += '\n';
        text += '[';
        text += section.name;
        text += "]\n";
        write_entries(section);
    }
    return text;
}

}  // namespace fenrola
