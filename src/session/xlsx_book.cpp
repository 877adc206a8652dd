/*
 * Writes a workbook through libxlsxwriter into a reserved temporary file beside the target, and
 * only Close renames it onto the target. The constructor reserves the name and opens the workbook.
 * AddSheet, the cell writers and NextRow then move a row and column cursor through the current
 * sheet. Any refused call sets failed_, which stays set and makes Close remove the temporary
 * instead of renaming it.
 */
#include "session/xlsx_book.h"

#include <xlsxwriter.h>

#include <QFile>
#include <QTemporaryFile>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>

namespace fenrola {

namespace {

// True only when exactly `count` characters from `at` lie inside the text and the integer parse
// takes all of them; a short text or a trailing non-digit fails.
bool Digits(std::string_view text, std::size_t at, std::size_t count, int& out) {
    if (at + count > text.size()) return false;
    const char* first = text.data() + at;
    const auto [end, error] = std::from_chars(first, first + count, out);
    return error == std::errc() && end == first + count;
}

std::string SheetName(std::string_view name) {
    std::string out;
    for (const char c : name) {
        // The characters a sheet's name may not hold.
        const bool refused = c == '[' || c == ']' || c == ':' || c == '*' || c == '?' || c == '/' ||
                             c == '\\' || static_cast<unsigned char>(c) < 0x20;
        out += refused ? '_' : c;
    }
    // Thirty-one characters at most, not cutting a UTF-8 character in two.
    std::size_t characters = 0, cut = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        // Continuation bytes (10xxxxxx) are not counted, so the cut always lands on a character's
        // first byte; for 40 ASCII characters and a limit of 31, it lands at index 31.
        if ((static_cast<unsigned char>(out[i]) & 0xC0) == 0x80) continue;
        if (characters == LXW_SHEETNAME_MAX) {
            cut = i;
            break;
        }
        ++characters;
    }
    if (cut > 0) out.resize(cut);
    if (out.empty() || out.front() == '\'' || out.back() == '\'') out = "Sheet";
    return out;
}

}  // namespace

bool ParseSheetDateTime(std::string_view text, SheetDateTime& out) {
    // The fields are gathered in a local and copied to `out` only after every check passes, so a
    // rejected text leaves `out` as it was.
    SheetDateTime m;
    if (text.size() < 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' ||
        text[13] != ':' || text[16] != ':')
        return false;
    int whole = 0;
    if (!Digits(text, 0, 4, m.year) || !Digits(text, 5, 2, m.month) || !Digits(text, 8, 2, m.day) ||
        !Digits(text, 11, 2, m.hour) || !Digits(text, 14, 2, m.minute) ||
        !Digits(text, 17, 2, whole))
        return false;
    m.second = whole;
    std::size_t at = 19;
    // Fraction digits are summed by place: ".25" adds 0.2 and 0.05 to make 12.25 s. A dot with no
    // digit after it fails, and whatever follows the digits, such as an offset, is ignored.
    if (at < text.size() && text[at] == '.') {
        double scale = 0.1;
        ++at;
        const std::size_t first = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            m.second += (text[at] - '0') * scale;
            scale /= 10;
            ++at;
        }
        if (at == first) return false;
    }
    if (m.month < 1 || m.month > 12 || m.day < 1 || m.day > 31 || m.hour > 23 || m.minute > 59 ||
        m.second >= 61)
        return false;
    out = m;
    return true;
}

XlsxBook::XlsxBook(std::filesystem::path path) : path_(std::move(path)) {
    // A unique name beside the file, so the rename stays within its file system.
    QTemporaryFile reserve(QString::fromStdString(
        (path_.parent_path() / ("." + path_.filename().string() + ".fenrola04-XXXXXX")).string()));
    // Kept after close, the reserved file holds the unique name until workbook_new_opt writes over
    // it; after that, only the failure paths and Close remove it.
    reserve.setAutoRemove(false);
    if (!reserve.open()) {
        failed_ = true;
        return;
    }
    temporary_ = reserve.fileName().toStdString();
    reserve.close();
    lxw_workbook_options options{};
    // In this mode, a row is flushed once a later row is begun, which is why rows must come in
    // order and each cell only once.
    options.constant_memory = LXW_TRUE;  // rows go to disk as they are written
    options.use_zip64 = LXW_TRUE;        // a long log's sheet may pass 4 GiB unpacked
    const std::string temporary = temporary_.string();
    book_ = workbook_new_opt(temporary.c_str(), &options);
    if (!book_) {
        failed_ = true;
        std::error_code ignored;
        std::filesystem::remove(temporary_, ignored);
        return;
    }
    heading_ = workbook_add_format(book_);
    format_set_bold(heading_);
    date_ = workbook_add_format(book_);
    format_set_num_format(date_, "yyyy-mm-dd hh:mm:ss.000");
}

XlsxBook::~XlsxBook() {
    if (book_) {
        failed_ = true;  // never closed: the file is not wanted
        Close();
    }
}

lxw_format* XlsxBook::FormatFor(std::string_view number_format) {
    // Formats are cached by name in eight slots filled from the front. An empty name, or a ninth
    // distinct name, gives null, and the number is then written without a format.
    if (number_format.empty() || !book_) return nullptr;
    for (std::size_t i = 0; i < std::size(formats_); ++i) {
        if (formats_[i] && format_names_[i] == number_format) return formats_[i];
        if (!formats_[i]) {
            format_names_[i] = std::string(number_format);
            formats_[i] = workbook_add_format(book_);
            format_set_num_format(formats_[i], format_names_[i].c_str());
            return formats_[i];
        }
    }
    return nullptr;
}

void XlsxBook::AddSheet(std::string_view name) {
    // If the library refuses the name, sheet_ is null and this sheet's cells are dropped until the
    // next AddSheet; the cursor restarts at the top left either way.
    if (!book_) return;
    sheet_ = workbook_add_worksheet(book_, SheetName(name).c_str());
    if (!sheet_) failed_ = true;
    row_ = 0;
    column_ = 0;
}

void XlsxBook::Heading(std::string_view text) {
    if (sheet_ && worksheet_write_string(sheet_, row_, column_, std::string(text).c_str(),
                                         heading_) != LXW_NO_ERROR)
        failed_ = true;
    // The column moves on even when nothing was written, so the next cell keeps its place in the
    // row.
    ++column_;
}

void XlsxBook::Text(std::string_view text) {
    if (sheet_ && !text.empty() &&
        worksheet_write_string(sheet_, row_, column_, std::string(text).c_str(), nullptr) !=
            LXW_NO_ERROR)
        failed_ = true;
    ++column_;
}

void XlsxBook::Number(double value, std::string_view format) {
    if (sheet_ && std::isfinite(value) &&
        worksheet_write_number(sheet_, row_, column_, value, FormatFor(format)) != LXW_NO_ERROR)
        failed_ = true;
    ++column_;
}

void XlsxBook::DateTime(const SheetDateTime& moment) {
    lxw_datetime when{moment.year, moment.month,  moment.day,
                      moment.hour, moment.minute, moment.second};
    if (sheet_ && worksheet_write_datetime(sheet_, row_, column_, &when, date_) != LXW_NO_ERROR)
        failed_ = true;
    ++column_;
}

void XlsxBook::Empty() {
    ++column_;
}

void XlsxBook::NextRow() {
    ++row_;
    column_ = 0;
}

bool XlsxBook::Close() {
    if (!book_) return false;
    // workbook_close writes and frees the workbook, so both pointers are cleared. A second Close,
    // or the destructor after one, then returns at once. A failed rename also ends in removal.
    const bool written = workbook_close(book_) == LXW_NO_ERROR;
    book_ = nullptr;
    sheet_ = nullptr;
    std::error_code error;
    if (written && !failed_) {
        std::filesystem::rename(temporary_, path_, error);
        if (!error) return true;
    }
    failed_ = true;
    std::filesystem::remove(temporary_, error);
    return false;
}

}  // namespace fenrola
