// fenrola04-cli analyse: wrong lines give status 2 with the command's usage; a log or a set that
// cannot be read fails with 1 naming it, and no file is written; a log with the controller's
// column prints each changed cell by its throttle or pressure and speed (thousands grouped) and
// writes the corrected set, within --max-change and toward --target-lambda; a log damaged part-way
// is analysed up to the damage with a warning.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/analyse_run.h"
#include "cli/cli_args.h"
#include "cli/set_files.h"
#include "cli_run.h"
#include "model/bike_types.h"
#include "model/cell_name.h"
#include "model/image_layout.h"
#include "model/parameter_file.h"
#include "model/parameters.h"
#include "model/validate.h"
#include "target_log_fixture.h"

namespace fenrola::cli {
namespace {

namespace fs = std::filesystem;
using target_fixture::Held;
using target_fixture::Row;
using target_fixture::TargetLog;

// Type 0's defaults with every fuel cell at 100.
ParameterImage Set100() {
    // LoadDefaults fills a default-constructed image, so every byte not set by the loop below
    // comes from the defaults.
    ParameterImage image;
    LoadDefaults(image);
    // All three fuel maps get the same start. Every printed correction then reads "100 -> ..."
    // whichever map the log steers, and each new value is the percentage itself.
    for (const int map : {kJetTp, kJetTpi, kJetIap})
        for (int cell = 0; cell < kMapSize; ++cell) image[map + cell] = 100;
    // Validation runs last, so it sees the cells already set to 100.
    ValidateImage(image);
    return image;
}

// The speed of a map's column in the set.
int Rpm(const ParameterImage& image, FuelMap map, int column) {
    // The speed axis holds hundreds of rpm: a stored 60 is 6,000 rpm. The result matches the speed
    // the log has to report for the rows to fall in that column.
    return image[MapDef(map).speed_axis + column] * 100;
}

// Each test gets a fresh folder holding in.ign, written from image_. A test that changes image_
// after SetUp must call WriteIn again, or the tool reads the old set.
class AnalyseCli : public ::testing::Test {
  protected:
    void SetUp() override {
        // The random seed and the test's name both go into the folder name, so different tests and
        // differently seeded runs never share a folder.
        dir_ = fs::temp_directory_path() /
               ("fenrola_analyse_test_" +
                std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Removes whatever an earlier run with the same name left, before the folder is created
        // empty.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        WriteIn();
    }
    void WriteIn() const {
        std::ofstream out(Path("in.ign"), std::ios::binary);
        WriteParameterFile(out, image_, false);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    void Write(const std::string& name, const std::string& text) const {
        // The temporary stream is flushed and closed at the end of the statement, so the file is
        // complete before the tool reads it.
        std::ofstream(Path(name), std::ios::binary) << text;
    }
    // A ride held in one cell of throttle map 14 (or the pressure map), lambda as given.
    std::string HeldLog(double lambda, int column, int load = 40, const std::string& map = "TP14",
                        int rows = 100) const {
        Row row;
        row.lambdaWb = lambda;
        // The speed comes from the axis of the map the log names. "IAP" takes the pressure map's
        // column and any other name takes throttle map 14's, so the rows land in that column's
        // speed.
        row.rpm = Rpm(image_, map == "IAP" ? FuelMap::Iap : FuelMap::Tp14, column);
        // The same load goes into both throttle and pressure, so the row is 40 % (or the given
        // load) whichever map the analysis reads.
        row.tp = load;
        row.iap = load;
        row.map = map;
        // Held repeats the row `rows` times, 100 by default. The damaged-log test counts its line
        // number from this.
        return TargetLog(Held(row, rows));
    }
    CliRun Analyse(std::vector<std::string> more = {}) const {
        // Log, set and output paths are fixed, and each case's options are appended after them.
        std::vector<std::string> args = {"analyse", Path("ride.csv"), "--set", Path("in.ign"),
                                         "-o",      Path("out.ign")};
        args.insert(args.end(), more.begin(), more.end());
        return Cli(args);
    }
    ParameterImage Load(const std::string& name) const {
        std::string error;
        // On failure this records a non-fatal failure and returns an empty image, so the
        // comparison that follows still runs and reports.
        const std::optional<LoadedSet> set = LoadSet(Path(name), &error);
        EXPECT_TRUE(set) << error;
        return set ? set->image : ParameterImage{};
    }
    ParameterImage In() const { return Load("in.ign"); }
    ParameterImage Out() const { return Load("out.ign"); }

    // Initialised before SetUp runs, so SetUp's WriteIn writes this image.
    ParameterImage image_ = Set100();
    fs::path dir_;
};

TEST(AnalyseCliUsage, wrongLines_status2WithTheCommandsUsage) {
    const struct {
        std::vector<std::string> args;
        const char* reason;
    } cases[] = {
        {{"analyse", "r.csv", "-o", "o.ign"}, "analyse needs --set FILE"},
        {{"analyse", "r.csv", "--set", "s.ign"}, "analyse needs -o FILE"},
        {{"analyse", "--set", "s.ign", "-o", "o.ign"}, "analyse wants LOG (1 argument), not 0"},
        {{"analyse", "r.csv", "--set", "s.ign", "-o", "o.ign", "--map", "tp15"},
         "--map wants tp14, tp23 or iap, not 'tp15'"},
        {{"analyse", "r.csv", "--set", "s.ign", "-o", "o.ign", "--target-lambda", "0.3"},
         "--target-lambda wants a lambda of 0.5 to 1.5, not '0.3'"},
        {{"analyse", "r.csv", "--set", "s.ign", "-o", "o.ign", "--target-lambda=rich"},
         "not 'rich'"},
        {{"analyse", "r.csv", "--set", "s.ign", "-o", "o.ign", "--max-change", "0"}, "not '0'"},
        {{"analyse", "r.csv", "--set", "s.ign", "-o", "o.ign", "--max-change", "101"},
         "--max-change wants a whole percentage of 1 to 100, not '101'"},
        {{"analyse", "r.csv", "--set", "s.ign", "-o", "o.ign", "--max-change"},
         "--max-change needs a value"},
        {{"analyse", "r.csv", "--set", "s.ign", "-o", "o.ign", "--port", "/dev/ttyUSB0"},
         "unknown option '--port' for analyse"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        const CliRun r = Cli(c.args);
        EXPECT_EQ(r.status, kExitUsage);
        EXPECT_TRUE(r.out.empty());
        EXPECT_TRUE(Contains(r.err, c.reason)) << r.err;
        // Every case must end with a blank line and then analyse's own usage. A line naming
        // analyse never gets the tool's full usage.
        EXPECT_TRUE(r.err.ends_with("\n\n" + CommandUsage(*FindCommand("analyse")))) << r.err;
    }
}

TEST(AnalyseCliLines, thousandsAreGroupedWithCommas) {
    const struct {
        int value;
        const char* text;
    } cases[] = {{0, "0"},          {999, "999"},           {1000, "1,000"},
                 {12500, "12,500"}, {1234567, "1,234,567"}, {-6000, "-6,000"}};
    // The sign stays in front of the first group: -6000 prints as "-6,000", and numbers under
    // 1,000 get no comma.
    for (const auto& c : cases) EXPECT_EQ(GroupedNumber(kCommandLine, c.value), c.text);
}

TEST_F(AnalyseCli, unreadableLogOrSet_status1NamingItAndNothingWritten) {
    Write("not_a_log.csv", "hello\n");
    // A valid ride.csv is present, so the "no set" case fails on the set alone.
    Write("ride.csv", HeldLog(1.1, 5));
    const struct {
        const char* name;
        std::string log, set, named;
    } cases[] = {
        {"no log", Path("missing.csv"), Path("in.ign"), "missing.csv"},
        {"a folder", dir_.string(), Path("in.ign"), dir_.filename().string()},
        {"not a ride log", Path("not_a_log.csv"), Path("in.ign"), "not a ride log"},
        {"no set", Path("ride.csv"), Path("missing.ign"), "missing.ign"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun r = Cli({"analyse", c.log, "--set", c.set, "-o", Path("out.ign")});
        EXPECT_EQ(r.status, kExitFailed);
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_TRUE(Contains(r.err, c.named)) << r.err;
        // After every case, including a readable log with a missing set, no output file may exist.
        EXPECT_FALSE(fs::exists(Path("out.ign")));
    }
}

// 21 % lean in one cell: a line naming it, the cell corrected in the file written, every other
// byte of the set as it was but the coupled cell of TP map 23 (type 0 couples the maps).
TEST_F(AnalyseCli, wideband_printsTheChangedCellAndWritesTheCorrectedSet) {
    // The cell is scaled by measured over target lambda. 1.21 held in the cell gives 100 × 1.21 =
    // 121, the change the output below expects.
    Write("ride.csv", HeldLog(1.21, 5));
    const CliRun r = Analyse();
    ASSERT_EQ(r.status, kExitOk) << r.err;
    const std::string speed = GroupedNumber(kCommandLine, Rpm(image_, FuelMap::Tp14, 5));
    // Coupled mode in type 0's defaults is why the same change also appears in throttle map 23.
    ASSERT_EQ(image_[kTpsMode], static_cast<std::uint8_t>(TpsMode::Coupled));
    EXPECT_EQ(r.out, "TP Map 14, 40 %, " + speed + " rpm: 100 -> 121\nTP Map 23, 40 %, " + speed +
                         " rpm: 100 -> 121\n");
    EXPECT_TRUE(Contains(r.err, "wideband lambda")) << r.err;
    ParameterImage expected = In();
    // Row 6 is the 40 % row and column 5 the logged speed's column.
    expected[MapCell(kJetTp, 6, 5)] = 121;
    expected[MapCell(kJetTpi, 6, 5)] = 121;
    EXPECT_EQ(Out(), expected);
}

TEST_F(AnalyseCli, optionsSteerTheMapTheTargetAndTheLargestChange) {
    // Separate mode keeps the correction in map 14 alone. WriteIn is needed because SetUp already
    // wrote the coupled image.
    image_[kTpsMode] = static_cast<std::uint8_t>(TpsMode::Separate);
    WriteIn();
    const std::string speed5 = GroupedNumber(kCommandLine, Rpm(image_, FuelMap::Tp14, 5));
    const std::string iap_speed = GroupedNumber(kCommandLine, Rpm(image_, FuelMap::Iap, 3));
    const struct {
        const char* name;
        std::string log;
        std::vector<std::string> options;
        std::string out;
    } cases[] = {
        {"35 % by default",
         HeldLog(1.5, 5),
         {},
         "TP Map 14, 40 %, " + speed5 + " rpm: 100 -> 135\n"},
        {"--max-change",
         HeldLog(1.5, 5),
         {"--max-change", "5"},
         "TP Map 14, 40 %, " + speed5 + " rpm: 100 -> 105\n"},
        {"on the target given", HeldLog(1.1, 5), {"--target-lambda", "1.1"}, ""},
        {"a richer target",
         HeldLog(1.0, 5),
         {"--target-lambda=0.8"},
         "TP Map 14, 40 %, " + speed5 + " rpm: 100 -> 125\n"},
        {"the pressure map",
         HeldLog(0.9, 3, 50, "IAP"),
         {"--map", "iap", "--target-lambda", "1"},
         "IAP Map, 50 %, " + iap_speed + " rpm: 100 -> 90\n"},
        {"another map's log", HeldLog(0.9, 3, 50, "IAP"), {}, ""},
    };
    // 1.5 would give 150 but stops at 135, 35 % by default, and at 105 under --max-change 5.
    // Lambda 1.0 against 0.8 gives 100 / 0.8 = 125, and 0.9 against 1 gives 90. A pressure-map log
    // analysed without --map changes nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write("ride.csv", c.log);
        const CliRun r = Analyse(c.options);
        EXPECT_EQ(r.status, kExitOk) << r.err;
        EXPECT_EQ(r.out, c.out);
        if (c.out.empty()) {
            // out.ign is written even when no cell changed, and then must equal the input set byte
            // for byte.
            EXPECT_EQ(Out(), In());
        }
    }
}

TEST_F(AnalyseCli, logDamagedPartWay_analysedUpToTheDamageWithAWarning) {
    // The second ride's header is cut off, so its rows follow the garbage line directly.
    Write("ride.csv",
          HeldLog(1.1, 5) + "garbage\n" + HeldLog(1.3, 5).substr(RideLogHeader().size()));
    const CliRun r = Analyse();
    EXPECT_EQ(r.status, kExitOk) << r.err;
    EXPECT_TRUE(Contains(r.err, "warning")) << r.err;
    EXPECT_TRUE(Contains(r.err, "line 102")) << r.err;
    // Only the rows before the damage count: 1.1 gives 110. The 1.3 rows after the damage do not
    // move the cell.
    EXPECT_TRUE(r.out.ends_with("100 -> 110\n")) << r.out;
}

}  // namespace
}  // namespace fenrola::cli
