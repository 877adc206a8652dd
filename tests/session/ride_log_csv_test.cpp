// The ride log's text taken apart on its own: lines end in '\n' with or without '\r' and a last one
// without its newline is cut; fields split at every separator, a trailing one begins an empty
// field and quotes mean nothing; numbers read as exactly the double their text names or not at
// all; frames decode from hex in either case only when whole; the versions a header names.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "session/ride_log_csv.h"

namespace fenrola {
namespace {

TEST(RideLogCsv, linesEndInANewlineWithOrWithoutCarriageReturn) {
    struct Case {
        const char* what;
        std::string_view text;
        std::vector<std::string_view> lines;
        bool lastCut;
    };
    const Case cases[] = {
        {"no text", "", {}, false},
        {"two lines", "a,1\nb,2\n", {"a,1", "b,2"}, false},
        {"windows line ends", "a,1\r\nb,2\r\n", {"a,1", "b,2"}, false},
        {"an empty line between", "a\r\n\r\nb\n", {"a", "", "b"}, false},
        {"a last line cut short", "a,1\nb,", {"a,1", "b,"}, true},
        {"a carriage return cut off its newline", "a\r", {"a"}, true},
        {"a carriage return inside a line stays", "a\rb\n", {"a\rb"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string_view rest = c.text, line;
        std::vector<std::string_view> lines;
        bool cut = false;
        while (NextLogLine(rest, line, cut)) lines.push_back(line);
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(cut, c.lastCut);
        EXPECT_TRUE(rest.empty());
    }
}

TEST(RideLogCsv, fieldsSplitAtEverySeparatorAndQuotesMeanNothing) {
    struct Case {
        const char* what;
        std::string_view line;
        std::vector<std::string_view> fields;
    };
    const Case cases[] = {
        {"an empty line is one empty field", "", {""}},
        {"plain fields", "330,3000,TP14", {"330", "3000", "TP14"}},
        {"a trailing separator begins an empty field", "330,3000,", {"330", "3000", ""}},
        {"a leading separator", ",3000", {"", "3000"}},
        {"empty fields in a row", "1,,,2", {"1", "", "", "2"}},
        {"a quoted separator still separates", "\"a,b\",c", {"\"a", "b\"", "c"}},
        {"other separators are characters", "1;2\t3 4", {"1;2\t3 4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LogFields(c.line), c.fields);
        // The row splitter agrees, whichever field it searches the fast way, and counts the
        // fields of a line longer or shorter than its room.
        const std::size_t n = c.fields.size();
        for (std::size_t fast = 0; fast <= n; ++fast) {
            for (const std::size_t room : {n, n + 2, n - 1}) {
                std::vector<std::string_view> got(room, "untouched");
                ASSERT_EQ(SplitLogFields(c.line, got, fast), n) << fast << " " << room;
                for (std::size_t f = 0; f < room; ++f) {
                    EXPECT_EQ(got[f], f < n ? c.fields[f] : "untouched") << fast << " " << f;
                }
            }
        }
    }
}

TEST(RideLogCsv, numbersReadAsTheDoubleTheirTextNamesOrNotAtAll) {
    struct Case {
        std::string_view field;
        bool read;
        LogNumber::Kind kind;
    };
    using enum LogNumber::Kind;
    const Case cases[] = {
        {"", true, Empty},
        {"0", true, Decimal},
        {"-0", true, Decimal},
        {"-0.000", true, Decimal},
        {"3000", true, Decimal},
        {"101.3", true, Decimal},
        {"-100.25", true, Decimal},
        {"0.001", true, Decimal},
        {"123456789012345", true, Decimal},  // the most digits done by hand
        {"1234567890123456", true, Other},
        {"1234567890.123456", true, Other},
        {"1e3", true, Other},
        {"1.", true, Other},
        {".5", true, Other},
        {"+1", false, Empty},
        {"-", false, Empty},
        {"1.2.3", false, Empty},
        {" 12", false, Empty},
        {"12 ", false, Empty},
        {"\"12\"", false, Empty},
        {"12,5", false, Empty},
        {"0x10", false, Empty},
        {"nan", false, Empty},
        {"inf", false, Empty},
        {"1e999", false, Empty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field));
        LogNumber n;
        n.kind = Other;  // left from an earlier field
        ASSERT_EQ(ParseLogNumber(c.field, n), c.read);
        if (!c.read) continue;
        EXPECT_EQ(n.kind, c.kind);
        if (c.kind == Empty) {
            EXPECT_TRUE(std::isnan(n.Value()));
            continue;
        }
        // Bit for bit the double the C library reads, the sign of a zero too.
        const double expected = std::strtod(std::string(c.field).c_str(), nullptr);
        EXPECT_EQ(n.Value(), expected);
        EXPECT_EQ(std::signbit(n.Value()), std::signbit(expected));
    }
}

TEST(RideLogCsv, framesDecodeFromHexInEitherCaseOnlyWhenWhole) {
    Frame frame{};
    for (std::size_t i = 0; i < kFrameSize; ++i) frame[i] = static_cast<std::uint8_t>(i * 37 + 5);
    std::string upper, lower;
    for (const std::uint8_t b : frame) {
        static constexpr char kUpper[] = "0123456789ABCDEF", kLower[] = "0123456789abcdef";
        upper += {kUpper[b >> 4], kUpper[b & 15]};
        lower += {kLower[b >> 4], kLower[b & 15]};
    }
    for (const std::string& hex : {upper, lower}) {
        Frame got{};
        ASSERT_TRUE(DecodeFrameHex(hex, got));
        EXPECT_EQ(got, frame);
        EXPECT_TRUE(IsLogHex(hex));
        EXPECT_EQ(UpperHex(hex), upper);
    }
    std::string bad_last = upper;
    bad_last.back() = 'G';
    std::string bad_high = upper;
    bad_high[100] = 'g';
    for (const std::string& hex :
         {upper.substr(0, upper.size() - 2), upper + "00", bad_last, bad_high, std::string()}) {
        Frame got{};
        EXPECT_FALSE(DecodeFrameHex(hex, got)) << hex;
    }
    EXPECT_FALSE(IsLogHex(bad_last));
    EXPECT_FALSE(IsLogHex(bad_high));
    EXPECT_FALSE(IsLogHex("ABC"));  // half a byte
    EXPECT_TRUE(IsLogHex(""));
    EXPECT_EQ(UpperHex("0a:Fg"), "0A:Fg");
}

TEST(RideLogCsv, versionsOfTheFormatLineAndOfTheHeadersLastColumn) {
    struct Case {
        std::string_view line;
        int format, header;
    };
    const Case cases[] = {
        {"# fenrola04 ride log v1", 1, 0},           {"# fenrola04 ride log v7", 7, 0},
        {"# fenrola04 ride log v0", 0, 0},           {"# fenrola04 ride log v", 0, 0},
        {"# fenrola04 ride log v1x", 0, 0},          {"# fenrola04 ride log v-1", 0, 0},
        {"time_ms,rpm,fenrola04_ride_log_v2", 0, 2}, {"fenrola04_ride_log_v3", 0, 3},
        {"time_ms,fenrola04_ride_log_v1", 0, 0},  // version 1 had a format line
        {"time_ms,fenrola04_ride_log_v2,", 0, 0},    {"time_ms,fenrola04_ride_log_v2x", 0, 0},
        {"fenrola04_ride_log_v2,time_ms", 0, 0},     {"time_ms,rpm", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.line));
        EXPECT_EQ(FormatLineVersion(c.line), c.format);
        EXPECT_EQ(HeaderLineVersion(c.line), c.header);
    }
}

}  // namespace
}  // namespace fenrola
