#pragma once
// A small INI reader and writer that keeps key names literally, since ours contain "->".

#include <cstddef>
#include <filesystem>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fenrola {

// Sections of text keys and values, in the order they were first seen or set.
//
// Reading is forgiving, because the file may have been edited by hand or damaged:
// - lines end in LF, CR LF or a lone CR; a UTF-8 byte-order mark at the start is skipped;
// - blanks around section names, keys and values are dropped;
// - a line whose first non-blank character is ';' or '#' is a comment; there are no comments
//   after a value, so a value may hold ';' (a file path, say);
// - "[name]" starts a section (an unclosed "[name" too); a line with neither '[' nor '=' is
//   ignored, and lines before the first section go to the section named "";
// - section and key names match without regard to ASCII letter case, as the classic profile
//   functions do; a section named twice is one section, and a key given twice in it keeps its
//   first value (later ones are ignored);
// - values are kept byte for byte (no quote stripping, no escapes);
// - the input is streamed: only the first kMaxLineLength bytes of a line, kMaxSections sections
//   and kMaxEntries keys are kept, so a huge or binary file costs time, never memory.
class IniFile {
  public:
    static constexpr std::size_t kMaxLineLength = 4096;
    static constexpr std::size_t kMaxSections = 64;
    static constexpr std::size_t kMaxEntries = 1024;

    using Entry = std::pair<std::string, std::string>;

    // One "[name]" block with its keys in order.
    struct Section {
        std::string name;
        std::vector<Entry> entries;
    };

    static IniFile Parse(std::istream& in);
    static IniFile Parse(std::string_view text);
    // A missing, unreadable or non-regular file reads as an empty document.
    static IniFile Load(const std::filesystem::path& path);

    std::optional<std::string> Value(std::string_view section, std::string_view key) const;
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string fallback) const;
    // The value as a whole decimal integer with an optional sign and surrounding blanks;
    // anything else ("12abc", "", "0x10", a value beyond int) gives the fallback. Taking the
    // leading digits of "12abc" would quietly accept a damaged file.
    int ReadInteger(std::string_view section, std::string_view key, int fallback) const;

    // Replaces the value of an existing key in place, or appends the key (and its section).
    // Returns false, changing nothing, for a name the file could not carry: an empty key, a key
    // holding '=' or a line end or starting with '[', ';' or '#', a section name holding ']'
    // or a line end, or one beyond the caps above. Line ends inside a value become spaces.
    bool Set(std::string_view section, std::string_view key, std::string_view value);
    bool SetInteger(std::string_view section, std::string_view key, int value);

    // "[name]" and "key=value" lines, LF line ends, a blank line between sections; keys of the
    // section "" come first without a header.
    std::string ToText() const;

    const std::vector<Section>& sections() const { return sections_; }

  private:
    Section* FindSection(std::string_view name);
    const Section* FindSection(std::string_view name) const;
    std::size_t EntryCount() const;

    std::vector<Section> sections_;
};

}  // namespace fenrola
