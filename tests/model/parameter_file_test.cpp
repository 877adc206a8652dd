// The *.ign parameter file. Writing: the whole text of one type's default set against a text
// laid out by hand (paddings, flag columns, map blocks with their closing blank lines, the key-less
// second CHOKE line, CR LF, no line end at the end) and the cell order of a map block. Reading:
// the header search (wrong versions, values before the header, a header key met again), value
// conversion (factors, wrap-around of large numbers, the throttle 100 % and after-start
// encodings, raw flags, the crossed delay and build-up bytes), key matching, repeats, stray
// tokens, a word where a number is expected, files cut short, EXT_MON; robustness against
// over-long tokens, NUL bytes, binary garbage, a failing stream and a 100 MB input that is
// generated as it is read. Round trips: every type's defaults and every byte value come back,
// bytes the file does not hold keep their value, and writing again gives the same text.
#include "model/parameter_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <vector>

#include "model/bike_types.h"
#include "model/image_layout.h"
#include "model/parameters.h"

namespace fenrola {
namespace {

using namespace std::string_literals;

// Writes the image through WriteParameterFile into a string stream and returns the whole text, so
// tests can compare the output exactly, including its CR LF line ends and the missing final line
// end.
std::string WriteText(const ParameterImage& image, bool ext_monitor) {
    std::ostringstream out;
    WriteParameterFile(out, image, ext_monitor);
    return out.str();
}

// Reads from a string stream. The image is changed in place, so callers fill it beforehand to see
// which bytes the reader wrote.
ParameterFileResult ReadText(const std::string& text, ParameterImage& image) {
    std::istringstream in(text);
    return ReadParameterFile(in, image);
}

// Sets every byte to one value. Tests use 0xEE or 0x5C as a background, so any byte the reader
// wrote stands out.
ParameterImage Filled(std::uint8_t value) {
    ParameterImage image;
    image.bytes.fill(value);
    return image;
}

// The type code goes into kBike before LoadDefaults runs on the image. Every other byte starts as
// a default-constructed ParameterImage leaves it.
ParameterImage DefaultsOf(int code) {
    ParameterImage image;
    image[kBike] = static_cast<std::uint8_t>(code);
    LoadDefaults(image);
    return image;
}

// A byte the reader is expected to have written.
struct Change {
    // An absolute image index, made from a layout constant plus an offset such as kRpmAdv + 3.
    int index;
    std::uint8_t value;
};

// Builds the expected image from `before` plus the listed changes. If the whole image matches, it
// returns without a per-byte check. Otherwise it checks every byte, so a failure reports each
// wrong byte by page and offset. For example, with a page size of 256, index 300 reports as page 1
// byte 44.
void ExpectOnlyChanged(const ParameterImage& before, const ParameterImage& after,
                       const std::vector<Change>& changes, const std::string& label) {
    ParameterImage expected = before;
    for (const Change& change : changes) expected[change.index] = change.value;
    if (after == expected) return;
    for (int i = 0; i < kImageSize; ++i) {
        EXPECT_EQ(static_cast<int>(after[i]), static_cast<int>(expected[i]))
            << label << ": page " << i / kPageSize << " byte " << i % kPageSize;
    }
}

// ---------------------------------------------------------------------------------------------
// Writing

// The default set of type 0 with the extended monitor on, laid out by hand from the line table.
const std::string kType0File =
    "KORVELAN_KEY   38 \r\n"
    "RPM_ADV      1000  2000  3000  4000  5000  6000  7000  8000 10000 12000 \r\n"
    "ADVANCE        13    14    20    28    31    33    31    31    31    31 \r\n"
    "\r\n"
    "LIMITER1     8000 \r\n"
    "LIMITER2    11000 \r\n"
    "CLUTCH        100 \r\n"
    "PILOT_LIGHT  9000 \r\n"
    "N2O             0   20    60  2000  3000 \r\n"
    "RETARD               0     0  2000  3000 \r\n"
    "\r\n"
    "BIKE            0 \r\n"
    "RPM2            1\r\n"
    "EXT_MON         1\r\n"
    "IAP_TO_TPS      5 \r\n"
    "TPS_MODE        1 \r\n"
    "ACT_BLOK        1    0\r\n"
    "ACT_CLUTCH      1\r\n"
    "ACT_LIM1        1\r\n"
    "ACT_RPM         1\r\n"
    "\r\n"
    "RPM_JET_TP   1000  2000  3000  4000  5000  6000  7000  8000 10000 12000 \r\n"
    "JET_TP        100   100   100   100   100   100   100   100   100   100 \r\n"
    "              100   100   100   100   100   100   100   100   100   100 \r\n"
    "              100   100   100   100   100   100   100   100   100   100 \r\n"
    "              100   100   100   100   100   100   100   100   100   100 \r\n"
    "              100   100   100   100   100   100   100   100   100   100 \r\n"
    "              100   100   100   100   100   100   100   100   100   100 \r\n"
    "              100   100   100   100   100   100   100   100   100   100 \r\n"
    "              100   100   100   100   100   100   100   100   100   100 \r\n"
    "              100   100   100   100   100   100   100   100   100   100 \r\n"
    "              100   100   100   100   100   100   100   100   100   100 \r\n"
    "            \r\n"
    "\r\n"
    "RPM_JET_TPi  1000  2000  3000  4000  5000  6000  7000  8000 10000 12000 \r\n"
    "JET_TPi       100   100   100   100   100   100   100   100   100   100 \r\n"
    "              100   100   100   100   100   100   100   100   100   100 \r\n"
    "              100   100   100   100   100   100   100   100   100   100 \r\n"
    "              100   100   100   100   100   100   100   100   100   100 \r\n"
    "              100   100   100   100   100   100   100   100   100   100 \r\n"
    "              100   100   100   100   100   100   100   100   100   100 \r\n"
    "              100   100   100   100   100   100   100   100   100   100 \r\n"
    "              100   100   100   100   100   100   100   100   100   100 \r\n"
    "              100   100   100   100   100   100   100   100   100   100 \r\n"
    "              100   100   100   100   100   100   100   100   100   100 \r\n"
    "            \r\n"
    "\r\n"
    "RPM_JET_IAP  1000  2000  3000  4000  5000  6000  7000  8000 10000 12000 \r\n"
    "JET_IAP       100   100   100   100   100   100   100   100   100   100 \r\n"
    "              100   100   100   100   100   100   100   100   100   100 \r\n"
    "              100   100   100   100   100   100   100   100   100   100 \r\n"
    "              100   100   100   100   100   100   100   100   100   100 \r\n"
    "              100   100   100   100   100   100   100   100   100   100 \r\n"
    "              100   100   100   100   100   100   100   100   100   100 \r\n"
    "              100   100   100   100   100   100   100   100   100   100 \r\n"
    "              100   100   100   100   100   100   100   100   100   100 \r\n"
    "              100   100   100   100   100   100   100   100   100   100 \r\n"
    "              100   100   100   100   100   100   100   100   100   100 \r\n"
    "            \r\n"
    "TPS           650  4030 \r\n"
    "ACCEL         300  2520 \r\n"
    "START_JET      10 \r\n"
    "COOLING       100 \r\n"
    "WATER_TEMP    150   138   111   100    92 \r\n"
    "CHOKE           5    10    15    20 \r\n"
    "  250   150   130   110 \r\n"
    "AIR_TEMP      121   110   100    92    84 \r\n"
    "\r\n"
    "PRIV_ENABLE     1\r\n"
    "PRIV_HYSTER   200 \r\n"
    "RPM_PRIV     1200  2000  3000  4000  6000  8000 10000 12000 14000 16000 \r\n"
    "NAP_PRIV     2000  2100  2200  2300  2400  2500  2600  2700  2800  2900 \r\n"
    "\r\n"
    "TEMP_DISPLAY     0\r\n"
    "\r\n"
    "TUNING        800    50   100     1  1000 ";

// Splits only on CR LF, so a lone LF stays inside a line. The piece after the last CR LF is always
// pushed. Text without a final line end keeps its last line, as in "a\r\nb" giving {"a", "b"},
// while text ending in CR LF gives an empty last element.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    lines.push_back(text.substr(start));
    return lines;
}

// The default set of type 0 with the extended monitor on must reproduce kType0File byte for byte.
TEST(ParameterFileWrite, type0Defaults_matchTheHandLaidOutTextExactly) {
    const std::string written = WriteText(DefaultsOf(0), true);

    // Line by line first, so that a difference names its line.
    const auto expected_lines = SplitLines(kType0File);
    const auto written_lines = SplitLines(written);
    // 76 lines are expected, counting blank lines and the last line, which has no line end.
    EXPECT_EQ(written_lines.size(), 76u);
    // The loop stops at the shorter list, so a count mismatch still reports each shared line
    // without indexing past either vector.
    for (std::size_t i = 0; i < std::min(expected_lines.size(), written_lines.size()); ++i)
        EXPECT_EQ(written_lines[i], expected_lines[i]) << "line " << i + 1;
    // The whole-text comparison also catches differences that a line split hides, such as a stray
    // LF or anything past the shorter list.
    EXPECT_EQ(written, kType0File);
    EXPECT_FALSE(written.ends_with("\n"));
}

// Flags are written as 1 for any non-zero byte. EXT_MON comes from the argument, not from the
// image.
TEST(ParameterFileWrite, flagsWriteOneForAnyNonZeroByte_andExtMonitorOffWritesZero) {
    ParameterImage image = DefaultsOf(0);
    // 200, 7 and 255 are non-zero bytes chosen so that writing the raw value would show.
    image[kRpm2] = 200;
    image[kPrivEnable] = 7;
    image[kTempDisplay] = 255;
    const auto lines = SplitLines(WriteText(image, false));
    ASSERT_EQ(lines.size(), 76u);
    // Index 12 is the 13th line: header, two advance lines, a blank, six limiter/clutch/N2O/retard
    // lines, a blank, then BIKE at 11 and RPM2 at 12.
    EXPECT_EQ(lines[12], "RPM2            1");
    // ext_monitor is false here, so 0 is written even though type 0's defaults were written with
    // 1.
    EXPECT_EQ(lines[13], "EXT_MON         0");
    EXPECT_EQ(lines[68], "PRIV_ENABLE     1");
    EXPECT_EQ(lines[73], "TEMP_DISPLAY     1");
}

TEST(ParameterFileWrite, mapBlock_writesItsPageRowByRowTenValuesALine) {
    ParameterImage image = DefaultsOf(0);
    // Cell n gets value n (0 to 99 for a 100-cell map), so the written order shows which cell
    // lands in which column.
    for (int cell = 0; cell < kMapSize; ++cell)
        image[kJetIap + cell] = static_cast<std::uint8_t>(cell);
    const std::string written = WriteText(image, false);

    // The leading CR LF and trailing space make the search find the JET_IAP key line, not the
    // "JET_IAP" inside "RPM_JET_IAP".
    const std::size_t begin = written.find("\r\nJET_IAP ");
    // The search starts at `begin` and needs a space after TPS. That skips TPS_MODE and finds the
    // first line after the map block.
    const std::size_t end = written.find("\r\nTPS ", begin);
    ASSERT_NE(begin, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    // begin + 2 skips the CR LF before JET_IAP. A length of end − begin runs up to and including
    // the CR LF before TPS, so the closing 12-space line with its line end is compared too. Cell
    // row * 10 + column is written on row `row`.
    EXPECT_EQ(written.substr(begin + 2, end - begin),
              "JET_IAP         0     1     2     3     4     5     6     7     8     9 \r\n"
              "               10    11    12    13    14    15    16    17    18    19 \r\n"
              "               20    21    22    23    24    25    26    27    28    29 \r\n"
              "               30    31    32    33    34    35    36    37    38    39 \r\n"
              "               40    41    42    43    44    45    46    47    48    49 \r\n"
              "               50    51    52    53    54    55    56    57    58    59 \r\n"
              "               60    61    62    63    64    65    66    67    68    69 \r\n"
              "               70    71    72    73    74    75    76    77    78    79 \r\n"
              "               80    81    82    83    84    85    86    87    88    89 \r\n"
              "               90    91    92    93    94    95    96    97    98    99 \r\n"
              "            \r\n");
}

// ---------------------------------------------------------------------------------------------
// Reading: the header

TEST(ParameterFileRead, header_acceptedOnlyFromKeyWithVersion38AndNothingBeforeItApplies) {
    // `changes` lists the only bytes the read may alter. An empty list means the image must stay
    // exactly as filled.
    struct Case {
        const char* what;
        std::string text;
        bool accepted;
        std::vector<Change> changes;
    };
    // The version 37 case followed by 38 shows that a rejected header does not end the search. The
    // "values before the header" case shows that LIMITER1 read before acceptance is never applied.
    // 65574 is 38 + 65536, so it is rejected even though values elsewhere are taken modulo 65536.
    const Case cases[] = {
        {"empty file", "", false, {}},
        {"only white space", " \r\n\t \r\n", false, {}},
        {"values without a header", "LIMITER1 9000 EXT_MON 1", false, {}},
        {"header key without version", "KORVELAN_KEY", false, {}},
        {"version 37", "KORVELAN_KEY 37 LIMITER1 9000", false, {}},
        {"version 37, later 38",
         "KORVELAN_KEY 37 LIMITER1 9000 KORVELAN_KEY 38 LIMITER2 12000",
         true,
         {{kLimiter2, 120}}},
        {"values before the header", "LIMITER1 9000 KORVELAN_KEY 38", true, {}},
        {"header only", "KORVELAN_KEY   38 ", true, {}},
        {"header and one value", "KORVELAN_KEY 38 LIMITER1 9000", true, {{kLimiter1, 90}}},
        {"word after the header key is examined as header key",
         "KORVELAN_KEY KORVELAN_KEY 38 LIMITER1 9000",
         true,
         {{kLimiter1, 90}}},
        {"leading zeros", "KORVELAN_KEY 0038 LIMITER1 9000", true, {{kLimiter1, 90}}},
        {"version that is 38 only modulo 65536", "KORVELAN_KEY 65574 LIMITER1 9000", false, {}},
        {"header key in lower case", "korvelan_key 38 LIMITER1 9000", false, {}},
        {"header key joined to its version", "KORVELAN_KEY38 LIMITER1 9000", false, {}},
        {"header key with a NUL inside its token", "KORVELAN_KEY\0 38 LIMITER1 9000"s, false, {}},
        {"NUL as a token of its own", "\0 KORVELAN_KEY 38 LIMITER1 9000"s, true, {{kLimiter1, 90}}},
        {"second header after acceptance is a stray token",
         "KORVELAN_KEY 38 KORVELAN_KEY 37 LIMITER1 9000",
         true,
         {{kLimiter1, 90}}},
    };
    for (const Case& c : cases) {
        // 0xEE matches no value these cases write, so an unexpected write shows.
        const ParameterImage before = Filled(0xEE);
        ParameterImage image = before;
        const ParameterFileResult result = ReadText(c.text, image);
        EXPECT_EQ(result.accepted, c.accepted) << c.what;
        // A rejected file gives no EXT_MON state, whatever text followed.
        if (!c.accepted) {
            EXPECT_FALSE(result.ext_monitor.has_value()) << c.what;
        }
        ExpectOnlyChanged(before, image, c.changes, c.what);
    }
}

// ---------------------------------------------------------------------------------------------
// Reading: values

TEST(ParameterFileRead, values_convertedWithTheirFactorsAndEncodings) {
    // Each body follows an accepted header. `changes` gives every byte the values may set.
    struct Case {
        const char* what;
        std::string body;
        std::vector<Change> changes;
    };
    // Worked numbers: 9050 / 100 = 90. 30000 / 100 = 300, kept in a byte as 44. 65535 gives 655,
    // kept as 143. 66536 mod 65536 = 1000 gives 10. 400 nines equal 10^400 − 1, which is 65535
    // modulo 65536 because 2^16 divides 10^400, so it gives 143. The TPS 100 % bytes fit mV / 10 −
    // 250 kept in 8 bits: 2499 gives 249 − 250 = −1, which is 255. CHOKE corrections fit percent −
    // 100, so 99 gives 255 and 356 gives 0. NAP_PRIV gives only seven values, so its last three
    // bytes keep 0xEE.
    const Case cases[] = {
        {"limiter", "LIMITER1 9000", {{kLimiter1, 90}}},
        {"remainder dropped", "LIMITER1 9050", {{kLimiter1, 90}}},
        {"speeds wrap after the division, numbers modulo 65536",
         "RPM_ADV 25599 25600 25700 30000 65535 65536 66536 " + std::string(996, '0') +
             "9000 123456789012345678901234567890 " + std::string(400, '9'),
         {{kRpmAdv, 255},
          {kRpmAdv + 1, 0},
          {kRpmAdv + 2, 1},
          {kRpmAdv + 3, 44},
          {kRpmAdv + 4, 143},
          {kRpmAdv + 5, 0},
          {kRpmAdv + 6, 10},
          {kRpmAdv + 7, 90},
          {kRpmAdv + 8, 27},
          {kRpmAdv + 9, 143}}},
        {"throttle voltages", "TPS 650 4030", {{kTps0, 65}, {kTps100, 153}}},
        {"throttle 100 % below 2500 mV wraps", "TPS 650 2000", {{kTps0, 65}, {kTps100, 206}}},
        {"throttle 100 % just below 2500 mV", "TPS 0 2499", {{kTps0, 0}, {kTps100, 255}}},
        {"throttle 100 % at the largest number", "TPS 0 65535", {{kTps0, 0}, {kTps100, 159}}},
        {"after-start times and corrections",
         "CHOKE 5 10 15 20 250 150 130 110",
         {{kChokeTime, 5},
          {kChokeTime + 1, 10},
          {kChokeTime + 2, 15},
          {kChokeTime + 3, 20},
          {kChokeCorrection, 150},
          {kChokeCorrection + 1, 50},
          {kChokeCorrection + 2, 30},
          {kChokeCorrection + 3, 10}}},
        {"after-start corrections below 100 % wrap",
         "CHOKE 0 0 0 0 99 0 355 356",
         {{kChokeTime, 0},
          {kChokeTime + 1, 0},
          {kChokeTime + 2, 0},
          {kChokeTime + 3, 0},
          {kChokeCorrection, 255},
          {kChokeCorrection + 1, 156},
          {kChokeCorrection + 2, 255},
          {kChokeCorrection + 3, 0}}},
        {"flags keep their low 8 bits",
         "RPM2 7 TEMP_DISPLAY 258 PRIV_ENABLE 65791",
         {{kRpm2, 7}, {kTempDisplay, 2}, {kPrivEnable, 255}}},
        {"fall sensor before blocking", "ACT_BLOK 1 0", {{kActBlok, 1}, {kBlokEnable, 0}}},
        {"nitrous delay before build-up",
         "N2O 256 20 60 2000 3000",
         {{kN2oEnable, 0}, {kGas1, 20}, {kGas2, 60}, {kGasDelay, 20}, {kGasBuildUp, 30}}},
        {"retard delay before build-up",
         "RETARD 5 10 1500 2500",
         {{kRetard1, 5}, {kRetard2, 10}, {kRetardDelay, 15}, {kRetardBuildUp, 25}}},
        {"servo hysteresis and voltages",
         "PRIV_HYSTER 200 NAP_PRIV 20 40 60 80 100 120 140",
         {{kPrivHyster, 40},
          {kNapPriv, 1},
          {kNapPriv + 1, 2},
          {kNapPriv + 2, 3},
          {kNapPriv + 3, 4},
          {kNapPriv + 4, 5},
          {kNapPriv + 5, 6},
          {kNapPriv + 6, 7}}},
        {"tuning",
         "TUNING 800 50 100 1 1000",
         {{kTuningLambda, 80},
          {kTuningAccuracy, 5},
          {kTuningRpm, 10},
          {kTuningTps, 1},
          {kTuningTime, 10}}},
        {"acceleration", "ACCEL 300 2520", {{kAccelThreshold, 30}, {kAccelSize, 84}}},
    };
    for (const Case& c : cases) {
        const ParameterImage before = Filled(0xEE);
        ParameterImage image = before;
        // The header sits on its own CR LF line, so a key can follow a line end.
        const ParameterFileResult result = ReadText("KORVELAN_KEY 38\r\n" + c.body, image);
        EXPECT_TRUE(result.accepted) << c.what;
        ExpectOnlyChanged(before, image, c.changes, c.what);
    }
}

// Lays out 100 numbers as the writer does: ten per line, a 12-space indent before each later row,
// and a closing indented blank line. Cell n holds first + n.
std::string MapBody(const char* key, int first) {
    std::string body = key;
    for (int cell = 0; cell < kMapSize; ++cell) {
        if (cell % 10 == 0 && cell > 0) body += "\r\n            ";
        body += ' ' + std::to_string(first + cell);
    }
    return body + "\r\n            \r\n";
}

// The bytes MapBody should produce: map + n gets first + n, for n from 0 to kMapSize − 1.
std::vector<Change> MapChanges(int map, int first) {
    std::vector<Change> changes;
    for (int cell = 0; cell < kMapSize; ++cell)
        changes.push_back({map + cell, static_cast<std::uint8_t>(first + cell)});
    return changes;
}

// Keys must match whole and case-sensitively. Keys may come in any order, and a later one
// overwrites an earlier one. Tokens that are no key are skipped.
TEST(ParameterFileRead, keys_matchedWholeAnyOrderLaterWinsAndOtherTokensSkipped) {
    struct Case {
        const char* what;
        std::string body;
        std::vector<Change> changes;
    };
    // The "7" after the map's 100 values is stray and is dropped. BIKE 3 then applies normally.
    std::vector<Change> map_then_bike = MapChanges(kJetTpi, 5);
    map_then_bike.push_back({kBike, 3});
    // When a value read fails, it keeps the last number read, converted by the current key's
    // factor. "RETARD 5 NOISE" gives 5 to both retard bytes and 5 / 100 = 0 to delay and build-up.
    // "TPS_MODE +" after LIMITER1 9000 stores the raw 9000 modulo 256. "CLUTCH x" after BIKE 3
    // gives 3 / 10 = 0. "+9000" after the header gives 38 / 100 = 0. A stray 77 is never read as a
    // value, so TPS_MODE takes BIKE's 3.
    const Case cases[] = {
        {"TPS_MODE is not TPS", "TPS_MODE 2", {{kTpsMode, 2}}},
        {"TPS is not TPS_MODE", "TPS 700 3000", {{kTps0, 70}, {kTps100, 50}}},
        {"keys are case-sensitive", "tps 700 3000 Limiter1 9000", {}},
        {"a key with a suffix is unknown", "TPSX 700 LIMITER1X 9000", {}},
        {"any order",
         "TUNING 800 50 100 1 1000 BIKE 3",
         {{kTuningLambda, 80},
          {kTuningAccuracy, 5},
          {kTuningRpm, 10},
          {kTuningTps, 1},
          {kTuningTime, 10},
          {kBike, 3}}},
        {"a repeated key applies again",
         "LIMITER1 9000 LIMITER2 12000 LIMITER1 7000",
         {{kLimiter1, 70}, {kLimiter2, 120}}},
        {"stray numbers and unknown words",
         "123 FOO LIMITER1 9000 456 bar LIMITER2 12000",
         {{kLimiter1, 90}, {kLimiter2, 120}}},
        {"every separator", "\tLIMITER1\r\n \t9000\r\n", {{kLimiter1, 90}}},
        {"vertical tab and form feed join tokens", "LIMITER1\v9000 BIKE\f3", {}},
        {"map values over several lines, the next number is stray",
         MapBody("JET_TPi", 5) + "7 BIKE 3", map_then_bike},
        {"the key-less second CHOKE line belongs to CHOKE",
         "CHOKE 1 2 3 4\r\n  250   150   130   110 \r\nCOOLING 90",
         {{kChokeTime, 1},
          {kChokeTime + 1, 2},
          {kChokeTime + 2, 3},
          {kChokeTime + 3, 4},
          {kChokeCorrection, 150},
          {kChokeCorrection + 1, 50},
          {kChokeCorrection + 2, 30},
          {kChokeCorrection + 3, 10},
          {kCooling, 90}}},
        // A word where a value is expected: that value and every remaining one of the key take
        // the last number read, as each failed read leaves it, and the word is examined as a key.
        {"a key where a value is expected",
         "RPM_ADV 1000 2000 LIMITER1 9000",
         {{kRpmAdv, 10},
          {kRpmAdv + 1, 20},
          {kRpmAdv + 2, 20},
          {kRpmAdv + 3, 20},
          {kRpmAdv + 4, 20},
          {kRpmAdv + 5, 20},
          {kRpmAdv + 6, 20},
          {kRpmAdv + 7, 20},
          {kRpmAdv + 8, 20},
          {kRpmAdv + 9, 20},
          {kLimiter1, 90}}},
        {"an unknown word where a value is expected",
         "RETARD 5 NOISE 7 CLUTCH 500",
         {{kRetard1, 5}, {kRetard2, 5}, {kRetardDelay, 0}, {kRetardBuildUp, 0}, {kClutch, 50}}},
        {"a word as the first value takes the header's version", "BIKE x", {{kBike, 38}}},
        {"a word takes the last value of an earlier key, converted by its own factor",
         "LIMITER1 9000 TPS_MODE + BIKE 3 CLUTCH x",
         {{kLimiter1, 90}, {kTpsMode, 9000 % 256}, {kBike, 3}, {kClutch, 0}}},
        {"a stray number is a token, not a value read",
         "BIKE 3 77 TPS_MODE x",
         {{kBike, 3}, {kTpsMode, 3}}},
        {"vertical tab and form feed make a value a word",
         "BIKE \v3 TPS_MODE 2\f",
         {{kBike, 38}, {kTpsMode, 38}}},
        {"signed or mixed tokens are words",
         "LIMITER1 +9000 LIMITER2 120x PILOT_LIGHT -1",
         {{kLimiter1, 0}, {kLimiter2, 0}, {kPilotLight, 0}}},
        {"a file cut short applies what it has",
         "RPM_ADV 1000 2000",
         {{kRpmAdv, 10}, {kRpmAdv + 1, 20}}},
        {"a key at the very end", "LIMITER1 9000 LIMITER2", {{kLimiter1, 90}}},
        {"a NUL joined to a key makes an unknown token", "LIMITER1\0 9000"s, {}},
        {"a NUL joined to a value makes a word", "BIKE 9000\0"s, {{kBike, 38}}},
        {"an over-long word is skipped",
         std::string(300, 'A') + " LIMITER1 9000",
         {{kLimiter1, 90}}},
        {"a key prefix of an over-long token is no key",
         "LIMITER1" + std::string(300, 'A') + " 9000",
         {}},
        {"an over-long token of key letters is no key",
         std::string(kMaxTokenLength + 8, 'B') + " 9000",
         {}},
    };
    // A space, not a line end, separates header and body here, so the body may start with any
    // separator or token.
    for (const Case& c : cases) {
        const ParameterImage before = Filled(0xEE);
        ParameterImage image = before;
        const ParameterFileResult result = ReadText("KORVELAN_KEY 38 " + c.body, image);
        EXPECT_TRUE(result.accepted) << c.what;
        ExpectOnlyChanged(before, image, c.changes, c.what);
    }
}

// The keys of FileKeys() from the one named `first` to the end, in file order.
std::vector<std::string_view> KeysFrom(std::string_view first) {
    // Collecting starts at `first` and includes it. If no key has that name, the list stays empty.
    std::vector<std::string_view> keys;
    for (const FileKey& key : FileKeys())
        if (!keys.empty() || key.key == first) keys.push_back(key.key);
    return keys;
}

// A file that ends among a key's values, or lacks only keys that come after all it gives, was cut
// short; one that lacks keys among those it gives is whole without them.
TEST(ParameterFileRead, missingKeys_namedInFileOrderAndTheCutFileToldFromTheFileWithoutKeys) {
    // Every case is cut or edited from the writer's own type 0 text, so a whole file really holds
    // every key.
    const std::string whole = WriteText(DefaultsOf(0), true);
    // Keeps the text before the first occurrence of `marker`.
    const auto cut_at = [&](std::string_view marker) {
        return whole.substr(0, whole.find(marker));
    };
    // Drops the text from `key` up to, but not including, `next`, which removes one key line and
    // keeps what follows.
    const auto without = [&](std::string_view key, std::string_view next) {
        return whole.substr(0, whole.find(key)) + whole.substr(whole.find(next));
    };
    // Removes one key, then cuts the shortened text before `cut`.
    const auto without_and_cut = [&](std::string_view key, std::string_view next,
                                     std::string_view cut) {
        const std::string text = without(key, next);
        return text.substr(0, text.find(cut));
    };
    // Joins two key lists in order. `a` is taken by value, so the caller's list is not changed.
    const auto plus = [](std::vector<std::string_view> a, const std::vector<std::string_view>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string_view> missing;
        bool ended_early;
    };
    // A file counts as cut short only when it ends among a key's values, or when every missing key
    // comes after all present ones. "without one key and cut before another" has a gap before
    // BIKE, so it reads as whole. The "a rejected file" case reports no missing keys.
    const Case cases[] = {
        {"a whole file", whole, {}, false},
        {"the header only", "KORVELAN_KEY 38", KeysFrom("RPM_ADV"), true},
        {"cut before a key", cut_at("BIKE"), KeysFrom("BIKE"), true},
        {"cut before the last key", cut_at("TUNING"), {"TUNING"}, true},
        // JET_TP's values stop after its first row: it counts as missing with what follows.
        {"cut inside a key's values", cut_at("              100   100"), KeysFrom("JET_TP"), true},
        {"a key without any value at the end", cut_at("BIKE") + "BIKE", KeysFrom("BIKE"), true},
        {"a whole file without one key", without("CLUTCH", "PILOT_LIGHT"), {"CLUTCH"}, false},
        {"a file without its first key", without("RPM_ADV", "ADVANCE"), {"RPM_ADV"}, false},
        // Nothing tells this one from a whole file that lacks them all.
        {"without one key and cut before another", without_and_cut("CLUTCH", "PILOT_LIGHT", "BIKE"),
         plus({"CLUTCH"}, KeysFrom("BIKE")), false},
        {"a key moved to the end",
         whole.substr(0, whole.find("LIMITER1")) + whole.substr(whole.find("LIMITER2")) +
             "\r\nLIMITER1 9000",
         {},
         false},
        {"a rejected file", "KORVELAN_KEY 37 LIMITER1 9000", {}, false},
    };
    // A fresh 0xEE image each time, so no case sees bytes left by the previous one.
    for (const Case& c : cases) {
        ParameterImage image = Filled(0xEE);
        const ParameterFileResult result = ReadText(c.text, image);
        EXPECT_EQ(result.missing_keys, c.missing) << c.what;
        EXPECT_EQ(result.ended_early, c.ended_early) << c.what;
    }
    // A header with one value leaves every other key missing. LIMITER1 must not appear in the
    // list.
    ParameterImage image;
    const auto missing = ReadText("KORVELAN_KEY 38 LIMITER1 9000", image).missing_keys;
    EXPECT_EQ(missing.size(), FileKeys().size() - 1);
    EXPECT_EQ(std::count(missing.begin(), missing.end(), "LIMITER1"), 0);
}

// EXT_MON sets only the result's check-box state. 256 counts as on, which shows it is not judged
// on the low 8 bits. 65536 wraps to 0, so it is off. A word takes the last number read: 38 after
// the header, or 0 after "EXT_MON 0".
TEST(ParameterFileRead, extMon_givesTheCheckBoxStateAndLeavesTheImageAlone) {
    struct Case {
        const char* body;
        std::optional<bool> ext_monitor;
    };
    const Case cases[] = {
        {"LIMITER1 9000", std::nullopt},
        {"EXT_MON 1", true},
        {"EXT_MON 0", false},
        {"EXT_MON 256", true},
        {"EXT_MON 65536", false},
        {"EXT_MON 1 EXT_MON 0", false},
        {"EXT_MON", std::nullopt},
        {"EXT_MON OFF", true},  // the word takes the header's version, 38
        {"EXT_MON 0 EXT_MON OFF", false},
    };
    for (const Case& c : cases) {
        // 0x5C is a background the EXT_MON bodies must leave untouched.
        ParameterImage image = Filled(0x5C);
        const ParameterFileResult result =
            ReadText("KORVELAN_KEY 38 " + std::string(c.body), image);
        EXPECT_TRUE(result.accepted) << c.body;
        EXPECT_EQ(result.ext_monitor, c.ext_monitor) << c.body;
        // Only bodies that start with EXT_MON are checked for an untouched image, because the
        // LIMITER1 case writes a byte.
        if (std::string_view(c.body).starts_with("EXT_MON")) {
            EXPECT_EQ(image, Filled(0x5C)) << c.body;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Reading: robustness

// Serves its text and then throws, as a failing device would.
class ThrowingBuffer : public std::streambuf {
  public:
    // The whole text goes into the get area up front. Reads within it never call underflow, and
    // the first read past its end throws.
    explicit ThrowingBuffer(std::string text) : text_(std::move(text)) {
        setg(text_.data(), text_.data(), text_.data() + text_.size());
    }

  protected:
    // An exception thrown by a stream buffer is caught by std::istream, which sets badbit. It
    // escapes only if the stream's exception mask includes badbit.
    int_type underflow() override { throw std::runtime_error("device gone"); }

  private:
    std::string text_;
};

TEST(ParameterFileRead, failingStream_endsReadingWithoutException) {
    {
        // The throw comes where LIMITER2's value would be. LIMITER1 stays applied, and the file
        // counts as ended early.
        ThrowingBuffer buffer("KORVELAN_KEY 38 LIMITER1 9000 LIMITER2 ");
        std::istream in(&buffer);
        const ParameterImage before = Filled(0xEE);
        ParameterImage image = before;
        ParameterFileResult result;
        EXPECT_NO_THROW(result = ReadParameterFile(in, image));
        EXPECT_TRUE(result.accepted);
        EXPECT_TRUE(result.ended_early);
        ExpectOnlyChanged(before, image, {{kLimiter1, 90}}, "failure after the header");
    }
    {
        // The throw comes while the header key token is still open, so no header is accepted and
        // the image keeps every byte.
        ThrowingBuffer buffer("KORVELAN_KEY");
        std::istream in(&buffer);
        ParameterImage image = Filled(0xEE);
        ParameterFileResult result;
        EXPECT_NO_THROW(result = ReadParameterFile(in, image));
        EXPECT_FALSE(result.accepted);
        EXPECT_EQ(image, Filled(0xEE));
    }
}

TEST(ParameterFileRead, streamWithExceptionsEnabled_isReadToItsEnd) {
    std::istringstream in("KORVELAN_KEY 38 LIMITER1 9000");
    // With this mask, reaching the end of input sets eofbit, and the stream throws
    // std::ios_base::failure. The test requires that no exception leaves ReadParameterFile and
    // that the value before the end still applies.
    in.exceptions(std::ios::failbit | std::ios::badbit | std::ios::eofbit);
    ParameterImage image = Filled(0xEE);
    ParameterFileResult result;
    EXPECT_NO_THROW(result = ReadParameterFile(in, image));
    EXPECT_TRUE(result.accepted);
    EXPECT_EQ(image[kLimiter1], 90);
}

TEST(ParameterFileRead, fileThatCouldNotBeOpened_isRejected) {
    // A path inside a directory that does not exist, so opening fails and the stream is unusable
    // from the start.
    std::ifstream in("/nonexistent-directory/parameters.ign", std::ios::binary);
    ParameterImage image = Filled(0xEE);
    EXPECT_FALSE(ReadParameterFile(in, image).accepted);
    EXPECT_EQ(image, Filled(0xEE));
}

// Serves a head, then `size` bytes of deterministic garbage made a block at a time, then a tail,
// so that a huge input never exists in memory. The garbage changes kind every mebibyte: any byte
// value (NUL included), one token without separators, a run of digits, lower-case words.
class GarbageBuffer : public std::streambuf {
  public:
    // `size` may far exceed memory. Only one 64 KiB block of garbage exists at a time.
    GarbageBuffer(std::string head, std::uint64_t size, std::string tail)
        : head_(std::move(head)), tail_(std::move(tail)), size_(size) {}

  protected:
    // The stages run head, then garbage blocks, then tail. After the tail, end of input is
    // reported.
    int_type underflow() override {
        // While characters remain, the current one is returned without moving to the next stage.
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        switch (stage_) {
            case 0:
                stage_ = 1;
                if (!head_.empty()) return Serve(head_.data(), head_.size());
                // An empty head goes straight to the garbage. Serving zero bytes would report end
                // of input too early.
                [[fallthrough]];
            case 1:
                // Each call serves at most one block. The tail follows only after `produced_`
                // reaches `size_`.
                if (produced_ < size_) return Serve(block_.data(), FillBlock());
                stage_ = 2;
                // stage_ is already 2 here, so an empty tail ends the input at once, and so does
                // the call after the tail runs out.
                return Serve(tail_.data(), tail_.size());
            default:
                return traits_type::eof();
        }
    }

  private:
    // Points the get area at `length` bytes and returns the first. A zero length means end of
    // input.
    int_type Serve(char* data, std::size_t length) {
        if (length == 0) return traits_type::eof();
        setg(data, data, data + length);
        return traits_type::to_int_type(*data);
    }

    // The kind switches every 2^20 bytes. 1 << 16 divides 2^20, so a block never spans two kinds:
    // for example, produced_ = 3 MiB gives kind 3.
    std::size_t FillBlock() {
        const auto length =
            static_cast<std::size_t>(std::min<std::uint64_t>(block_.size(), size_ - produced_));
        const int kind = static_cast<int>((produced_ >> 20) % 4);
        for (std::size_t i = 0; i < length; ++i) {
            // Unsigned 32-bit arithmetic wraps, so the sequence repeats the same way each run from
            // seed 1. Bits 16 to 23 give the byte.
            seed_ = seed_ * 1103515245u + 12345u;
            const auto random = static_cast<std::uint8_t>(seed_ >> 16);
            char c;
            switch (kind) {
                case 0:
                    c = static_cast<char>(random);
                    break;
                case 1:
                    // Bytes 0 to 32, which include NUL and every ASCII white-space character, move
                    // up by 33. The kind-1 garbage therefore holds no separator and forms one
                    // token a mebibyte long.
                    c = static_cast<char>(random < 33 ? random + 33 : random);
                    break;
                case 2:
                    c = static_cast<char>('0' + random % 10);
                    break;
                default:
                    // About one byte in seven becomes a space, so this kind forms lower-case
                    // words, which are never keys because keys are case-sensitive.
                    c = random % 7 == 0 ? ' ' : static_cast<char>('a' + random % 26);
                    break;
            }
            block_[i] = c;
        }
        produced_ += length;
        return length;
    }

    std::string head_;
    std::string tail_;
    std::uint64_t size_;
    std::uint64_t produced_ = 0;
    // A fixed seed makes the garbage the same on every run, so a failure can be repeated.
    std::uint32_t seed_ = 1;
    int stage_ = 0;
    // 65536 bytes, the most that one underflow call serves.
    std::array<char, 1 << 16> block_{};
};

TEST(ParameterFileRead, hundredMegabytesOfGarbageBeforeTheHeader_streamedAndThenApplied) {
    // 100 MiB is 100 garbage stages, covering each of the four kinds 25 times. The tail's leading
    // space ends the last garbage token so that the header stands as a token of its own.
    GarbageBuffer buffer("", 100ull << 20, " KORVELAN_KEY 38 LIMITER1 9000");
    std::istream in(&buffer);
    const ParameterImage before = Filled(0xEE);
    ParameterImage image = before;
    const ParameterFileResult result = ReadParameterFile(in, image);
    EXPECT_TRUE(result.accepted);
    ExpectOnlyChanged(before, image, {{kLimiter1, 90}}, "garbage before the header");
}

TEST(ParameterFileRead, garbageAfterTheHeader_isSkippedAndLaterKeysApply) {
    // 8 MiB after the header runs through each kind twice before LIMITER1. Garbage in the
    // value-free gap must not stop later keys from applying.
    GarbageBuffer buffer("KORVELAN_KEY 38 ", 8ull << 20, " LIMITER1 9000");
    std::istream in(&buffer);
    const ParameterImage before = Filled(0xEE);
    ParameterImage image = before;
    const ParameterFileResult result = ReadParameterFile(in, image);
    EXPECT_TRUE(result.accepted);
    ExpectOnlyChanged(before, image, {{kLimiter1, 90}}, "garbage after the header");
}

// ---------------------------------------------------------------------------------------------
// Round trips

// The image a read is expected to produce: held bytes from `source` (flags as 0 or 1), every
// other byte from `prefilled`.
ParameterImage ExpectedAfterRead(const ParameterImage& source, const ParameterImage& prefilled) {
    // Bytes for which ParameterAt gives nothing are not held by the file, so they keep the
    // prefilled value. Flag bytes come back as 0 or 1.
    ParameterImage expected = prefilled;
    for (int i = 0; i < kImageSize; ++i) {
        const auto element = ParameterAt(i);
        if (!element) continue;
        const bool flag = element->def->kind == ValueKind::kFlag;
        expected[i] = flag ? static_cast<std::uint8_t>(source[i] != 0) : source[i];
    }
    return expected;
}

void ExpectRoundTrip(const ParameterImage& source, bool ext_monitor, const std::string& label) {
    const std::string text = WriteText(source, ext_monitor);
    ParameterImage prefilled;
    // XOR with the non-zero 0xA5 changes every byte, so a byte the read should have written cannot
    // match by chance.
    for (int i = 0; i < kImageSize; ++i) prefilled[i] = static_cast<std::uint8_t>(source[i] ^ 0xA5);
    ParameterImage image = prefilled;

    const ParameterFileResult result = ReadText(text, image);
    EXPECT_TRUE(result.accepted) << label;
    EXPECT_EQ(result.ext_monitor, ext_monitor) << label;
    // No extra changes are listed. The image must equal the expected one exactly.
    ExpectOnlyChanged(ExpectedAfterRead(source, prefilled), image, {}, label);
    // Writing the read image again must give the identical text, so the read loses nothing the
    // writer puts out.
    EXPECT_EQ(WriteText(image, ext_monitor), text) << label;
}

TEST(ParameterFileRoundTrip, everyTypesDefaults_comeBackAndUnheldBytesKeepTheirValues) {
    for (int code = 0; code < kBikeTypeCount; ++code) {
        ParameterImage source;
        // A byte pattern gives unheld bytes values other than the defaults. kBike is set before
        // LoadDefaults.
        for (int i = 0; i < kImageSize; ++i) source[i] = static_cast<std::uint8_t>(i * 7 + 3);
        source[kBike] = static_cast<std::uint8_t>(code);
        LoadDefaults(source);
        // ext_monitor alternates with the type code, so both states are written and read back.
        ExpectRoundTrip(source, code % 2 == 0, "type " + std::to_string(code));
    }
}

TEST(ParameterFileRoundTrip, everyByteValue_comesBackInEveryParameter) {
    // Every parameter byte takes every value from 0 to 255. ext_monitor is on for odd values.
    for (int value = 0; value < 256; ++value) {
        ExpectRoundTrip(Filled(static_cast<std::uint8_t>(value)), value % 2 == 1,
                        "all bytes " + std::to_string(value));
    }
}

}  // namespace
}  // namespace fenrola
