// The targets file beside a parameter file: its name, its text, a round trip of every cell, and the
// strict reading that refuses a damaged or partial file whole (defaults, never half of a file)
// while a missing file is simply no targets yet. Writing a set's two files leaves both as they
// were when either cannot be written.
#include "model/target_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <string>

#include "temp_dir.h"

namespace fenrola {
namespace {

namespace fs = std::filesystem;
using test_support::TempDir;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Every cell different, so that a swapped row, column or map shows.
TargetSet Distinct() {
    TargetSet set;
    int milli = 600;
    for (FuelMap map : kFuelMaps)
        for (int row = 0; row < kMapRows; ++row)
            for (int column = 0; column < kMapColumns; ++column)
                set.Of(map).Set(row, column, milli++);
    return set;
}

// The written text with one line replaced (by its start) or dropped (replacement empty).
std::string Edited(const std::string& line_start, const std::string& replacement) {
    std::string text = FormatTargetFile(Distinct());
    const auto at = text.find("\n" + line_start);
    EXPECT_NE(at, std::string::npos) << line_start;
    const auto end = text.find('\n', at + 1);
    text.replace(at + 1, end - at, replacement.empty() ? "" : replacement + "\n");
    return text;
}

TEST(TargetFileTest, path_isTheWholeNameWithTargetsAdded) {
    EXPECT_EQ(TargetFilePath("/a/b/SET.ign"), fs::path("/a/b/SET.ign.targets"));
    EXPECT_EQ(TargetFilePath("set"), fs::path("set.targets"));
}

TEST(TargetFileTest, format_readableRowsByLoadWithThreeDecimals) {
    const std::string text = FormatTargetFile(DefaultTargets());
    EXPECT_NE(text.find("[TARGETS]\nVERSION=1\n[TP14]\n0=1.000 1.000"), std::string::npos);
    EXPECT_NE(text.find("\n60=0.957 0.957 0.957"), std::string::npos);
    EXPECT_NE(text.find("[IAP]\n10=1.000"), std::string::npos);
    EXPECT_EQ(text.find('\r'), std::string::npos);
}

TEST(TargetFileTest, roundTrip_everyCellBack) {
    const ParsedTargets parsed = ParseTargetFile(FormatTargetFile(Distinct()));
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(parsed.targets, Distinct());
}

TEST(TargetFileTest, handEditedFile_crLfCommentsBlanksAndShortDecimalsRead) {
    std::string text = Edited("0=0.600",
                              "  0 = 0.6 0.601\t0.602 0.603 0.604 0.605 0.606 "
                              "0.607 0.608 0.609  ");
    std::string crlf;
    for (char c : text) {
        if (c == '\n')
            crlf += "\r\n\r\n; a note\r\n";
        else
            crlf += c;
    }
    const ParsedTargets parsed = ParseTargetFile(crlf);
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(parsed.targets, Distinct());
}

TEST(TargetFileTest, damagedText_refusedWholeWithTheLine) {
    const std::string whole = FormatTargetFile(Distinct());
    struct Case {
        const char* what;
        std::string text;
        const char* error;
    };
    const Case cases[] = {
        {"empty", "", "no [TARGETS]"},
        {"cut within a row", whole.substr(0, whole.find("[TP23]") + 30), "4 values where 10"},
        {"cut between rows", whole.substr(0, whole.find("\n5=", whole.find("[TP23]")) + 1),
         "[TP23] has no row 5"},
        {"cut before a map", whole.substr(0, whole.find("[IAP]")), "no [IAP] section"},
        {"row missing", Edited("100=", ""), "[TP14] has no row 100"},
        {"row twice", Edited("100=", "0=1 1 1 1 1 1 1 1 1 1"), "row 0 twice"},
        {"row not of the map", Edited("100=", "50=1 1 1 1 1 1 1 1 1 1"), "no row 50 in [TP14]"},
        {"nine values", Edited("2=", "2=1 1 1 1 1 1 1 1 1"), "9 values where 10 belong"},
        {"eleven values", Edited("2=", "2=1 1 1 1 1 1 1 1 1 1 1"), "more than 10 values"},
        {"four decimals", Edited("2=", "2=1 1 1 1 1 1 1 1 1 0.9995"), "\"0.9995\" is not a lambda"},
        {"a comma", Edited("2=", "2=1 1 1 1 1 1 1 1 1 0,98"), "\"0,98\" is not a lambda"},
        {"negative", Edited("2=", "2=1 1 1 1 1 1 1 1 1 -1"), "\"-1\" is not a lambda"},
        {"too rich", Edited("2=", "2=1 1 1 1 1 1 1 1 1 0.499"), "outside 0.500 to 1.500"},
        {"too lean", Edited("2=", "2=1 1 1 1 1 1 1 1 1 1.501"), "outside 0.500 to 1.500"},
        {"newer version", Edited("VERSION=", "VERSION=2"), "version 2 is not known"},
        {"unknown section", Edited("[TP23]", "[TP99]"), "unknown section [TP99]"},
        {"map twice", Edited("[TP23]", "[TP14]"), "[TP14] twice"},
        {"no key", Edited("2=", "1 1 1 1 1 1 1 1 1 1"), "neither a section nor KEY=VALUE"},
        {"binary", std::string("[TARGETS]\nVERSION=1\n\x01\x02", 22), "neither a section"},
        {"no header", whole.substr(whole.find("[TP14]")), "a section before [TARGETS]"},
    };
    for (const Case& c : cases) {
        const ParsedTargets parsed = ParseTargetFile(c.text);
        EXPECT_FALSE(parsed.ok) << c.what;
        EXPECT_NE(parsed.error.find(c.error), std::string::npos) << c.what << ": " << parsed.error;
    }
    EXPECT_EQ(ParseTargetFile(Edited("2=", "2=x")).error.substr(0, 8), "line 7: ");
}

TEST(TargetFileTest, readFile_missingIsDefaultsWithoutError) {
    TempDir dir("targets");
    const TargetRule rule{.fullLoadMilli = 800};
    const TargetFileRead read = ReadTargetFile(dir.path() / "SET.ign.targets", rule);
    EXPECT_EQ(read.state, TargetFileState::Missing);
    EXPECT_EQ(read.targets, DefaultTargets(rule));
    EXPECT_TRUE(read.error.empty());
}

TEST(TargetFileTest, readFile_damagedOrNotAFileIsDefaultsWithTheReason) {
    TempDir dir("targets");
    const fs::path file = dir.path() / "SET.ign.targets";
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* error;
    };
    const std::string whole = FormatTargetFile(Distinct());
    const Case cases[] = {
        {"partial", [&] { WriteFile(file, whole.substr(0, whole.size() / 2)); }, "values where"},
        {"huge", [&] { WriteFile(file, whole + std::string(kTargetFileLimit, ';')); }, "larger"},
        {"folder", [&] { fs::create_directory(file); }, "not a readable regular file"},
        {"dangling link", [&] { fs::create_symlink(dir.path() / "gone", file); },
         "link to nothing"},
        {"fifo", [&] { ::mkfifo(file.c_str(), 0600); }, "not a readable regular file"},
    };
    for (const Case& c : cases) {
        c.make();
        const TargetFileRead read = ReadTargetFile(file);
        EXPECT_EQ(read.state, TargetFileState::Damaged) << c.what;
        EXPECT_EQ(read.targets, DefaultTargets()) << c.what;
        EXPECT_NE(read.error.find(c.error), std::string::npos) << c.what << ": " << read.error;
        fs::remove(file);
    }
    WriteFile(file, whole);
    const TargetFileRead read = ReadTargetFile(file);
    EXPECT_EQ(read.state, TargetFileState::Read);
    EXPECT_EQ(read.targets, Distinct());
}

TEST(TargetFileTest, writeSetFiles_bothFilesWritten) {
    TempDir dir("targets");
    const fs::path ign = dir.path() / "SET.ign";
    ASSERT_TRUE(WriteSetFiles(ign, "KORVELAN_KEY 38", Distinct()));
    EXPECT_EQ(ReadFile(ign), "KORVELAN_KEY 38");
    EXPECT_EQ(ReadFile(TargetFilePath(ign)), FormatTargetFile(Distinct()));
}

TEST(TargetFileTest, writeSetFiles_parameterFileFails_targetsFileAsBefore) {
    TempDir dir("targets");
    const fs::path ign = dir.path() / "SET.ign";
    // A folder where the parameter file goes: it cannot be replaced.
    fs::create_directory(ign);
    EXPECT_FALSE(WriteSetFiles(ign, "new", Distinct()));
    EXPECT_FALSE(fs::exists(TargetFilePath(ign)));
    WriteFile(TargetFilePath(ign), "old targets");
    EXPECT_FALSE(WriteSetFiles(ign, "new", Distinct()));
    EXPECT_EQ(ReadFile(TargetFilePath(ign)), "old targets");
}

TEST(TargetFileTest, writeSetFiles_targetsFileFails_parameterFileUntouched) {
    TempDir dir("targets");
    const fs::path ign = dir.path() / "SET.ign";
    WriteFile(ign, "old set");
    fs::create_directory(TargetFilePath(ign));
    EXPECT_FALSE(WriteSetFiles(ign, "new set", Distinct()));
    EXPECT_EQ(ReadFile(ign), "old set");
}

}  // namespace
}  // namespace fenrola
