// The command line of fenrola04-cli without a unit: usage errors (no or unknown command, unknown
// option, a missing option or value, the wrong number of files, a type code out of range) give
// status 2 with the usage on standard error, only the command's own when the line names a known
// command, and a near command or option suggested for a mistyped one; --help for the tool and each
// command gives status 0 on standard output, --version the version; diff gives 0 for equal sets
// and 1 with the changed keys otherwise, warning of keys a file lacks; files that are missing,
// folders or not parameter files fail with 1 naming the file and the reason; defaults writes the
// type's set and never a file into a missing folder; types lists the 29 types; and a missing
// device fails with 1 naming the device, before any file is written, while a cut file or one
// lacking keys is refused before the device is tried (monitor's --set alike); monitor's --seconds
// is a whole number of seconds from 1.
#include "cli/cli.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_args.h"
#include "cli/set_files.h"
#include "cli_run.h"
#include "model/bike_types.h"
#include "model/image_layout.h"
#include "model/parameter_file.h"
#include "model/parameters.h"
#include "model/target_file.h"
#include "model/validate.h"
#include "model/version.h"

namespace fenrola::cli {
namespace {

namespace fs = std::filesystem;

// A folder of its own for each test, removed afterwards.
class CliFiles : public ::testing::Test {
  protected:
    // Same per-test folder scheme as the analyse tests: seed plus test name, cleared before it is
    // created.
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("fenrola_cli_test_" +
                std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    void WriteSet(const std::string& name, const ParameterImage& image) const {
        std::ofstream out(Path(name), std::ios::binary);
        WriteParameterFile(out, image, false);
    }
    // Reads the whole file as bytes. A file that cannot be opened yields an empty string.
    static std::string ReadAll(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path dir_;
};

ParameterImage Defaults(int code) {
    ParameterImage image;
    // The type code goes in before LoadDefaults, which is given an image already carrying that
    // code.
    image[kBike] = static_cast<std::uint8_t>(code);
    LoadDefaults(image);
    ValidateImage(image);
    return image;
}

// A command line and the reason it is refused.
struct UsageCase {
    std::vector<std::string> args;
    std::string reason;  // part of the first line
};

// Wrong command lines, one per case.
class CliUsage : public ::testing::TestWithParam<UsageCase> {};

// A line that names a known command ends with that command's usage alone; any other with the
// tool's.
TEST_P(CliUsage, wrongCommandLine_status2WithReasonAndUsageOnStderr) {
    const std::vector<std::string>& args = GetParam().args;
    const CliRun r = Cli(args);
    EXPECT_EQ(r.status, kExitUsage);
    EXPECT_TRUE(r.out.empty());
    EXPECT_TRUE(Contains(r.err, GetParam().reason)) << r.err;
    // An empty line has no command. A first word FindCommand does not know gives null, and the
    // tool's usage is expected.
    const CommandRow* row = args.empty() ? nullptr : FindCommand(args[0]);
    const std::string usage = row ? CommandUsage(*row) : Usage();
    EXPECT_TRUE(r.err.ends_with("\n\n" + usage)) << r.err;
    // Only the tool's usage lists "Commands:", so this checks which of the two usages closed the
    // message.
    EXPECT_EQ(Contains(r.err, "Commands:"), row == nullptr) << r.err;
}

// Monitor's --seconds refuses "-3", "0", "2s" and "ten", so only whole seconds from 1 pass.
// --wideband-format is refused without --wideband.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliUsage,
    ::testing::Values(
        UsageCase{{}, "no command given"}, UsageCase{{"flash"}, "unknown command 'flash'"},
        UsageCase{{"help", "flash"}, "unknown command 'flash'"},
        UsageCase{{"read", "-o", "x.ign"}, "read needs --port DEVICE"},
        UsageCase{{"read", "--port", "/dev/ttyUSB0"}, "read needs -o FILE"},
        UsageCase{{"read", "--port"}, "--port needs a value"},
        UsageCase{{"read", "--port=", "-o", "x.ign"}, "--port needs a value"},
        UsageCase{{"read", "--port", "/dev/ttyUSB0", "-o", "x.ign", "--baud", "9600"},
                  "unknown option '--baud' for read"},
        // An option of another command is no option of this one.
        UsageCase{{"diff", "--port", "/dev/ttyUSB0", "a.ign", "b.ign"},
                  "unknown option '--port' for diff"},
        UsageCase{{"program", "--port", "/dev/ttyUSB0"}, "program takes 1 file, not 0"},
        UsageCase{{"verify", "--port", "/dev/ttyUSB0", "a.ign", "b.ign"},
                  "verify takes 1 file, not 2"},
        UsageCase{{"diff", "a.ign"}, "diff takes 2 files, not 1"},
        UsageCase{{"types", "extra"}, "types takes no file, not 1"},
        UsageCase{{"defaults", "--type", "29", "-o", "x.ign"}, "--type wants a motorcycle type"},
        UsageCase{{"defaults", "--type", "3x", "-o", "x.ign"}, "not '3x'"},
        UsageCase{{"defaults", "-o", "x.ign"}, "defaults needs --type CODE"},
        UsageCase{{"monitor", "--seconds", "2"}, "monitor needs --port DEVICE"},
        UsageCase{{"monitor", "--port", "/dev/ttyUSB0", "--seconds"}, "--seconds needs a value"},
        UsageCase{{"monitor", "--port", "/dev/ttyUSB0", "--seconds", "-3"}, "not '-3'"},
        UsageCase{{"monitor", "--port", "/dev/ttyUSB0", "--seconds", "0"}, "not '0'"},
        UsageCase{{"monitor", "--port", "/dev/ttyUSB0", "--seconds=2s"}, "not '2s'"},
        UsageCase{{"monitor", "--port", "/dev/ttyUSB0", "--seconds", "ten"}, "not 'ten'"},
        UsageCase{{"monitor", "--port", "/dev/ttyUSB0", "--set"}, "--set needs a value"},
        UsageCase{{"read", "--port", "/dev/ttyUSB0", "-o", "x.ign", "--seconds", "2"},
                  "unknown option '--seconds' for read"},
        UsageCase{{"monitor", "--port", "/dev/ttyUSB0", "a.ign"}, "monitor takes no file, not 1"},
        UsageCase{{"read", "--port", "/dev/ttyUSB0", "-o", "x.ign", "--no-read"},
                  "unknown option '--no-read' for read"},
        UsageCase{{"monitor", "--port", "/dev/ttyUSB0", "--wideband"}, "--wideband needs a value"},
        UsageCase{{"monitor", "--port", "/dev/ttyUSB0", "--wideband-format", "mts"},
                  "--wideband-format needs --wideband DEVICE"},
        UsageCase{{"monitor", "--port", "/dev/ttyUSB0", "--wideband", "/dev/ttyACM0",
                   "--wideband-format", "csv"},
                  "--wideband-format wants text or mts, not 'csv'"},
        UsageCase{{"read", "--port", "/dev/ttyUSB0", "-o", "x.ign", "--wideband", "/dev/ttyACM0"},
                  "unknown option '--wideband' for read"}));

// A mistyped command or option: the reason names what was typed and, when one known name is
// near it, that name.
TEST(CliUsage, mistypedName_nearKnownOneSuggested) {
    const std::string port = "/dev/ttyUSB0";
    struct Case {
        std::vector<std::string> args;
        std::string reason;
        std::string suggestion;  // empty: none
    };
    const Case cases[] = {
        {{"raed", "--port", port, "-o", "x.ign"}, "unknown command 'raed'", "read"},
        {{"verfy"}, "unknown command 'verfy'", "verify"},
        {{"defualts"}, "unknown command 'defualts'", "defaults"},
        {{"moniter"}, "unknown command 'moniter'", "monitor"},
        {{"prog"}, "unknown command 'prog'", "program"},
        {{"help", "tyeps"}, "unknown command 'tyeps'", "types"},
        {{"flash"}, "unknown command 'flash'", ""},
        {{"re"}, "unknown command 're'", ""},
        {{"xyz"}, "unknown command 'xyz'", ""},
        {{"read", "--prot", port, "-o", "x.ign"}, "unknown option '--prot' for read", "--port"},
        {{"read", "--port", port, "--outptu=x.ign"}, "unknown option '--outptu=x.ign'", "--output"},
        {{"monitor", "--port", port, "--sec", "2"},
         "unknown option '--sec' for monitor",
         "--seconds"},
        {{"defaults", "--tpye", "3", "-o", "x.ign"}, "unknown option '--tpye'", "--type"},
        {{"diff", "--port", port, "a.ign", "b.ign"}, "unknown option '--port' for diff", ""},
    };
    for (const Case& c : cases) {
        const CliRun r = Cli(c.args);
        EXPECT_EQ(r.status, kExitUsage) << c.reason;
        // Only the first line is checked, because the usage text follows it.
        const std::string first = r.err.substr(0, r.err.find('\n'));
        EXPECT_TRUE(Contains(first, c.reason)) << first;
        if (c.suggestion.empty()) {
            EXPECT_FALSE(Contains(first, "did you mean")) << first;
        } else {
            // A suggestion closes the first line as "; did you mean 'NAME'?".
            EXPECT_TRUE(first.ends_with("; did you mean '" + c.suggestion + "'?")) << first;
        }
    }
}

// Two candidates equally near, or a beginning shared by two, suggest neither.
TEST(CliNearest, tiesAndSharedBeginnings_suggestNothing) {
    const std::string_view names[] = {"bat", "car", "program", "probe"};
    // "cat" is one letter away from both "bat" and "car", a tie, so neither is offered.
    EXPECT_EQ(Nearest("cat", names), std::nullopt);
    // "pro" begins both "program" and "probe", so neither is offered; "prog" begins only
    // "program".
    EXPECT_EQ(Nearest("pro", names), std::nullopt);
    EXPECT_EQ(Nearest("prog", names), "program");
    // "bta" is "bat" with its last two letters swapped and is farther from every other name.
    EXPECT_EQ(Nearest("bta", names), "bat");
}

TEST(CliVersion, versionOnStdoutWithStatus0) {
    const CliRun r = Cli({"--version"});
    EXPECT_EQ(r.status, kExitOk);
    EXPECT_EQ(r.out, "fenrola04-cli " + std::string(ToolVersion()) + "\n");
    EXPECT_TRUE(r.err.empty()) << r.err;
    EXPECT_FALSE(ToolVersion().empty());
    // Anything after --version is a usage error, and nothing reaches standard output.
    const CliRun extra = Cli({"--version", "read"});
    EXPECT_EQ(extra.status, kExitUsage);
    EXPECT_TRUE(extra.out.empty());
}

TEST(CliHelp, toolAndEachCommand_status0OnStdout) {
    // All three spellings of the tool's help must print every command's synopsis and the
    // exit-status section.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, {"-h"}, {"help"}}) {
        const CliRun r = Cli(args);
        EXPECT_EQ(r.status, kExitOk);
        EXPECT_TRUE(r.err.empty());
        for (const CommandRow& row : Commands())
            EXPECT_TRUE(Contains(r.out, std::string(row.synopsis))) << row.name;
        EXPECT_TRUE(Contains(r.out, "Exit status"));
    }
    for (const CommandRow& row : Commands()) {
        // Help wins over the missing required options.
        const CliRun r = Cli({std::string(row.name), "--help"});
        EXPECT_EQ(r.status, kExitOk) << row.name;
        EXPECT_TRUE(r.err.empty());
        EXPECT_TRUE(Contains(r.out, "Usage: fenrola04-cli " + std::string(row.synopsis))) << r.out;
        // "help NAME" must print exactly what "NAME --help" prints.
        EXPECT_EQ(Cli({"help", std::string(row.name)}).out, r.out);
    }
}

TEST(CliArgs, optionsInBothFormsAndFilesInAnyOrder) {
    // A short -o with a separate value and a long option in NAME=VALUE form, given in either
    // order.
    const std::vector<std::string> args = {"read", "-o", "x.ign", "--port=/dev/ttyS1"};
    const ParseResult r = ParseArgs(args);
    ASSERT_TRUE(r.args) << r.error;
    EXPECT_EQ(r.args->port, "/dev/ttyS1");
    EXPECT_EQ(r.args->output, "x.ign");
    const std::vector<std::string> args2 = {"defaults", "--output=y.ign", "--type", "28"};
    const ParseResult r2 = ParseArgs(args2);
    ASSERT_TRUE(r2.args) << r2.error;
    EXPECT_EQ(r2.args->output, "y.ign");
    EXPECT_EQ(r2.args->type, 28);
    const std::vector<std::string> args4 = {"monitor", "--seconds=12", "--set",
                                            "s.ign",   "--port",       "/dev/ttyUSB2"};
    const ParseResult r4 = ParseArgs(args4);
    ASSERT_TRUE(r4.args) << r4.error;
    EXPECT_EQ(r4.args->seconds, 12);
    EXPECT_EQ(r4.args->set, "s.ign");
    // no_read is false unless --no-read is given.
    EXPECT_FALSE(r4.args->no_read);
    const std::vector<std::string> args6 = {"monitor", "--no-read", "--port", "/dev/ttyUSB2"};
    const ParseResult r6 = ParseArgs(args6);
    ASSERT_TRUE(r6.args) << r6.error;
    EXPECT_TRUE(r6.args->no_read);
    const std::vector<std::string> args7 = {"monitor",    "--port",       "/dev/ttyUSB2",
                                            "--wideband", "/dev/ttyACM0", "--wideband-format=mts"};
    const ParseResult r7 = ParseArgs(args7);
    ASSERT_TRUE(r7.args) << r7.error;
    EXPECT_EQ(r7.args->wideband, "/dev/ttyACM0");
    EXPECT_EQ(r7.args->wideband_format, "mts");
    const std::vector<std::string> args5 = {"monitor", "--port", "/dev/ttyUSB2"};
    const ParseResult r5 = ParseArgs(args5);
    ASSERT_TRUE(r5.args) << r5.error;
    // Without --seconds the value stays empty rather than taking a number.
    EXPECT_FALSE(r5.args->seconds.has_value());
    const std::vector<std::string> args3 = {"verify", "set.ign", "--port", "/dev/ttyUSB1"};
    const ParseResult r3 = ParseArgs(args3);
    ASSERT_TRUE(r3.args) << r3.error;
    // Files may come before the options.
    EXPECT_EQ(r3.args->files, std::vector<std::string>{"set.ign"});
}

TEST_F(CliFiles, diffEqualSets_status0Identical) {
    WriteSet("a.ign", Defaults(7));
    WriteSet("b.ign", Defaults(7));
    const CliRun r = Cli({"diff", Path("a.ign"), Path("b.ign")});
    EXPECT_EQ(r.status, kExitOk);
    EXPECT_EQ(r.out, "Identical\n");
    // Equal sets print only "Identical", with nothing on standard error and status 0.
    EXPECT_TRUE(r.err.empty());
}

TEST_F(CliFiles, diffChangedValues_status1ListsExactlyThoseKeys) {
    const ParameterImage a = Defaults(7);
    ParameterImage b = a;
    // Two changes: a plain key lowered by 5 and one pressure-map cell raised by 4.
    b[kLimiter1] = static_cast<std::uint8_t>(a[kLimiter1] - 5);
    b[MapCell(kJetIap, 2, 3)] = static_cast<std::uint8_t>(a[MapCell(kJetIap, 2, 3)] + 4);
    WriteSet("a.ign", a);
    WriteSet("b.ign", b);
    const CliRun r = Cli({"diff", Path("a.ign"), Path("b.ign")});
    EXPECT_EQ(r.status, kExitFailed);
    EXPECT_TRUE(r.err.empty()) << r.err;
    std::istringstream lines(r.out);
    std::vector<std::string> listed;
    // The changed-key list ends at the first blank line; the grids follow it.
    for (std::string line; std::getline(lines, line) && !line.empty();)
        listed.push_back(line.substr(0, line.find(':')));
    // A plain key is listed by its name. A map cell is listed by map, load row and speed: row 2 is
    // 30 % and column 3 is 4,000 rpm in type 7's defaults.
    EXPECT_EQ(listed, (std::vector<std::string>{"LIMITER1", "IAP Map, 30 %, 4,000 rpm"}));
    EXPECT_TRUE(Contains(r.out, "JET_IAP (b - a):")) << r.out;
}

// A map cell by its map, row and speed, both speeds where the files lay its column differently,
// and the grid headed by the row captions and the first file's speeds.
TEST_F(CliFiles, diffOfMapCells_namesThemByTheirAxes) {
    const ParameterImage a = Defaults(7);
    ParameterImage b = a;
    // Index 4 of map 23's speed axis goes to 65, that is 6,500 rpm. The diff names it one-based,
    // as RPM_JET_TPi[5].
    b[kRpmJetTpi + 4] = 65;
    b[MapCell(kJetTpi, 6, 4)] = static_cast<std::uint8_t>(a[MapCell(kJetTpi, 6, 4)] + 21);
    b[MapCell(kJetTp, 9, 9)] = static_cast<std::uint8_t>(a[MapCell(kJetTp, 9, 9)] - 3);
    WriteSet("a.ign", a);
    WriteSet("b.ign", b);
    const CliRun r = Cli({"diff", Path("a.ign"), Path("b.ign")});
    EXPECT_EQ(r.status, kExitFailed);
    const auto value = [&a](int index, int step) {
        return std::to_string(a[index]) + " -> " + std::to_string(a[index] + step) + "\n";
    };
    // The changed cell sits in the column whose speed differs, so it is named "6,000/6,500 rpm",
    // the first file's speed then the second's.
    EXPECT_TRUE(r.out.starts_with(
        "TP Map 14, 100 %, 16,000 rpm: " + value(MapCell(kJetTp, 9, 9), -3) +
        "RPM_JET_TPi[5]: 6000 -> 6500\n" +
        "TP Map 23, 40 %, 6,000/6,500 rpm: " + value(MapCell(kJetTpi, 6, 4), 21) + "\n"))
        << r.out;
    EXPECT_TRUE(Contains(r.out,
                         "JET_TPi (b - a):\n"
                         "      1,000 2,000 3,000 4,000 6,000/6,500 8,000 10,000 "))
        << r.out;
    // Unchanged cells print as "." and changed ones as the signed difference b - a, aligned under
    // the header's speeds.
    EXPECT_TRUE(Contains(r.out, "\n  40%     .     .     .     .         +21     .")) << r.out;
    EXPECT_TRUE(Contains(r.out,
                         "\n 100%     .     .     .     .     .     .      .      .      "
                         ".     -3\n"))
        << r.out;
}

TEST_F(CliFiles, unreadableOrForeignFiles_status1NamingFileAndReason) {
    WriteSet("good.ign", Defaults(7));
    // The file carries the key name but not followed by the number the message names, so it is
    // refused as not a parameter file.
    std::ofstream(Path("notes.txt")) << "KORVELAN_KEY 37\r\nBIKE 3\r\n";
    fs::create_directory(Path("folder.ign"));
    struct Case {
        std::string file, reason;
    };
    for (const Case& c : {Case{Path("missing.ign"), "Open file error! (no such file)"},
                          Case{Path("folder.ign"), "Open file error! (a folder, not a file)"},
                          Case{Path("notes.txt"),
                               "Unmatched version of *.ign file! (not a parameter file: "
                               "KORVELAN_KEY followed by 38 is nowhere in it)"}}) {
        // Each bad file is tried as the first and as the second file, and must be named either
        // way.
        for (const bool first : {true, false}) {
            const CliRun r = first ? Cli({"diff", c.file, Path("good.ign")})
                                   : Cli({"diff", Path("good.ign"), c.file});
            EXPECT_EQ(r.status, kExitFailed) << c.file;
            EXPECT_TRUE(r.out.empty());
            EXPECT_TRUE(Contains(r.err, c.file + ": " + c.reason)) << r.err;
        }
    }
}

TEST_F(CliFiles, defaults_writesTheTypesSetAsNewDoes) {
    for (const int code : {0, 12, 25, 28}) {
        const std::string file = Path("type" + std::to_string(code) + ".ign");
        const CliRun r = Cli({"defaults", "--type", std::to_string(code), "-o", file});
        ASSERT_EQ(r.status, kExitOk) << r.err;
        ParameterImage read;
        std::ifstream in(file, std::ios::binary);
        ASSERT_TRUE(ReadParameterFile(in, read).accepted);
        // Type settings are applied to the read image before the comparison.
        ApplyTypeSettings(read);
        const ParameterImage expected = Defaults(code);
        // Only bytes from kPageSize on are compared, and only those that are a parameter or a
        // type-setting byte.
        for (int i = kPageSize; i < kImageSize; ++i) {
            if (!ParameterAt(i) && !IsTypeSettingByte(i)) continue;
            ASSERT_EQ(read[i], expected[i]) << "type " << code << " byte " << i;
        }
    }
}

// A set's file and its targets file are written together and read together: the defaults for a
// new set, the file's own once written, and the defaults with the reason for a damaged one.
TEST_F(CliFiles, setFiles_targetsWrittenAndReadBesideTheSet) {
    const std::string file = Path("set.ign");
    ASSERT_EQ(Cli({"defaults", "--type", "7", "-o", file}).status, kExitOk);
    // defaults also writes the default targets beside the set, as FILE.targets.
    EXPECT_EQ(ReadAll(file + ".targets"), FormatTargetFile(DefaultTargets()));
    std::string error;
    const TargetSet mine = DefaultTargets({.partLoadMilli = 1050});
    // Saving a set writes its targets too; the part-load target of 1050 must come back from
    // LoadSet unchanged.
    ASSERT_TRUE(SaveSet(file, Defaults(7), false, mine, &error)) << error;
    std::optional<LoadedSet> set = LoadSet(file, &error);
    ASSERT_TRUE(set) << error;
    EXPECT_EQ(set->targets, mine);
    EXPECT_TRUE(set->targets_error.empty());
    std::ofstream(file + ".targets", std::ios::binary | std::ios::app) << "[TP14]\n";
    set = LoadSet(file, &error);
    ASSERT_TRUE(set) << error;
    EXPECT_EQ(set->targets, DefaultTargets());
    EXPECT_EQ(set->targets_error, file + ".targets: line 38: [TP14] twice");
    // With no targets file the defaults are used and no error is recorded.
    fs::remove(file + ".targets");
    set = LoadSet(file, &error);
    ASSERT_TRUE(set) << error;
    EXPECT_EQ(set->targets, DefaultTargets());
    EXPECT_TRUE(set->targets_error.empty());
}

TEST_F(CliFiles, defaultsIntoMissingFolder_status1NoFile) {
    // Three missing folders deep; defaults must not create them.
    const std::string file = Path("no/such/folder/x.ign");
    const CliRun r = Cli({"defaults", "--type", "3", "-o", file});
    EXPECT_EQ(r.status, kExitFailed);
    EXPECT_TRUE(Contains(r.err, file + ": cannot be written (no such folder")) << r.err;
    EXPECT_FALSE(fs::exists(file));
}

TEST(CliTypes, listsEveryCodeWithItsName) {
    const CliRun r = Cli({"types"});
    EXPECT_EQ(r.status, kExitOk);
    std::istringstream lines(r.out);
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count)
        EXPECT_EQ(std::stoi(line), count) << line;
    EXPECT_EQ(count, kBikeTypeCount);
    EXPECT_TRUE(Contains(r.out, "12  Suzuki GSX-R600 01-03\n")) << r.out;
    EXPECT_TRUE(Contains(r.out, "25  Harley\n")) << r.out;
}

TEST_F(CliFiles, missingDevice_status1NamingDeviceAndNoFileWritten) {
    const std::string device = Path("ttyUSB9");
    const std::string out = Path("read.ign");
    // The output file already exists, and a failed read must leave its content as it was.
    std::ofstream(out, std::ios::binary) << "earlier";
    const CliRun read = Cli({"read", "--port", device, "-o", out});
    EXPECT_EQ(read.status, kExitFailed);
    EXPECT_TRUE(Contains(read.err, device + " cannot be opened: no such device")) << read.err;
    EXPECT_EQ(ReadAll(out), "earlier");

    WriteSet("set.ign", Defaults(7));
    // program and verify fail on the device too, once the set file itself is accepted.
    for (const char* command : {"program", "verify"}) {
        const CliRun r = Cli({command, "--port", device, Path("set.ign")});
        EXPECT_EQ(r.status, kExitFailed);
        EXPECT_TRUE(Contains(r.err, device + " cannot be opened: no such device")) << r.err;
    }
    // Not even the header: nothing came from the unit.
    const CliRun monitor = Cli({"monitor", "--port", device, "--seconds", "1"});
    EXPECT_EQ(monitor.status, kExitFailed);
    EXPECT_TRUE(Contains(monitor.err, device + " cannot be opened: no such device")) << monitor.err;
    EXPECT_TRUE(monitor.out.empty()) << monitor.out;
}

TEST_F(CliFiles, cutFileOrOneLackingKeys_refusedForProgramAndVerifyBeforeTheDevice) {
    std::ostringstream whole;
    WriteParameterFile(whole, Defaults(7), false);
    const std::string text = whole.str();
    // Cutting the text where JET_TP's key begins makes the file end early, so RPM_JET_TP and later
    // keys are missing.
    std::ofstream(Path("cut.ign"), std::ios::binary) << text.substr(0, text.find("JET_TP "));
    // Removing the text from CLUTCH up to PILOT_LIGHT leaves a file lacking CLUTCH.
    std::ofstream(Path("lacking.ign"), std::ios::binary)
        << text.substr(0, text.find("CLUTCH")) + text.substr(text.find("PILOT_LIGHT"));
    struct Case {
        std::string file, reason;
    };
    for (const Case& c :
         {Case{Path("cut.ign"), ": the file ended early; missing keys: RPM_JET_TP, JET_TP, "},
          Case{Path("lacking.ign"), ": the file lacks keys: CLUTCH\n"}}) {
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"program", "--port", Path("ttyUSB9"), c.file},
              {"verify", "--port", Path("ttyUSB9"), c.file},
              {"monitor", "--port", Path("ttyUSB9"), "--set", c.file}}) {
            const CliRun r = Cli(args);
            EXPECT_EQ(r.status, kExitFailed);
            EXPECT_TRUE(Contains(r.err, c.file + c.reason)) << r.err;
            // The device is never named, so the file is refused before any attempt to open it.
            EXPECT_FALSE(Contains(r.err, "ttyUSB9")) << r.err;
        }
    }
}

// diff compares what it can and says what a file lacks, and as what its values count.
TEST_F(CliFiles, diffOfAFileLackingKeys_warnsNamingThem) {
    std::ostringstream whole;
    WriteParameterFile(whole, Defaults(7), false);
    const std::string text = whole.str();
    std::ofstream(Path("a.ign"), std::ios::binary) << text;
    std::ofstream(Path("b.ign"), std::ios::binary)
        << text.substr(0, text.find("CLUTCH")) + text.substr(text.find("PILOT_LIGHT"));
    // Cut where TUNING begins, so the file ends early rather than merely lacking a key.
    std::ofstream(Path("c.ign"), std::ios::binary) << text.substr(0, text.find("TUNING"));
    const CliRun lacking = Cli({"diff", Path("a.ign"), Path("b.ign")});
    EXPECT_TRUE(Contains(lacking.err, "warning: " + Path("b.ign") +
                                          ": the file lacks keys: CLUTCH (compared as a zero "
                                          "byte each, raised where the validation raises it)\n"))
        << lacking.err;
    const CliRun cut = Cli({"diff", Path("a.ign"), Path("c.ign")});
    EXPECT_TRUE(Contains(cut.err, "warning: " + Path("c.ign") +
                                      ": the file ended early; missing keys: "
                                      "TUNING (compared as a zero byte each"))
        << cut.err;
    // a.ign is complete, so no warning names it.
    EXPECT_FALSE(Contains(cut.err, Path("a.ign"))) << cut.err;
}

}  // namespace
}  // namespace fenrola::cli
