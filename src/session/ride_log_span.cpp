#include "session/ride_log_span.h"

#include <array>
#include <charconv>
#include <cmath>
#include <vector>

#include "session/ride_log.h"
#include "session/ride_log_csv.h"
#include "session/xlsx_book.h"

namespace fenrola {

bool WriteRideLogSpanXlsx(const RideLogTable& table, LogRowSpan span,
                          const std::filesystem::path& path) {
    XlsxBook book(path);
    int sheets = 0;
    const auto start_sheet = [&] {
        ++sheets;
        book.AddSheet(sheets == 1 ? std::string("ride log") : "ride log " + std::to_string(sheets));
        for (const RideLogColumn& column : kRideLogColumnTable) book.Heading(column.name);
        book.NextRow();
    };
    start_sheet();
    const LogRowSpan rows = span.Within(table.RowCount());
    for (std::size_t r = rows.first; r < rows.end && !book.Failed(); ++r) {
        if (book.Row() == XlsxBook::kMaxRows) start_sheet();
        for (const RideLogColumn& column : kRideLogColumnTable) {
            const int c = table.Column(column.id);
            if (c < 0) {
                book.Empty();
            } else if (column.kind == LogColumnKind::WallTime) {
                const std::string text = table.Text(r, c);
                SheetDateTime moment;
                if (ParseSheetDateTime(text, moment))
                    book.DateTime(moment);
                else
                    book.Text(text);
            } else if (HoldsText(column.kind)) {
                book.Text(table.Text(r, c));
            } else {
                book.Number(table.Number(r, c));
            }
        }
        book.NextRow();
    }
    return book.Close();
}

std::string RideLogSpanText(const RideLogTable& table, LogRowSpan span) {
    struct Source {
        int column;  // in the table; -1: the log lacks it
        bool text;
    };
    std::vector<Source> sources;
    sources.reserve(kRideLogColumnTable.size());
    for (const RideLogColumn& column : kRideLogColumnTable)
        sources.push_back({table.Column(column.id), HoldsText(column.kind)});

    std::string out = RideLogHeader();
    const LogRowSpan rows = span.Within(table.RowCount());
    std::array<char, 64> number{};
    for (std::size_t r = rows.first; r < rows.end; ++r) {
        bool first = true;
        for (const Source& source : sources) {
            if (!first) out += kRideLogSeparator;
            first = false;
            if (source.column < 0) continue;
            if (source.text) {
                out += table.Text(r, source.column);
                continue;
            }
            const double value = table.Number(r, source.column);
            if (!std::isfinite(value)) continue;
            // Fixed, never an exponent: a reader of plain decimals takes every field.
            const auto [end, error] = std::to_chars(number.data(), number.data() + number.size(),
                                                    value, std::chars_format::fixed);
            if (error == std::errc()) out.append(number.data(), end);
        }
        out += '\n';
    }
    return out;
}

}  // namespace fenrola
