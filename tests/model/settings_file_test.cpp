// The files kept between runs. Settings: a first run without files keeps the window's defaults,
// the exact text written, a round trip, and how each key reads from hand-edited or damaged files
// (low 8 bits of ComPort and Language, no range check, fallbacks for non-numbers). Snapshot: the
// exact layout, a round trip of all 600 bytes, short, long, damaged and binary files, numbers too
// large for any integer type. Test file: the marker word among others, letter case, pieces of
// words, overlong words. Writing: the old file survives byte for byte when the write cannot
// finish (the file size limit hit as on a full disk, an unwritable directory), no temporary file
// is left behind, files beside the target are never touched, and the configuration folder is
// created while a missing folder for any other file is not.
#include "model/settings_file.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include "temp_dir.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fenrola {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Names each case of a table after its name field.
template <typename Case>
std::string CaseName(const testing::TestParamInfo<Case>& case_info) {
    // gtest accepts only letters, digits and underscores in a generated test name and needs each
    // name to be unique within its suite, which is why every table's name field is written that
    // way.
    return case_info.param.name;
}

// A fresh temporary configuration directory per test.
class ConfigDirTest : public ::testing::Test {
  protected:
    // Binary mode keeps CR LF pairs and NUL bytes of the test text exactly as given; the ASSERT
    // inside this helper ends only the helper, so the calling test goes on even when the file
    // could not be written.
    void WriteFile(const fs::path& path, const std::string& text) {
        std::ofstream out(path, std::ios::binary);
        out << text;
        ASSERT_TRUE(out.good()) << path;
    }
    static std::string ReadFile(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        // Reads the whole file as raw bytes; a file that cannot be opened reads as an empty
        // string, so the comparisons that follow fail instead of throwing.
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The folder's entries with their content ("/" for a folder), to see what a write touched.
    std::map<std::string, std::string> Listing() const {
        // A sorted map, so two listings compare equal whatever order the directory yields its
        // entries in.
        std::map<std::string, std::string> entries;
        // directory_iterator throws if the folder cannot be opened, which would end the test with
        // an exception rather than a failed comparison.
        for (const auto& entry : fs::directory_iterator(dir_))
            entries[entry.path().filename().string()] =
                entry.is_directory() ? "/" : ReadFile(entry.path());
        return entries;
    }
    // Anything in the folder besides the two files written and the entries a test placed.
    bool TemporaryFilesLeft(const std::set<std::string>& placed = {}) const {
        for (const auto& entry : fs::directory_iterator(dir_)) {
            const std::string name = entry.path().filename().string();
            // Both target names are accepted whether they are files or folders, so a test that
            // turned a target into a directory still sees only what a write left behind.
            if (name != "Fenrola04.ini" && name != "_Fenrola04.ini" && !placed.contains(name))
                return true;
        }
        return false;
    }

    // temp_ is declared before dir_, so it is constructed first and dir_ binds to a path that
    // already exists.
    fenrola::test_support::TempDir temp_{"settings_file_test"};
    const fs::path& dir_ = temp_.path();
};

// The window's state before reading, deliberately different from what the samples store.
Settings WindowDefaults() {
    // Left, top, file name and two check boxes here differ from Sample(), so a read that left them
    // untouched can be told apart from one that loaded the file.
    Settings s;
    s.left = 472;
    s.top = 111;
    s.file = "current.ign";
    s.check_box(SettingsCheckBox::kIgnAll) = true;
    s.check_box(SettingsCheckBox::kPrivAll) = true;
    return s;
}

// Every field differs from a fresh Settings, and check_boxes follows the order the file lists the
// boxes (ExtMonitor, IgnAll, JetTpsAll, JetTpsAlli, JetIapAll, PrivAll), giving the 1 0 1 1 0 1
// seen in kSampleText.
Settings Sample() {
    Settings s;
    s.left = -8;
    s.top = 20;
    s.height = 900;
    s.width = 1000;
    s.com_port = 3;
    s.language = 2;
    s.file = "Yamaha R1.ign";
    s.ini_dir = "/home/jan/mapy/Yamaha R1.ign";
    s.active_page = 5;
    s.check_boxes = {true, false, true, true, false, true};
    return s;
}

// The exact bytes expected from writing Sample(): LF line ends only, keys in this fixed order,
// negative numbers with a minus sign, texts with their inner blanks kept, and each check box as 1
// or 0.
constexpr const char* kSampleText =
    "[FORM_HLAV]\n"
    "Left=-8\n"
    "Top=20\n"
    "Height=900\n"
    "Width=1000\n"
    "ComPort=3\n"
    "Language=2\n"
    "File=Yamaha R1.ign\n"
    "IniDir=/home/jan/mapy/Yamaha R1.ign\n"
    "PageControl1->ActivePageIndex=5\n"
    "CheckBoxExtMonitor->Checked=1\n"
    "CheckBoxIgnAll->Checked=0\n"
    "CheckBoxJetTpsAll->Checked=1\n"
    "CheckBoxJetTpsAlli->Checked=1\n"
    "CheckBoxJetIapAll->Checked=0\n"
    "CheckBoxPrivAll->Checked=1\n";

// An image whose bytes all differ from their neighbours and cover 0 and 255.
ParameterImage PatternImage() {
    ParameterImage image;
    // The cast keeps i * 7 + 3 modulo 256; since 7 is odd, consecutive bytes always differ, so a
    // value read into the wrong position shows as a mismatch.
    for (int i = 0; i < kImageSize; ++i) image[i] = static_cast<std::uint8_t>(i * 7 + 3);
    // Overwriting bytes 1 and 2 puts both extremes side by side (3, 0, 255, 24 for bytes 0 to 3),
    // so the narrowest and widest values are both exercised.
    image[1] = 0;
    image[2] = 255;
    return image;
}

ParameterImage FilledImage(std::uint8_t value) {
    ParameterImage image;
    // A uniform fill such as 0xAA marks every byte that a read did not replace.
    image.bytes.fill(value);
    return image;
}

std::string Numbers(int count, int value) {
    std::string text;
    // Each value is followed by one space, so Numbers(3, 9) gives "9 9 9 ".
    for (int i = 0; i < count; ++i) text += std::to_string(value) + " ";
    return text;
}

// ---- first run ----

TEST_F(ConfigDirTest, FirstRunWithoutFiles_EverythingKeepsItsDefault) {
    // With no files in the folder, ReadSettings returns its second argument unchanged,
    // ReadSnapshot reports 0 bytes stored and leaves the image as it was, and the test file counts
    // as absent.
    EXPECT_EQ(ReadSettings(dir_, WindowDefaults()), WindowDefaults());
    ParameterImage image = PatternImage();
    EXPECT_EQ(ReadSnapshot(dir_, image), 0);
    EXPECT_EQ(image, PatternImage());
    EXPECT_FALSE(TestModeFromFile(dir_));
}

TEST_F(ConfigDirTest, DirectoryItselfMissing_ReadsGiveDefaults) {
    // Two missing folder levels behave exactly like missing files: every read falls back to what
    // was passed in.
    const fs::path missing = dir_ / "no" / "such";
    EXPECT_EQ(ReadSettings(missing, WindowDefaults()), WindowDefaults());
    ParameterImage image = PatternImage();
    EXPECT_EQ(ReadSnapshot(missing, image), 0);
    EXPECT_EQ(image, PatternImage());
    EXPECT_FALSE(TestModeFromFile(missing));
}

TEST(SettingsDefaults, FreshSettings_MatchFirstRunWindow) {
    // The values a Settings has before any file is read; left, top and the check boxes are not
    // pinned here.
    const Settings s;
    EXPECT_EQ(s.height, 858);
    EXPECT_EQ(s.width, 976);
    EXPECT_EQ(s.com_port, 1);
    EXPECT_EQ(s.language, 0);
    EXPECT_EQ(s.active_page, 0);
    EXPECT_TRUE(s.file.empty());
    EXPECT_TRUE(s.ini_dir.empty());
}

// ---- settings file ----

TEST_F(ConfigDirTest, SettingsWritten_ExactTextWithKeysInOrder) {
    ASSERT_TRUE(WriteSettings(dir_, Sample()));
    EXPECT_EQ(ReadFile(dir_ / "Fenrola04.ini"), kSampleText);
    EXPECT_FALSE(TemporaryFilesLeft());
}

TEST_F(ConfigDirTest, SettingsWrittenThenRead_SameSettingsWhateverTheDefaults) {
    ASSERT_TRUE(WriteSettings(dir_, Sample()));
    EXPECT_EQ(ReadSettings(dir_, WindowDefaults()), Sample());
    // Every box is checked before reading, yet the boxes stored as 0 must come back unchecked, so
    // the file's values replace the current ones rather than being combined with them.
    Settings all_checked = WindowDefaults();
    all_checked.check_boxes.fill(true);
    EXPECT_EQ(ReadSettings(dir_, all_checked), Sample());
}

TEST_F(ConfigDirTest, SettingsWrittenTwice_SecondReplacesFirst) {
    ASSERT_TRUE(WriteSettings(dir_, Sample()));
    Settings other = Sample();
    // An empty file name is written and read back as empty rather than falling back to the
    // current.ign of WindowDefaults().
    other.file = "";
    other.com_port = 10;
    ASSERT_TRUE(WriteSettings(dir_, other));
    EXPECT_EQ(ReadSettings(dir_, WindowDefaults()), other);
}

TEST_F(ConfigDirTest, SettingsWrittenOverHandEditedFile_OtherKeysKeptOursUpdatedWhereTheyStand) {
    // A file saved with CR LF line ends, a lower-case section name and a lower-case key, between
    // two other sections.
    WriteFile(dir_ / "Fenrola04.ini",
              "[Printer]\r\nPort=LPT1\r\n"
              "[form_hlav]\r\nTop=5\r\nMyNote=keep me\r\npagecontrol1->activepageindex=1\r\n"
              "[Later]\r\nx=2\r\n");
    ASSERT_TRUE(WriteSettings(dir_, Sample()));
    // Section and key names match without regard to case and keep their original spelling; matched
    // keys are updated where they stand, missing ones are appended to the end of the section in
    // the usual order, line ends become LF, and a blank line is put between sections.
    EXPECT_EQ(ReadFile(dir_ / "Fenrola04.ini"),
              "[Printer]\n"
              "Port=LPT1\n"
              "\n"
              "[form_hlav]\n"
              "Top=20\n"
              "MyNote=keep me\n"
              "pagecontrol1->activepageindex=5\n"
              "Left=-8\n"
              "Height=900\n"
              "Width=1000\n"
              "ComPort=3\n"
              "Language=2\n"
              "File=Yamaha R1.ign\n"
              "IniDir=/home/jan/mapy/Yamaha R1.ign\n"
              "CheckBoxExtMonitor->Checked=1\n"
              "CheckBoxIgnAll->Checked=0\n"
              "CheckBoxJetTpsAll->Checked=1\n"
              "CheckBoxJetTpsAlli->Checked=1\n"
              "CheckBoxJetIapAll->Checked=0\n"
              "CheckBoxPrivAll->Checked=1\n"
              "\n"
              "[Later]\n"
              "x=2\n");
    // Reading the rewritten file back finds the lower-case names, so every value of Sample()
    // returns.
    EXPECT_EQ(ReadSettings(dir_, WindowDefaults()), Sample());
}

TEST_F(ConfigDirTest, SettingsWrittenBesideOtherSections_OurSectionAppendedAtTheEnd) {
    // With no section of the window's in the file, the whole of kSampleText is appended after the
    // existing text and one blank line.
    WriteFile(dir_ / "Fenrola04.ini", "[Printer]\nPort=LPT1\n");
    ASSERT_TRUE(WriteSettings(dir_, Sample()));
    EXPECT_EQ(ReadFile(dir_ / "Fenrola04.ini"),
              "[Printer]\nPort=LPT1\n\n" + std::string(kSampleText));
}

// A section of the tool's own goes after the window's, which keeps its exact text; read back,
// a missing or malformed key keeps the value given.
TEST_F(ConfigDirTest, FurtherSection_WrittenAfterTheWindowsAndReadOverTheValuesGiven) {
    // Each entry pairs a key with an integer; the negative value checks that the sign survives the
    // round trip.
    const SettingsSection analysis{"ANALYSIS", {{"MaxChangePercent", 20}, {"MinCoolantC", -5}}};
    ASSERT_TRUE(WriteSettings(dir_, Sample(), {&analysis, 1}));
    EXPECT_EQ(ReadFile(dir_ / "Fenrola04.ini"),
              std::string(kSampleText) + "\n[ANALYSIS]\nMaxChangePercent=20\nMinCoolantC=-5\n");
    EXPECT_EQ(ReadSettings(dir_, WindowDefaults()), Sample());
    const SettingsSection defaults{"ANALYSIS", {{"MaxChangePercent", 10}, {"MinCoolantC", 70}}};
    // Values found in the file replace those of the section passed in, so the written values come
    // back over the different defaults.
    EXPECT_EQ(ReadSettingsSection(dir_, defaults), analysis);

    // The section name in lower case still matches, but 12abc is not a whole number, so
    // MaxChangePercent keeps 10 and the absent MinCoolantC keeps 70.
    WriteFile(dir_ / "Fenrola04.ini", "[analysis]\nMaxChangePercent=12abc\n");
    EXPECT_EQ(ReadSettingsSection(dir_, defaults), defaults);
    // The window's own writing keeps the section.
    ASSERT_TRUE(WriteSettings(dir_, Sample()));
    // It stays first with its malformed value untouched, and the window's section is appended
    // after one blank line.
    EXPECT_EQ(ReadFile(dir_ / "Fenrola04.ini"),
              "[analysis]\nMaxChangePercent=12abc\n\n" + std::string(kSampleText));
}

struct SettingsReadCase {
    const char* name;
    std::string body;                                // lines after "[FORM_HLAV]"
    std::function<void(Settings&)> expected_change;  // applied to WindowDefaults()
};

class SettingsRead : public ConfigDirTest, public testing::WithParamInterface<SettingsReadCase> {};

TEST_P(SettingsRead, FileWithKeys_ChangesOnlyWhatItHolds) {
    const SettingsReadCase& c = GetParam();
    // Each case writes the window's section header followed by its body, with nothing else in the
    // file.
    WriteFile(dir_ / "Fenrola04.ini", "[FORM_HLAV]\n" + c.body);
    // The expected result starts from the same defaults passed to the read, so a case whose lambda
    // changes nothing asserts that every field was left alone.
    Settings expected = WindowDefaults();
    c.expected_change(expected);
    EXPECT_EQ(ReadSettings(dir_, WindowDefaults()), expected);
}

// ComPort and Language keep only the low 8 bits of the number read: 300 is 256 + 44 and so reads
// as 44, 258 reads as 2 and -1 reads as 255, while 15 and 7 pass with no range check. Trailing
// letters or an empty value keep the default, and of a key given twice the first wins.
INSTANTIATE_TEST_SUITE_P(
    Keys, SettingsRead,
    testing::Values(SettingsReadCase{"EmptySection_NothingChanges", "", [](Settings&) {}},
                    SettingsReadCase{"ComPort15_ReadAs15ForTheWindowToRefuse", "ComPort=15\n",
                                     [](Settings& s) { s.com_port = 15; }},
                    SettingsReadCase{"ComPort300_Low8Bits44", "ComPort=300\n",
                                     [](Settings& s) { s.com_port = 44; }},
                    SettingsReadCase{"ComPortNegative_Low8Bits", "ComPort=-1\n",
                                     [](Settings& s) { s.com_port = 255; }},
                    SettingsReadCase{"Language258_Low8Bits2", "Language=258\n",
                                     [](Settings& s) { s.language = 2; }},
                    SettingsReadCase{"Language7_NotRangeChecked", "Language=7\n",
                                     [](Settings& s) { s.language = 7; }},
                    SettingsReadCase{"NegativePosition_Kept", "Left=-1920\nTop=-3\n",
                                     [](Settings& s) {
                                         s.left = -1920;
                                         s.top = -3;
                                     }},
                    SettingsReadCase{"SizeAndPage_Read",
                                     "Height=600\nWidth=800\n"
                                     "PageControl1->ActivePageIndex=9\n",
                                     [](Settings& s) {
                                         s.height = 600;
                                         s.width = 800;
                                         s.active_page = 9;
                                     }},
                    SettingsReadCase{"NotANumber_DefaultKept",
                                     "Height=big\nWidth=12abc\nComPort=\n", [](Settings&) {}},
                    SettingsReadCase{"CheckBoxes_CheckedWhenNotZero",
                                     "CheckBoxExtMonitor->Checked=2\nCheckBoxIgnAll->Checked=0\n"
                                     "CheckBoxJetTpsAll->Checked=-1\n",
                                     [](Settings& s) {
                                         // Any non-zero number, 2 or -1 alike, checks a box, and 0
                                         // clears IgnAll even though the defaults had it checked.
                                         s.check_box(SettingsCheckBox::kExtMonitor) = true;
                                         s.check_box(SettingsCheckBox::kIgnAll) = false;
                                         s.check_box(SettingsCheckBox::kJetTpsAll) = true;
                                     }},
                    SettingsReadCase{
                        "CheckBoxNotANumber_CurrentStateKept",
                        "CheckBoxIgnAll->Checked=yes\nCheckBoxJetIapAll->Checked=true\n",
                        [](Settings&) {}},
                    SettingsReadCase{"Texts_ReadWithInnerBlanksAndEmptyAllowed",
                                     "File=\nIniDir=  /a b/c;d.ign  \n",
                                     [](Settings& s) {
                                         // An empty File= clears the name, and IniDir loses only
                                         // its outer blanks, keeping the inner space and the
                                         // semicolon.
                                         s.file = "";
                                         s.ini_dir = "/a b/c;d.ign";
                                     }},
                    SettingsReadCase{"EditedOnWindows_CrLfAndBlanks", "Left = 5\r\nComPort= 4 \r\n",
                                     [](Settings& s) {
                                         // Blanks around the equals sign and around the value, and
                                         // the trailing CR, are all ignored.
                                         s.left = 5;
                                         s.com_port = 4;
                                     }},
                    SettingsReadCase{"KeyTwice_FirstWins", "ComPort=2\nComPort=9\n",
                                     [](Settings& s) { s.com_port = 2; }},
                    SettingsReadCase{"GarbageAndBinaryLines_Skipped",
                                     "\x01\x02\x03\nnonsense\n\xff\xfe=\x00\nTop=7\n"s,
                                     [](Settings& s) { s.top = 7; }}),
    CaseName<SettingsReadCase>);

TEST_F(ConfigDirTest, KeysInOtherSection_Ignored) {
    // Known keys count only inside the window's section; the same keys under another section
    // change nothing.
    WriteFile(dir_ / "Fenrola04.ini", "[OTHER]\nComPort=5\nLeft=3\n");
    EXPECT_EQ(ReadSettings(dir_, WindowDefaults()), WindowDefaults());
}

TEST_F(ConfigDirTest, BinarySettingsFile_DefaultsKept) {
    std::string bytes;
    // Since 37 is odd, each run of 256 values of i gives every byte value once, so the 4096 bytes
    // hold 16 passes over all 256 values, including NUL, CR, LF, brackets and equals signs.
    for (int i = 0; i < 4096; ++i) bytes += static_cast<char>((i * 37) & 0xFF);
    WriteFile(dir_ / "Fenrola04.ini", bytes);
    EXPECT_EQ(ReadSettings(dir_, WindowDefaults()), WindowDefaults());
}

TEST_F(ConfigDirTest, UnreadableSettingsFile_DefaultsKept) {
    // Permission bits do not stop root, so under root the file would stay readable and the test
    // would prove nothing.
    if (::geteuid() == 0) GTEST_SKIP() << "root reads any file";
    ASSERT_TRUE(WriteSettings(dir_, Sample()));
    // Mode 0 takes away every permission, so opening the file for reading fails.
    ASSERT_EQ(::chmod((dir_ / "Fenrola04.ini").c_str(), 0), 0);
    EXPECT_EQ(ReadSettings(dir_, WindowDefaults()), WindowDefaults());
}

TEST_F(ConfigDirTest, LineEndsInTexts_WrittenAsSpacesSoNoKeyIsInjected) {
    Settings s = Sample();
    // The line end inside the text comes back as a space, so ComPort=9 stays part of the file name
    // and ComPort keeps the 3 written by Sample().
    s.file = "a\nComPort=9";
    ASSERT_TRUE(WriteSettings(dir_, s));
    const Settings back = ReadSettings(dir_, WindowDefaults());
    EXPECT_EQ(back.file, "a ComPort=9");
    EXPECT_EQ(back.com_port, 3);
}

// ---- snapshot ----

TEST_F(ConfigDirTest, SnapshotWritten_TenValuesOfFiveColumnsPerLine) {
    ParameterImage image;
    // The values run 0, 28, ..., 252 across the first line, and byte 9 becomes 255 so the widest
    // value appears there too.
    for (int i = 0; i < 10; ++i) image[i] = static_cast<std::uint8_t>(i * 28);
    image[9] = 255;
    ASSERT_TRUE(WriteSnapshot(dir_, image));
    const std::string text = ReadFile(dir_ / "_Fenrola04.ini");
    // Each value is right-aligned in five columns and followed by a space, so one value takes six
    // characters and ten of them fill a 60-character line.
    EXPECT_EQ(text.substr(0, text.find('\n') + 1),
              "    0    28    56    84   112   140   168   196   224   255 \n");
    std::istringstream lines(text);
    int line_count = 0;
    for (std::string line; std::getline(lines, line);) {
        ++line_count;
        EXPECT_EQ(line.size(), 60u) << "line " << line_count;
    }
    // 600 bytes at ten per line give 60 lines.
    EXPECT_EQ(line_count, 60);
    // 600 values of six characters plus 60 line ends make 3660 bytes.
    EXPECT_EQ(text.size(), 600u * 6 + 60);
    EXPECT_EQ(text.back(), '\n');
    // An image set only in its first ten bytes is expected to write zeros for the rest, so the
    // final line is ten zeros.
    EXPECT_EQ(text.substr(text.size() - 61),
              "    0     0     0     0     0     0     0     0     0     0 \n");
    EXPECT_FALSE(TemporaryFilesLeft());
}

TEST_F(ConfigDirTest, SnapshotWrittenThenRead_All600BytesReproduced) {
    ASSERT_TRUE(WriteSnapshot(dir_, PatternImage()));
    // Filling with 0xAA first means a byte the read skipped would still show 0xAA and fail the
    // comparison.
    ParameterImage image = FilledImage(0xAA);
    EXPECT_EQ(ReadSnapshot(dir_, image), kImageSize);
    EXPECT_EQ(image, PatternImage());
}

struct SnapshotCase {
    const char* name;
    std::string text;
    int stored;                    // bytes replaced from the start
    std::vector<int> first_bytes;  // their expected values, as far as given
};

class SnapshotRead : public ConfigDirTest, public testing::WithParamInterface<SnapshotCase> {};

TEST_P(SnapshotRead, FileText_ReplacesLeadingBytesOnly) {
    const SnapshotCase& c = GetParam();
    WriteFile(dir_ / "_Fenrola04.ini", c.text);
    // The image starts as 0xAA everywhere, so the bytes past stored show whether the read reached
    // further than it reported.
    ParameterImage image = FilledImage(0xAA);
    EXPECT_EQ(ReadSnapshot(dir_, image), c.stored);
    for (std::size_t i = 0; i < c.first_bytes.size(); ++i)
        EXPECT_EQ(image[static_cast<int>(i)], c.first_bytes[i]) << "byte " << i;
    // ASSERT stops at the first untouched-byte mismatch instead of reporting hundreds of them.
    for (int i = c.stored; i < kImageSize; ++i)
        ASSERT_EQ(image[i], 0xAA) << "byte " << i << " should keep its value";
}

// Only the last eight digits of a decimal number decide its low 8 bits, since 10^8 is a multiple
// of 256: 4294967596 leaves 44, 34567890 = 256 × 135030 + 210, and 99999999 leaves 255. Leading
// zeros stay decimal, any white space separates, and the first thing that is not a run of plain
// digits ends the reading, keeping any digits already taken.
INSTANTIATE_TEST_SUITE_P(
    Files, SnapshotRead,
    testing::Values(
        SnapshotCase{"Value300_StoredAs44", "300", 1, {44}},
        SnapshotCase{"Value256_StoredAs0", "256 257", 2, {0, 1}},
        SnapshotCase{"BeyondUnsigned_Low8BitsOfWholeNumber",
                     "4294967596 123456789012345678901234567890",
                     2,
                     {44, 210}},
        SnapshotCase{"VeryLongNumber_NoOverflow", std::string(10000, '9') + " 5", 2, {255, 5}},
        SnapshotCase{"LeadingZeros_Decimal", "0010 08", 2, {10, 8}},
        SnapshotCase{"AnyWhiteSpace_Separates", "\t1\r\n2\v3\f  4\n\n", 4, {1, 2, 3, 4}},
        SnapshotCase{"Empty_NothingStored", "", 0, {}},
        SnapshotCase{"OnlyWhiteSpace_NothingStored", " \n\t\r\n", 0, {}},
        SnapshotCase{"Letters_StopReading", "1 2 x 4", 2, {1, 2}},
        SnapshotCase{"MinusSign_StopsReading", "1 2 -3 4", 2, {1, 2}},
        SnapshotCase{"PlusSign_StopsReading", "1 +2", 1, {1}},
        SnapshotCase{"LettersAfterDigits_NumberKeptThenStop", "7 12abc 5", 2, {7, 12}},
        SnapshotCase{"Fraction_IntegerPartKeptThenStop", "1.5 6", 1, {1}},
        SnapshotCase{"BinaryBytes_StopReading", "9 \x00\x01\xff 4"s, 1, {9}},
        SnapshotCase{"BinaryFromStart_NothingStored", "\xff\xfe\x00\x01"s, 0, {}},
        SnapshotCase{"HundredNumbers_PageZeroOnly", Numbers(100, 17), 100,
                     std::vector<int>(100, 17)},
        SnapshotCase{"MoreThan600_RestIgnored", Numbers(700, 3), kImageSize,
                     std::vector<int>(600, 3)},
        SnapshotCase{"MoreThan600ThenGarbage_All600Stored", Numbers(600, 4) + "junk\x01"s,
                     kImageSize, std::vector<int>(600, 4)}),
    CaseName<SnapshotCase>);

TEST_F(ConfigDirTest, SnapshotWithHundredNumbers_PagesOneToFiveKeepDefaults) {
    WriteFile(dir_ / "_Fenrola04.ini", Numbers(100, 9));
    // Starting from PatternImage means the later pages must still hold its varying bytes, not
    // merely some constant.
    ParameterImage image = PatternImage();
    ASSERT_EQ(ReadSnapshot(dir_, image), 100);
    // Pages lie end to end in the image, so the 100 numbers are expected to fill page 0 exactly.
    for (int byte = 0; byte < kPageSize; ++byte) EXPECT_EQ(image.at(0, byte), 9);
    for (int page = 1; page < kPageCount; ++page)
        for (int byte = 0; byte < kPageSize; ++byte)
            ASSERT_EQ(image.at(page, byte), PatternImage().at(page, byte));
}

TEST_F(ConfigDirTest, SnapshotIsADirectory_ImageUnchanged) {
    // A folder under the snapshot's name cannot be read as text, so nothing is stored.
    fs::create_directory(dir_ / "_Fenrola04.ini");
    ParameterImage image = PatternImage();
    EXPECT_EQ(ReadSnapshot(dir_, image), 0);
    EXPECT_EQ(image, PatternImage());
}

TEST_F(ConfigDirTest, UnreadableSnapshot_ImageUnchanged) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads any file";
    // The file holds ones, so any byte it managed to supply would differ from the pattern.
    ASSERT_TRUE(WriteSnapshot(dir_, FilledImage(1)));
    ASSERT_EQ(::chmod((dir_ / "_Fenrola04.ini").c_str(), 0), 0);
    ParameterImage image = PatternImage();
    EXPECT_EQ(ReadSnapshot(dir_, image), 0);
    EXPECT_EQ(image, PatternImage());
}

// ---- test file ----

struct TestFileCase {
    const char* name;
    std::string text;
    bool test_mode;
};

class TestFile : public ConfigDirTest, public testing::WithParamInterface<TestFileCase> {};

TEST_P(TestFile, Words_SwitchTestModeOnlyForExactMarker) {
    const TestFileCase& c = GetParam();
    // The test file is expected in the same folder that is passed to TestModeFromFile.
    WriteFile(dir_ / "test_ruvado.txt", c.text);
    EXPECT_EQ(TestModeFromFile(dir_), c.test_mode);
}

// Words are split on white space only and the match is exact and case-sensitive: a dot, a NUL byte
// or extra letters joined to the marker make a different word, while binary bytes set off by a
// space do not hide a marker after them.
INSTANTIATE_TEST_SUITE_P(
    Files, TestFile,
    testing::Values(
        TestFileCase{"SecondOfSeveralWords_On", "first LLTC_KKRSUO third fourth\n", true},
        TestFileCase{"LowerCase_Off", "first lltc_kkrsuo third\n", false},
        TestFileCase{"MixedCase_Off", "LLTC_KkRSUO", false},
        TestFileCase{"AloneWithoutLineEnd_On", "LLTC_KKRSUO", true},
        TestFileCase{"LastAmongManyLines_On", "a\nb\r\nc\t\tLLTC_KKRSUO\r\n", true},
        TestFileCase{"LongerWord_Off", "LLTC_KKRSUOX", false},
        TestFileCase{"PrefixedWord_Off", "xLLTC_KKRSUO", false},
        TestFileCase{"Truncated_Off", "LLTC_KKRSU", false},
        TestFileCase{"GluedToPunctuation_Off", "LLTC_KKRSUO.", false},
        TestFileCase{"Empty_Off", "", false},
        TestFileCase{"AfterBinaryWord_On", "\x00\x01\xff LLTC_KKRSUO"s, true},
        TestFileCase{"BinaryInsideWord_Off", "LLTC_\x00KKRSUO"s, false},
        TestFileCase{"AfterOverlongWord_On", std::string(100000, 'x') + " LLTC_KKRSUO", true},
        // A reader that cut long words into 255-byte pieces would see the marker here.
        TestFileCase{"TailOfOverlongWord_Off", std::string(255, 'x') + "LLTC_KKRSUO", false},
        TestFileCase{"TailOf256ByteWord_Off", std::string(245, 'x') + "LLTC_KKRSUO", false}),
    CaseName<TestFileCase>);

TEST_F(ConfigDirTest, TestFileIsADirectory_Off) {
    // A folder under the test file's name gives false rather than an error.
    fs::create_directory(dir_ / "test_ruvado.txt");
    EXPECT_FALSE(TestModeFromFile(dir_));
}

TEST_F(ConfigDirTest, UnreadableTestFile_Off) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads any file";
    WriteFile(dir_ / "test_ruvado.txt", "LLTC_KKRSUO");
    // Even with the marker inside, a file that cannot be opened counts as no test file.
    ASSERT_EQ(::chmod((dir_ / "test_ruvado.txt").c_str(), 0), 0);
    EXPECT_FALSE(TestModeFromFile(dir_));
}

// ---- writing safely ----

TEST_F(ConfigDirTest, DirectoryMissing_CreatedOnWrite) {
    // Both missing levels are created by the writes themselves, and both files read back from the
    // new folder.
    const fs::path nested = dir_ / "a" / "b";
    ASSERT_TRUE(WriteSettings(nested, Sample()));
    ASSERT_TRUE(WriteSnapshot(nested, PatternImage()));
    EXPECT_EQ(ReadSettings(nested, WindowDefaults()), Sample());
    ParameterImage image;
    EXPECT_EQ(ReadSnapshot(nested, image), kImageSize);
    EXPECT_EQ(image, PatternImage());
}

TEST_F(ConfigDirTest, DirectoryPathIsAFile_WriteFails) {
    WriteFile(dir_ / "plain", "x");
    // The path names a regular file, so it cannot serve as the folder, nor can a path below it.
    EXPECT_FALSE(WriteSettings(dir_ / "plain", Sample()));
    EXPECT_FALSE(WriteSnapshot(dir_ / "plain" / "sub", PatternImage()));
    // The file keeps its one byte: neither write replaced it with a folder.
    EXPECT_EQ(ReadFile(dir_ / "plain"), "x");
}

// Each write paired with the file it replaces, so every failure is tried on both files.
struct Writer {
    const char* file_name;
    std::function<bool(const fs::path&)> write;
};

const Writer kWriters[] = {
    {"Fenrola04.ini", [](const fs::path& dir) { return WriteSettings(dir, Sample()); }},
    {"_Fenrola04.ini", [](const fs::path& dir) { return WriteSnapshot(dir, PatternImage()); }},
};

// The CR LF pair and control bytes make any rewrite or line-end conversion of the old file
// visible.
const std::string kOldContent = "old content\r\n\x01\x02 kept byte for byte\n"s;

TEST_F(ConfigDirTest, TargetIsADirectory_WriteFailsNoTemporaryLeft) {
    for (const Writer& w : kWriters) {
        SCOPED_TRACE(w.file_name);
        // The folder is left in place for the next writer; TemporaryFilesLeft accepts both target
        // names, so it does not count as a leftover.
        fs::create_directory(dir_ / w.file_name);
        EXPECT_FALSE(w.write(dir_));
        // The failed write must leave the folder standing rather than removing it to make room.
        EXPECT_TRUE(fs::is_directory(dir_ / w.file_name));
        EXPECT_FALSE(TemporaryFilesLeft());
    }
}

// Limits the size of any file this process writes, as a full disk would, while in scope.
class FileSizeLimit {
  public:
    // The current limits are saved first so the destructor can put back exactly what was there.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        // Writing past the limit raises SIGXFSZ, whose default action ends the process; with it
        // ignored, the write call fails with EFBIG instead, which the code under test sees as an
        // ordinary error.
        previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        // Only the soft limit is lowered; active_ records whether that worked so a test can refuse
        // to run without it.
        active_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_handler_);
    }
    bool active() const { return active_; }

  private:
    rlimit saved_{};
    void (*previous_handler_)(int) = SIG_DFL;
    bool active_ = false;
};

TEST_F(ConfigDirTest, DiskFullDuringWrite_WriteFailsOldFileIntactNoTemporaryLeft) {
    for (const Writer& w : kWriters) {
        SCOPED_TRACE(w.file_name);
        const fs::path target = dir_ / w.file_name;
        WriteFile(target, kOldContent);
        bool written = true;
        {
            // The sample settings text and the 3660-byte snapshot both exceed 100 bytes, while the
            // old content was written before the limit took effect.
            FileSizeLimit limit(100);  // both files are longer
            ASSERT_TRUE(limit.active());
            // The braces end the limit before the checks, so the retry below has room again.
            written = w.write(dir_);
        }
        EXPECT_FALSE(written);
        EXPECT_EQ(ReadFile(target), kOldContent);
        EXPECT_FALSE(TemporaryFilesLeft());
        // The same write succeeding once the limit is gone shows that the earlier failure came
        // from the limit and nothing else.
        EXPECT_TRUE(w.write(dir_)) << "room again: the write goes through";
        EXPECT_NE(ReadFile(target), kOldContent);
    }
}

// Files a technician keeps beside the target, under the names an earlier writer used for its
// temporary file.
void PlaceSiblings(const fs::path& dir, const std::string& name) {
    // Each sibling uses the target's name with a suffix, so a writer that chose one of these names
    // for its own temporary file would overwrite or remove it.
    std::ofstream(dir / (name + ".tmp"), std::ios::binary) << "my notes";
    std::ofstream(dir / (name + ".bak"), std::ios::binary) << "my backup";
    // A folder named like a temporary file, which a writer must neither fill nor delete.
    fs::create_directory(dir / (name + ".tmp.d"));
}

TEST_F(ConfigDirTest, SiblingsOfTheTarget_UntouchedByWritesThatWorkOrFail) {
    for (const Writer& w : kWriters) {
        SCOPED_TRACE(w.file_name);
        PlaceSiblings(dir_, w.file_name);
    }
    std::set<std::string> placed;
    // Taken before any target exists, so placed holds exactly the six siblings and no target.
    for (const auto& [name, content] : Listing()) placed.insert(name);
    // The folder listed with full contents minus the two targets, so a changed byte in a sibling,
    // a missing sibling or a new entry makes it differ.
    auto siblings = [&] {
        auto entries = Listing();
        entries.erase("Fenrola04.ini");
        entries.erase("_Fenrola04.ini");
        return entries;
    };
    const auto before = siblings();
    for (const Writer& w : kWriters) {
        SCOPED_TRACE(w.file_name);
        // Three writes per target: onto a missing file, over an existing one, and one that fails
        // under the size limit.
        EXPECT_TRUE(w.write(dir_));
        EXPECT_TRUE(w.write(dir_)) << "over an existing file";
        {
            FileSizeLimit limit(100);  // a failing write
            ASSERT_TRUE(limit.active());
            EXPECT_FALSE(w.write(dir_));
        }
        EXPECT_EQ(siblings(), before);
        EXPECT_FALSE(TemporaryFilesLeft(placed));
    }
}

TEST_F(ConfigDirTest, UnwritableDirectory_WriteFailsOldFileIntact) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into any directory";
    for (const Writer& w : kWriters) {
        SCOPED_TRACE(w.file_name);
        const fs::path target = dir_ / w.file_name;
        WriteFile(target, kOldContent);
        // 0555 still allows listing and reading the folder but forbids creating, renaming or
        // removing entries in it.
        ASSERT_EQ(::chmod(dir_.c_str(), 0555), 0);
        EXPECT_FALSE(w.write(dir_));
        // Restored right after the write and before any check that could stop the test, so the
        // folder is never left read-only.
        ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
        EXPECT_EQ(ReadFile(target), kOldContent);
        EXPECT_FALSE(TemporaryFilesLeft());
    }
}

TEST_F(ConfigDirTest, ReplaceIntoMissingFolder_FailsAndCreatesNothing) {
    // Unlike WriteSettings and WriteSnapshot, ReplaceFileContents does not create the missing
    // folder.
    EXPECT_FALSE(ReplaceFileContents(dir_ / "none" / "set.ign", "x"));
    EXPECT_FALSE(fs::exists(dir_ / "none"));
    // An empty listing also shows that no temporary file was left in the parent folder.
    EXPECT_TRUE(Listing().empty());
}

TEST_F(ConfigDirTest, PrivateOldFile_NewFileStaysPrivate) {
    const fs::path target = dir_ / "Fenrola04.ini";
    WriteFile(target, kOldContent);
    // 0600 gives read and write to the owner only.
    ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
    ASSERT_TRUE(WriteSettings(dir_, Sample()));
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    // The new file keeps the old file's permission bits instead of taking a default mode.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(ConfigDirTest, SettingsFileIsSymlink_TargetUpdatedLinkKept) {
    fs::create_directory(dir_ / "dotfiles");
    WriteFile(dir_ / "dotfiles" / "real.ini", kOldContent);
    // The settings name becomes a link to a file in another folder.
    fs::create_symlink(dir_ / "dotfiles" / "real.ini", dir_ / "Fenrola04.ini");
    // Renaming a temporary file onto the link's path would replace the link itself; here the link
    // must stay and the file it points to must receive the new text.
    ASSERT_TRUE(WriteSettings(dir_, Sample()));
    EXPECT_TRUE(fs::is_symlink(dir_ / "Fenrola04.ini"));
    EXPECT_EQ(ReadFile(dir_ / "dotfiles" / "real.ini"), kSampleText);
}

}  // namespace
}  // namespace fenrola
