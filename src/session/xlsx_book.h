#pragma once
// A spreadsheet in the format every office suite opens (.xlsx), written row by row so that a
// long ride log needs little memory: numbers stay numbers and moments are dates whatever the
// reader's locale, where a CSV's decimal point is a Czech or German reader's text. The file
// appears whole or not at all: it is written under a temporary name beside it and renamed.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace fenrola {

// A local date and time, as a ride log's wall time gives it.
struct SheetDateTime {
    int year = 1900, month = 1, day = 1, hour = 0, minute = 0;
    double second = 0;
};

// The date and time of an ISO 8601 text ("2026-12-13T05:40:12.250+01:00"), its offset dropped:
// the moment as it was on the clock where it was written; none for anything else.
bool ParseSheetDateTime(std::string_view text, SheetDateTime& out);

class XlsxBook {
  public:
    // The most rows a sheet holds; a longer table goes on in a sheet named with a number.
    static constexpr std::uint32_t kMaxRows = 1048576;

    explicit XlsxBook(std::filesystem::path path);
    ~XlsxBook();
    XlsxBook(const XlsxBook&) = delete;
    XlsxBook& operator=(const XlsxBook&) = delete;

    // Starts a sheet (names are cut to what the format allows, characters it refuses replaced);
    // rows then go into it from the top, each written once, in order.
    void AddSheet(std::string_view name);
    // The cells of the current row, from the left; a row ends with NextRow.
    void Heading(std::string_view text);
    void Text(std::string_view text);
    // A number with a format such as "0.0" (empty: as it comes); NaN leaves the cell empty.
    void Number(double value, std::string_view format = {});
    void DateTime(const SheetDateTime& moment);
    void Empty();
    void NextRow();
    std::uint32_t Row() const { return row_; }

    // Finishes the file; false, the file untouched, when anything failed on the way.
    bool Close();
    bool Failed() const { return failed_; }

  private:
    lxw_format* FormatFor(std::string_view number_format);

    std::filesystem::path path_, temporary_;
    lxw_workbook* book_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
    lxw_format* heading_ = nullptr;
    lxw_format* date_ = nullptr;
    std::string format_names_[8];
    lxw_format* formats_[8] = {};
    std::uint32_t row_ = 0;
    std::uint16_t column_ = 0;
    bool failed_ = false;
};

}  // namespace fenrola
