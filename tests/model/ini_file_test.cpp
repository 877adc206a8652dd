// IniFile: reading hand-edited or damaged text (line ends, blanks, comments, lines without '=',
// repeated keys and sections, letter case, binary bytes, a byte-order mark), integer reading with
// its fallback for anything that is not a whole decimal number, writing with keys kept literally
// and in insertion order, the names the writer refuses, and the caps that keep a huge or endless
// line, too many keys or too many sections from costing memory or leaking keys elsewhere.
#include "model/ini_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include "temp_dir.h"

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace fenrola {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Names each case of a table after its name field.
template <typename Case>
std::string CaseName(const testing::TestParamInfo<Case>& case_info) {
    // Google Test accepts only non-empty, unique parameter names made of letters, digits and
    // underscores, so each case's name field is written that way.
    return case_info.param.name;
}

// One lookup of a section and key in parsed text. expected is std::nullopt when the key must be
// absent, which keeps that apart from a key present with an empty value. text is a std::string so
// that cases built with the s suffix keep their embedded zero bytes, which a const char* would end
// at.
struct LookupCase {
    const char* name;
    std::string text;
    const char* section;
    const char* key;
    std::optional<std::string> expected;
};

class IniLookup : public ::testing::TestWithParam<LookupCase> {};

// Value is compared as an optional, so each case checks both whether the key was found and its
// exact bytes.
TEST_P(IniLookup, ParsedText_GivesExpectedValue) {
    const LookupCase& c = GetParam();
    EXPECT_EQ(IniFile::Parse(c.text).Value(c.section, c.key), c.expected);
}

// Some cases share one text and ask for different keys, so together they fix a single rule. A
// repeated section adds its new keys to the first one, while an existing key keeps its first
// value. The unnamed section "" holds only the keys that come before any header.
INSTANTIATE_TEST_SUITE_P(
    Reading, IniLookup,
    testing::Values(
        LookupCase{"KeyWithArrow_ReadLiterally", "[FORM_HLAV]\nPageControl1->ActivePageIndex=3\n",
                   "FORM_HLAV", "PageControl1->ActivePageIndex", "3"},
        LookupCase{"CrLfLines_NoCarriageReturnInValue", "[S]\r\nA=1\r\nB=two\r\n", "S", "B", "two"},
        LookupCase{"LoneCrLines_Separate", "[S]\rA=1\rB=2", "S", "B", "2"},
        LookupCase{"BlanksAroundNamesAndValue_Dropped", "  [ S ]  \n \t A  =  x y \t\n", "S", "A",
                   "x y"},
        LookupCase{"CommentedKeys_Ignored", "[S]\n;A=1\n  # A=2\nA=3\n", "S", "A", "3"},
        LookupCase{"SemicolonInsideValue_Kept", "[S]\nA=c:\\dir;x\\f.ign ;x\n", "S", "A",
                   "c:\\dir;x\\f.ign ;x"},
        LookupCase{"EqualsInsideValue_Kept", "[S]\nA=b=c\n", "S", "A", "b=c"},
        LookupCase{"QuotesInValue_Kept", "[S]\nA=\"q\"\n", "S", "A", "\"q\""},
        LookupCase{"EmptyValue_IsEmptyText", "[S]\nA=\n", "S", "A", ""},
        LookupCase{"LineWithoutEquals_Skipped", "[S]\nno equals here\nA=1\n", "S", "A", "1"},
        LookupCase{"EmptyKey_Skipped", "[S]\n=5\n = 6\nA=1\n", "S", "", std::nullopt},
        LookupCase{"RepeatedKey_FirstWins", "[S]\nA=1\nA=2\n", "S", "A", "1"},
        LookupCase{"RepeatedKeyOtherCase_FirstWins", "[S]\nleft=1\nLEFT=2\n", "S", "Left", "1"},
        LookupCase{"NamesInOtherCase_Match", "[form_hlav]\ncomport=4\n", "FORM_HLAV", "ComPort",
                   "4"},
        LookupCase{"RepeatedSection_NewKeyJoinsFirst", "[S]\nA=1\n[T]\nB=2\n[S]\nA=9\nC=3\n", "S",
                   "C", "3"},
        LookupCase{"RepeatedSection_FirstValueWins", "[S]\nA=1\n[T]\nB=2\n[S]\nA=9\nC=3\n", "S",
                   "A", "1"},
        LookupCase{"KeyOfOtherSection_NotFound", "[T]\nA=1\n[S]\nB=2\n", "S", "A", std::nullopt},
        LookupCase{"KeyBeforeAnyHeader_InUnnamedSection", "A=1\n[S]\nB=2\n", "", "A", "1"},
        LookupCase{"KeyBeforeAnyHeader_NotInLaterSection", "A=1\n[S]\nB=2\n", "S", "A",
                   std::nullopt},
        LookupCase{"UnclosedHeader_StillStartsSection", "[S\nA=1\n", "S", "A", "1"},
        LookupCase{"TextAfterHeader_Ignored", "[S] trailing\nA=1\n", "S", "A", "1"},
        LookupCase{"ByteOrderMark_Skipped", "\xEF\xBB\xBF[S]\nA=1\n", "S", "A", "1"},
        LookupCase{"BinaryBytesAround_KeyStillRead",
                   "\x01\x02\xff\xfe\n[S]\n\0\0garbage\x80\n\x7f=\x1b\nA=1\n\0=\0"s, "S", "A", "1"},
        LookupCase{"ValueWithHighBytes_KeptByteForByte", "[S]\nFile=P\xF8\xedklad.ign\n", "S",
                   "File", "P\xF8\xedklad.ign"},
        LookupCase{"LastLineWithoutLineEnd_Read", "[S]\nA=1\nB=2", "S", "B", "2"},
        LookupCase{"EmptyText_NothingFound", "", "S", "A", std::nullopt}),
    CaseName<LookupCase>);

struct IntegerCase {
    const char* name;
    const char* value;  // nullptr: the key is missing
    int expected;
};

// No case in the table parses to -7, so getting it back can only mean the fallback was used.
constexpr int kFallback = -7;

class IniInteger : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(IniInteger, StoredText_ReadsAsIntegerOrFallback) {
    const IntegerCase& c = GetParam();
    // A missing key is made by storing a different key, M, under the same section, so section S
    // exists and only N is absent.
    const std::string text = c.value ? "[S]\nN=" + std::string(c.value) + "\n" : "[S]\nM=1\n";
    EXPECT_EQ(IniFile::Parse(text).ReadInteger("S", "N", kFallback), c.expected);
}

// The accepted form is optional blanks, at most one sign, then decimal digits only. 2147483647 is
// INT_MAX, and one more falls back instead of wrapping. "1 2" and "- 5" fall back because the
// blank is inside the number, and "0x10" and "1.5" fall back because only digits may follow the
// sign.
INSTANTIATE_TEST_SUITE_P(
    Reading, IniInteger,
    testing::Values(IntegerCase{"Plain", "12", 12}, IntegerCase{"Zero", "0", 0},
                    IntegerCase{"Blanks", "  12\t", 12}, IntegerCase{"Negative", "-5", -5},
                    IntegerCase{"PlusSign", "+5", 5}, IntegerCase{"LeadingZeros", "007", 7},
                    IntegerCase{"Largest", "2147483647", INT_MAX},
                    IntegerCase{"Smallest", "-2147483648", INT_MIN},
                    IntegerCase{"BeyondInt_Fallback", "2147483648", kFallback},
                    IntegerCase{"TrailingLetters_Fallback", "12abc", kFallback},
                    IntegerCase{"InnerBlank_Fallback", "1 2", kFallback},
                    IntegerCase{"Hex_Fallback", "0x10", kFallback},
                    IntegerCase{"Fraction_Fallback", "1.5", kFallback},
                    IntegerCase{"Letters_Fallback", "abc", kFallback},
                    IntegerCase{"Empty_Fallback", "", kFallback},
                    IntegerCase{"SignOnly_Fallback", "-", kFallback},
                    IntegerCase{"TwoSigns_Fallback", "+-5", kFallback},
                    IntegerCase{"SignThenBlank_Fallback", "- 5", kFallback},
                    IntegerCase{"Missing_Fallback", nullptr, kFallback}),
    CaseName<IntegerCase>);

// The fallback comes back for a missing key and for a missing section alike, but a key stored with
// nothing after '=' reads as the empty string.
TEST(IniRead, ReadString_MissingKeyGivesFallback_PresentEmptyGivesEmpty) {
    const IniFile ini = IniFile::Parse("[S]\nA=\n");
    EXPECT_EQ(ini.ReadString("S", "B", "dflt"), "dflt");
    EXPECT_EQ(ini.ReadString("S", "A", "dflt"), "");
    EXPECT_EQ(ini.ReadString("T", "A", "dflt"), "dflt");
}

// Keys are written in the order they were set, not sorted, so Zeta comes before Alpha. The "->"
// stays in the key name, and blanks and ';' stay in the value. SetInteger writes -1 as plain
// decimal text.
TEST(IniWrite, KeysSetInOrder_WrittenLiterallyInThatOrder) {
    IniFile ini;
    ASSERT_TRUE(ini.Set("FORM_HLAV", "Zeta", "1"));
    ASSERT_TRUE(ini.Set("FORM_HLAV", "PageControl1->ActivePageIndex", "2"));
    ASSERT_TRUE(ini.Set("FORM_HLAV", "Alpha", "c:\\a b;c"));
    ASSERT_TRUE(ini.SetInteger("FORM_HLAV", "CheckBoxIgnAll->Checked", -1));
    EXPECT_EQ(ini.ToText(),
              "[FORM_HLAV]\n"
              "Zeta=1\n"
              "PageControl1->ActivePageIndex=2\n"
              "Alpha=c:\\a b;c\n"
              "CheckBoxIgnAll->Checked=-1\n");
}

// Setting "s"/"a" replaces A's value in place and keeps the stored spelling "A". A new key goes to
// the end of its section and a new section to the end of the text, with one blank line between
// sections.
TEST(IniWrite, ExistingKeySetAgain_ValueReplacedInPlace) {
    IniFile ini = IniFile::Parse("[S]\nA=1\nB=2\n[T]\nC=3\n");
    ASSERT_TRUE(ini.Set("s", "a", "9"));  // other letter case names the same key
    ASSERT_TRUE(ini.Set("T", "D", "4"));
    ASSERT_TRUE(ini.Set("U", "E", "5"));
    EXPECT_EQ(ini.ToText(), "[S]\nA=9\nB=2\n\n[T]\nC=3\nD=4\n\n[U]\nE=5\n");
}

// The unnamed section comes out first even though it was set second. On reading, only keys that
// come before any header land in it; written after [S], they would join S.
TEST(IniWrite, UnnamedSection_WrittenFirstWithoutHeader) {
    IniFile ini;
    ASSERT_TRUE(ini.Set("S", "B", "2"));
    ASSERT_TRUE(ini.Set("", "A", "1"));
    EXPECT_EQ(ini.ToText(), "A=1\n\n[S]\nB=2\n");
}

// Each line-end character becomes one space, so "\r\n" turns into two spaces. Reading the text
// back then finds no Left key.
TEST(IniWrite, LineEndsInValue_BecomeSpacesSoNoKeyIsInjected) {
    IniFile ini;
    ASSERT_TRUE(ini.Set("S", "File", "a\r\nLeft=5\nb"));
    EXPECT_EQ(ini.ToText(), "[S]\nFile=a  Left=5 b\n");
    EXPECT_EQ(IniFile::Parse(ini.ToText()).Value("S", "Left"), std::nullopt);
}

// Each name here would not read back as itself. '=' or a line end would split the line, a leading
// '[', ';' or '#' would make it a header or a comment, and leading or trailing blanks are dropped
// on reading. A section name with ']' or a line end would break its header. A fresh IniFile per
// case and an empty ToText show that a refused Set leaves no empty section behind.
TEST(IniWrite, NamesTheFileCannotCarry_RefusedAndNothingChanged) {
    struct Case {
        const char* section;
        const char* key;
    };
    const Case refused[] = {{"S", ""},   {"S", "a=b"}, {"S", "a\nb"}, {"S", "a\rb"},
                            {"S", "[x"}, {"S", ";x"},  {"S", "#x"},   {"S", " a"},
                            {"S", "a "}, {"S]x", "a"}, {"S\n", "a"},  {" S", "a"}};
    for (const Case& c : refused) {
        IniFile ini;
        EXPECT_FALSE(ini.Set(c.section, c.key, "1")) << c.section << " / " << c.key;
        EXPECT_EQ(ini.ToText(), "") << c.section << " / " << c.key;
    }
}

// The value keeps its '=' and ';' because reading splits only at the first '=' and keeps ';'
// inside values, and the empty value comes back as "". Equal ToText results show that the parsed
// copy writes out identically.
TEST(IniWrite, WrittenText_ParsesBackToSameValues) {
    IniFile ini;
    ASSERT_TRUE(ini.Set("FORM_HLAV", "PageControl1->ActivePageIndex", "7"));
    ASSERT_TRUE(ini.Set("FORM_HLAV", "IniDir", "/home/u/maps/a=b;c.ign"));
    ASSERT_TRUE(ini.Set("Other", "x", ""));
    const IniFile back = IniFile::Parse(ini.ToText());
    EXPECT_EQ(back.ReadInteger("FORM_HLAV", "PageControl1->ActivePageIndex", -1), 7);
    EXPECT_EQ(back.Value("FORM_HLAV", "IniDir"), "/home/u/maps/a=b;c.ign");
    EXPECT_EQ(back.Value("Other", "x"), "");
    EXPECT_EQ(back.ToText(), ini.ToText());
}

// A line is kept only up to kMaxLineLength characters, and "A=" takes two of them, so the value
// holds kMaxLineLength - 2 letters. The rest of the million letters is skipped up to the line end,
// and B on the next line is still read.
TEST(IniCaps, OverlongLine_CutAndFollowingLinesStillRead) {
    const std::string text = "[S]\nA=" + std::string(1'000'000, 'x') + "\nB=1\n";
    const IniFile ini = IniFile::Parse(text);
    EXPECT_EQ(ini.Value("S", "A"), std::string(IniFile::kMaxLineLength - 2, 'x'));
    EXPECT_EQ(ini.Value("S", "B"), "1");
}

// The text has kMaxEntries + 10 keys in one section. Reading keeps K0 through K(kMaxEntries - 1)
// and drops the rest.
TEST(IniCaps, TooManyKeys_FirstOnesKeptRestDropped) {
    std::string text = "[S]\n";
    for (std::size_t i = 0; i < IniFile::kMaxEntries + 10; ++i)
        text += "K" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    IniFile ini = IniFile::Parse(text);
    ASSERT_EQ(ini.sections().size(), 1u);
    EXPECT_EQ(ini.sections()[0].entries.size(), IniFile::kMaxEntries);
    EXPECT_EQ(ini.ReadInteger("S", "K0", -1), 0);
    EXPECT_EQ(ini.ReadInteger("S", "K" + std::to_string(IniFile::kMaxEntries - 1), -1),
              static_cast<int>(IniFile::kMaxEntries - 1));
    EXPECT_EQ(ini.Value("S", "K" + std::to_string(IniFile::kMaxEntries)), std::nullopt);
    // Full: a new key is refused, an existing one may still change.
    EXPECT_FALSE(ini.Set("S", "New", "1"));
    EXPECT_TRUE(ini.Set("S", "K0", "5"));
}

// Each header is followed by one key carrying the header's number, so a leaked key would show
// under a kept section. The checks look for the first dropped section's key in the last kept
// section and in S0, and find it in neither.
TEST(IniCaps, TooManySections_KeysOfDroppedSectionsGoNowhere) {
    std::string text;
    for (std::size_t i = 0; i < IniFile::kMaxSections + 3; ++i)
        text += "[S" + std::to_string(i) + "]\nK" + std::to_string(i) + "=1\n";
    const IniFile ini = IniFile::Parse(text);
    EXPECT_EQ(ini.sections().size(), IniFile::kMaxSections);
    const std::string last_kept = "S" + std::to_string(IniFile::kMaxSections - 1);
    EXPECT_EQ(ini.Value(last_kept, "K" + std::to_string(IniFile::kMaxSections - 1)), "1");
    EXPECT_EQ(ini.Value(last_kept, "K" + std::to_string(IniFile::kMaxSections)), std::nullopt);
    EXPECT_EQ(ini.Value("S0", "K" + std::to_string(IniFile::kMaxSections)), std::nullopt);
}

// A temporary directory removed with everything in it.
class IniLoad : public ::testing::Test {
  protected:
    // Binary mode writes "\r\n" and every other byte to the file exactly as given.
    fs::path Write(const std::string& name, const std::string& text) {
        const fs::path path = dir_ / name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    fenrola::test_support::TempDir temp_{"ini_file_test"};
    // dir_ refers into temp_, so temp_ must stay declared first. Members are initialised in
    // declaration order, and the reverse order would bind dir_ to a TempDir not yet built.
    const fs::path& dir_ = temp_.path();
};

// Loading a file gives the same result as parsing its bytes, including the CRLF ends and the
// blanks around '='.
TEST_F(IniLoad, ExistingFile_ParsedLikeItsText) {
    const IniFile ini = IniFile::Load(Write("a.ini", "[S]\r\nA = 1\r\n"));
    EXPECT_EQ(ini.ReadInteger("S", "A", -1), 1);
}

// A missing path gives an empty IniFile rather than a failure.
TEST_F(IniLoad, MissingFile_Empty) {
    EXPECT_TRUE(IniFile::Load(dir_ / "none.ini").sections().empty());
}

// A directory where the file should be also loads as empty.
TEST_F(IniLoad, DirectoryInPlaceOfFile_Empty) {
    fs::create_directory(dir_ / "d.ini");
    EXPECT_TRUE(IniFile::Load(dir_ / "d.ini").sections().empty());
}

// Setting the mode to 0 removes read permission, but root can still read the file, so the case is
// skipped there.
TEST_F(IniLoad, UnreadableFile_Empty) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads any file";
    const fs::path path = Write("a.ini", "[S]\nA=1\n");
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    EXPECT_TRUE(IniFile::Load(path).sections().empty());
}

// 128 blocks of 65536 bytes make 8 MiB with no line end. That line has no '=', so even its kept
// part adds nothing. The single section found afterwards shows that no unnamed or extra section
// came from it.
TEST_F(IniLoad, HugeFileOfOneEndlessLine_KeysAfterItRead) {
    const fs::path path = dir_ / "big.ini";
    {
        std::ofstream out(path, std::ios::binary);
        const std::string block(1 << 16, 'z');
        for (int i = 0; i < 128; ++i) out << block;  // 8 MiB without a line end
        out << "\n[S]\nA=1\n";
    }
    const IniFile ini = IniFile::Load(path);
    EXPECT_EQ(ini.Value("S", "A"), "1");
    EXPECT_EQ(ini.sections().size(), 1u);
}

}  // namespace
}  // namespace fenrola
