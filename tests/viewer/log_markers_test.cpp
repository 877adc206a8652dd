// The markers file beside a log: names that cannot break a line, the order of times, the lines
// that are not markers, and the file written, removed and missing.
#include "viewer/log_markers.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>

namespace fenrola {
namespace {

TEST(LogMarkers, namesCannotBreakTheirLine) {
    const struct {
        const char* name;
        std::string given, kept;
    } cases[] = {
        {"plain", "pit lane", "pit lane"},
        {"a tab", "before\tafter", "before after"},
        {"line breaks", "one\ntwo\r\nthree", "one two  three"},
        {"spaces at the ends", "  turn 3 \t", "turn 3"},
        {"only breaks", "\n\t\r", ""},
        {"letters beyond ASCII", "zatáčka Ü", "zatáčka Ü"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SafeMarkerName(c.given), c.kept);
        // Whatever the name, the file holds one line per marker and reads back the same.
        const std::string text = MarkersText({{1500, c.given}, {200, "x"}});
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
        const MarkersRead read = ParseMarkers(text);
        EXPECT_FALSE(read.badLine);
        const std::vector<LogMarker> expected{{200, "x"}, {1500, c.kept}};
        EXPECT_EQ(read.markers, expected);
    }
}

TEST(LogMarkers, readsMarkersUpToTheFirstLineThatIsNone) {
    const struct {
        const char* name;
        std::string text;
        std::vector<LogMarker> markers;
        std::optional<std::size_t> badLine;
    } cases[] = {
        {"empty", "", {}, std::nullopt},
        {"sorted by time", "900\tb\n100\ta\n", {{100, "a"}, {900, "b"}}, std::nullopt},
        {"same time keeps the file's order", "5\tb\n5\ta\n", {{5, "b"}, {5, "a"}}, std::nullopt},
        {"blank lines and CRLF", "\n100\ta\r\n\r\n200\tb", {{100, "a"}, {200, "b"}}, std::nullopt},
        {"an empty name", "100\t\n", {{100, ""}}, std::nullopt},
        {"a tab in the name is a space", "100\ta\tb\n", {{100, "a b"}}, std::nullopt},
        {"no tab", "100\ta\n200 b\n300\tc\n", {{100, "a"}}, 2},
        {"not a time", "x\ta\n", {}, 1},
        {"a time with more after it", "10s\ta\n", {}, 1},
        {"a time before the log", "-5\ta\n", {}, 1},
        {"a time beyond any number", "99999999999999999999\ta\n", {}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const MarkersRead read = ParseMarkers(c.text);
        EXPECT_EQ(read.markers, c.markers);
        EXPECT_EQ(read.badLine, c.badLine);
    }
}

TEST(LogMarkers, fileBesideTheLog) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::filesystem::path log = dir.filePath(QStringLiteral("ride.csv")).toStdString();
    EXPECT_EQ(MarkersPath(log), dir.filePath(QStringLiteral("ride.csv.markers")).toStdString());

    // No file: no markers, nothing wrong.
    MarkersRead read = ReadMarkers(log);
    EXPECT_TRUE(read.markers.empty());
    EXPECT_FALSE(read.badLine);

    const std::vector<LogMarker> markers{{3000, "kink\tin"}, {1000, "start"}};
    ASSERT_TRUE(WriteMarkers(log, markers));
    read = ReadMarkers(log);
    EXPECT_EQ(read.markers, (std::vector<LogMarker>{{1000, "start"}, {3000, "kink in"}}));

    // The last marker deleted leaves no file behind.
    ASSERT_TRUE(WriteMarkers(log, {}));
    EXPECT_FALSE(std::filesystem::exists(MarkersPath(log)));
    EXPECT_TRUE(WriteMarkers(log, {}));

    // What is not a file cannot be read or replaced, and says so.
    std::filesystem::create_directory(MarkersPath(log));
    read = ReadMarkers(log);
    EXPECT_EQ(read.badLine, std::optional<std::size_t>(0));
    EXPECT_FALSE(WriteMarkers(log, markers));
    EXPECT_FALSE(
        WriteMarkers(dir.filePath(QStringLiteral("gone/ride.csv")).toStdString(), markers));
}

}  // namespace
}  // namespace fenrola
