// The command line's transfers driven tick by tick against the simulated unit in-process: a read
// ends in "Verify OK" with the unit's pages; each way a transfer fails gives the session's message
// with its reason (a unit that never answers, one that stops at a page, a verify against a
// differing page, in words when it is a type setting, the device going away, another protocol
// version); a device that cannot be opened is named with the reason of its kind; and progress is
// written only for a terminal. After a program, the wait for storing outlasts lost answers and
// says why storing was not confirmed. Whole commands on the unit: verify says the unit holds
// another set only when it answered otherwise, and that the comparison could not be made when it
// fell silent; program sends what Program sends, its restore point's read before it; a program
// the unit never confirms storing ends with status 3, saying so on both outputs.
#include "cli/transfer_run.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <iterator>
#include <set>
#include <span>
#include <sstream>
#include <vector>

#include "cli/cli.h"
#include "cli/set_files.h"
#include "history/history_store.h"

#include "link/memory_port_opener.h"
#include "model/bike_types.h"
#include "model/image_layout.h"
#include "model/safe_file.h"
#include "model/target_file.h"
#include "sim/simulated_port.h"

namespace fenrola::cli {
namespace {

// The command line's transfer against an in-process unit, on a clock the test advances.
class CliTransfer : public ::testing::Test {
  protected:
    CliTransfer() {
        opener.make = [this](const std::string&) -> std::unique_ptr<Port> {
            auto port = std::make_unique<sim::SimulatedPort>(unit, [this] { return now; });
            port_ = port.get();
            return port;
        };
        unit.memory()[kBike] = 12;
        LoadDefaults(unit.memory());
    }
    // Runs a transfer to its end; the port is pulled out after lose_after ticks when given.
    TransferReport Run(TransferMode mode, bool progress = false, int lose_after = -1) {
        CliIo io{out, err, progress};
        TransferTicks ticks(opener, "/dev/ttyUSB0", image, io);
        if (auto failed = ticks.Start(mode)) return *failed;
        for (ticks_run = 0; ticks.Running() && ticks_run < 1000; ++ticks_run) {
            if (ticks_run == lose_after) port_->SetLost(true);
            now += 55;
            ticks.Tick();
        }
        return ticks.Finish();
    }

    sim::SimUnit unit{5};
    std::int64_t now = 0;
    MemoryPortOpener opener;
    sim::SimulatedPort* port_ = nullptr;
    ParameterImage image;
    std::ostringstream out, err;
    int ticks_run = 0;
};

TEST_F(CliTransfer, cleanRead_verifyOkWithTheUnitsPages) {
    const TransferReport r = Run(TransferMode::Read);
    EXPECT_TRUE(r.ok) << r.error;
    for (int i = kPageSize; i < kImageSize; ++i) ASSERT_EQ(image[i], unit.memory()[i]) << i;
    EXPECT_EQ(opener.opened, std::vector<std::string>{"/dev/ttyUSB0"});
    EXPECT_TRUE(err.str().empty());
}

TEST_F(CliTransfer, silentUnit_failsAfterFiveSendsSayingItDoesNotAnswer) {
    unit.faults().silentCommands = {0x40};
    const TransferReport r = Run(TransferMode::Read);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error,
              "/dev/ttyUSB0: Read error! (the unit does not answer: 5 sends without an answer)");
    EXPECT_EQ(ticks_run, 20);
}

TEST_F(CliTransfer, unitStoppingAtAPage_namesThePage) {
    unit.faults().silentCommands = {0x43};
    const TransferReport r = Run(TransferMode::Read);
    EXPECT_EQ(r.error, "/dev/ttyUSB0: Read error! (the unit stopped answering at page 3)");
}

TEST_F(CliTransfer, verifyAgainstADifferingPage_namesThePage) {
    image = unit.memory();
    image[MapCell(kJetTpi, 1, 1)] ^= 1;
    const TransferReport r = Run(TransferMode::Verify);
    EXPECT_EQ(r.error, "/dev/ttyUSB0: Verify error! (page 4 of the unit differs from the set)");
    image[MapCell(kJetTpi, 1, 1)] ^= 1;
    EXPECT_TRUE(Run(TransferMode::Verify).ok);
}

// A unit programmed otherwise: only a type setting differs, which the set's file cannot carry.
TEST_F(CliTransfer, verifyMeetingOtherTypeSettings_saysWhichInWords) {
    image = unit.memory();
    unit.memory()[kReferenceAngle] = 60;
    const TransferReport r = Run(TransferMode::Verify);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "/dev/ttyUSB0: Verify error! (page 1 of the unit differs from the set)");
    EXPECT_EQ(r.note,
              "Page 1 of the unit differs from the set (type Suzuki GSX-R600 01-03) only in type "
              "settings: reference angle 60° instead of 100°. A parameter file does not carry "
              "type settings: opened or programmed, a set gets those of its type.");
    // A parameter alone gets no such words.
    unit.memory()[kReferenceAngle] = image[kReferenceAngle];
    unit.memory()[kLimiter1] ^= 1;
    EXPECT_EQ(Run(TransferMode::Verify).note, "");
}

TEST_F(CliTransfer, program_waitsUntilTheUnitHasStoredTheSet) {
    image = unit.memory();
    image[kLimiter1] = 90;
    const TransferReport r = Run(TransferMode::Program);
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.saved);
    EXPECT_EQ(unit.memory()[kLimiter1], 90);
    EXPECT_EQ(unit.SavingCountdown(now), 0);
    // Storing counts down from 503 at 5 ms a count after the last page written.
    EXPECT_GE(now, sim::kSavingCountdownStart * unit.SavingMsPerCount());
}

// After "Verify OK" the wait for storing: lost monitor answers are waited for as long as the unit
// may need, and when storing cannot be confirmed the report says why.
TEST_F(CliTransfer, program_waitForStoringToleratesLostAnswersAndSaysWhyItEndsUnconfirmed) {
    struct Case {
        const char* name;
        double drop;
        int ms_per_count;
        bool silent_monitor;
        int lose_after_storing;  // ticks into the wait; -1: never
        bool saved;
        std::string unconfirmed;
    };
    const Case cases[] = {
        {"clean", 0.0, 5, false, -1, true, ""},
        {"six answers in ten lost", 0.6, 5, false, -1, true, ""},
        {"a slow unit, four in ten lost", 0.4, 15, false, -1, true, ""},
        {"silent to monitor requests", 0.0, 5, true, -1, false,
         "the unit did not answer a monitor request in 5 s"},
        {"device gone while storing", 0.0, 5, false, 12, false, "the device went away"},
    };
    for (const Case& c : cases) {
        for (std::uint32_t seed = 1; seed <= 6; ++seed) {
            SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(seed));
            sim::SimUnit fresh(seed);
            fresh.memory() = unit.memory();
            unit = fresh;
            unit.faults().dropFraction = c.drop;
            unit.SetSavingMsPerCount(c.ms_per_count);
            if (c.silent_monitor) unit.faults().silentCommands = {command::kMonitor};
            image = unit.memory();
            image[kLimiter1] = static_cast<std::uint8_t>(80 + seed);
            CliIo io{out, err, false};
            TransferTicks ticks(opener, "/dev/ttyUSB0", image, io);
            ASSERT_FALSE(ticks.Start(TransferMode::Program));
            int storing = -1;
            for (int i = 0; ticks.Running() && i < 2000; ++i) {
                now += 55;
                ticks.Tick();
                if (storing >= 0) ++storing;
                if (storing < 0 && unit.memory()[kLimiter1] == image[kLimiter1] &&
                    unit.counters().requests[0x45] > 0)
                    storing = 0;
                if (c.lose_after_storing >= 0 && storing == c.lose_after_storing)
                    port_->SetLost(true);
            }
            const TransferReport r = ticks.Finish();
            if (!r.ok) {
                // So many lost answers may fail the program itself: that is no storing case.
                EXPECT_GT(c.drop, 0.0) << r.error;
                continue;
            }
            EXPECT_EQ(r.saved, c.saved) << r.unconfirmed;
            EXPECT_EQ(r.unconfirmed, c.unconfirmed);
            if (c.saved) {
                EXPECT_EQ(unit.SavingCountdown(now), 0);
            }
        }
    }
}

TEST_F(CliTransfer, deviceGoneDuringProgram_saysSo) {
    image = unit.memory();
    const TransferReport r = Run(TransferMode::Program, false, 3);
    EXPECT_EQ(r.error, "/dev/ttyUSB0: Program error! (the device went away)");
}

TEST_F(CliTransfer, otherProtocolVersion_namesBothVersions) {
    unit.faults().protocolVersion = 37;
    EXPECT_EQ(Run(TransferMode::Read).error,
              "/dev/ttyUSB0: Unmatched version of PC and Ignition programs! (the unit speaks "
              "protocol version 37, this tool 38)");
    EXPECT_EQ(Run(TransferMode::Program).error,
              "/dev/ttyUSB0: Unmatched version of PC and Ignition programs! (the unit speaks "
              "protocol version 37, this tool 38)");
}

TEST_F(CliTransfer, unopenableDevice_namedWithTheReasonOfItsKind) {
    struct Case {
        OpenError::Kind kind;
        std::string text;
    };
    for (const Case& c :
         {Case{OpenError::Kind::NoSuchDevice, "cannot be opened: no such device"},
          Case{OpenError::Kind::PermissionDenied,
               "cannot be opened: permission denied (the user must be in the group dialout)"},
          Case{OpenError::Kind::Busy, "cannot be opened: in use by another program"},
          Case{OpenError::Kind::Other, "cannot be opened: Input/output error"}}) {
        opener.refused["/dev/ttyUSB0"] = c.kind;
        const TransferReport r = Run(TransferMode::Read);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, "/dev/ttyUSB0 " + c.text);
    }
}

TEST_F(CliTransfer, progress_onlyForATerminal) {
    EXPECT_TRUE(Run(TransferMode::Read, true).ok);
    const std::string shown = err.str();
    EXPECT_NE(shown.find("\rRead device: page 2 of 5"), std::string::npos) << shown;
    EXPECT_NE(shown.find("\rVerify device: page 5 of 5"), std::string::npos) << shown;
    EXPECT_EQ(shown.back(), '\n');
    err.str("");
    image = unit.memory();
    EXPECT_TRUE(Run(TransferMode::Program, true).ok);
    EXPECT_NE(err.str().find("\rSaving: "), std::string::npos) << err.str();
    err.str("");
    EXPECT_TRUE(Run(TransferMode::Read, false).ok);
    EXPECT_TRUE(err.str().empty());
    EXPECT_TRUE(out.str().empty());
}

// The tool's commands on the unit in this process: the ticks follow each other at once on the
// test's clock, every frame the unit gets is kept, and the history and the files are in a folder
// of the test's own.
class CliCommandOnUnit : public CliTransfer {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        for (const char* name :
             {"FENROLA04_DATA_DIR", "FENROLA04_CONFIG_DIR", "FENROLA04_DATABASE"})
            saved.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
        qputenv("FENROLA04_DATA_DIR", dir.path().toUtf8());
        qputenv("FENROLA04_CONFIG_DIR", dir.path().toUtf8());
        qunsetenv("FENROLA04_DATABASE");
        opener.make = [this](const std::string&) -> std::unique_ptr<Port> {
            auto port = std::make_unique<sim::SimulatedPort>(unit, [this] { return now; });
            port->on_write = [this](std::span<const std::uint8_t> frame) {
                sent.push_back(frame[0]);
            };
            port_ = port.get();
            return port;
        };
        // The unit holds a set as a parameter file gives it back.
        std::string error;
        const std::string path = dir.filePath(QStringLiteral("unit.ign")).toStdString();
        ASSERT_TRUE(SaveSet(path, unit.memory(), false, DefaultTargets(), &error)) << error;
        const std::optional<LoadedSet> loaded = LoadSet(path, &error);
        ASSERT_TRUE(loaded) << error;
        for (int i = kPageSize; i < kImageSize; ++i) unit.memory()[i] = loaded->image[i];
    }
    void TearDown() override {
        for (const Saved& s : saved) {
            if (s.set) {
                qputenv(s.name, s.value);
            } else {
                qunsetenv(s.name);
            }
        }
    }
    // The command's status and what it wrote; the port is pulled out after lose_after ticks.
    int Command(std::vector<std::string> args, int lose_after = -1) {
        out.str("");
        err.str("");
        int ticks = 0;
        CliLine line{&opener, [this, &ticks, lose_after] {
                         now += 55;
                         if (ticks++ == lose_after) port_->SetLost(true);
                     }};
        CliIo io{out, err, false, &line};
        return RunCli(args, io);
    }
    // A parameter file of the unit's set, as read and saved; `change` alters it first.
    std::string UnitFile(const char* name,
                         const std::function<void(ParameterImage&)>& change = {}) {
        ParameterImage set = unit.memory();
        if (change) change(set);
        const std::string path = dir.filePath(QString::fromLatin1(name)).toStdString();
        std::string error;
        EXPECT_TRUE(SaveSet(path, set, false, DefaultTargets(), &error)) << error;
        return path;
    }
    // The frames of the transfers, monitor requests left out.
    std::vector<std::uint8_t> TransferFrames() const {
        std::vector<std::uint8_t> frames;
        std::copy_if(sent.begin(), sent.end(), std::back_inserter(frames),
                     [](std::uint8_t b) { return b != command::kMonitor; });
        return frames;
    }

    struct Saved {
        const char* name;
        bool set;
        QByteArray value;
    };
    QTemporaryDir dir;
    std::vector<Saved> saved;
    std::vector<std::uint8_t> sent;
};

// Only a unit that answered with a page other than the file's holds another set; a verify that
// could not finish (silent for a page, the pages so far equal; silent from the start; the device
// gone; none to open) compared nothing and says so.
TEST_F(CliCommandOnUnit, verify_saysTheSetDiffersOnlyWhenTheUnitAnsweredOtherwise) {
    struct Case {
        const char* name;
        std::set<std::uint8_t> silent;
        bool file_differs;
        int lose_after;
        bool missing;
        int status;
        std::string said;  // on standard error after the file's name; empty: Verify OK
    };
    const Case cases[] = {
        {"equal", {}, false, -1, false, kExitOk, ""},
        {"silent for page 3, pages 1 and 2 equal",
         {0x43},
         false,
         -1,
         false,
         kExitFailed,
         "/dev/ttyUSB0: Verify error! (the unit stopped answering at page 3); the comparison "
         "with FILE could not be made"},
        {"silent from the start",
         {0x41},
         false,
         -1,
         false,
         kExitFailed,
         "/dev/ttyUSB0: Verify error! (the unit does not answer: 5 sends without an answer); "
         "the comparison with FILE could not be made"},
        {"the device gone",
         {},
         false,
         2,
         false,
         kExitFailed,
         "/dev/ttyUSB0: Verify error! (the device went away); the comparison with FILE could "
         "not be made"},
        {"no device",
         {},
         false,
         -1,
         true,
         kExitFailed,
         "/dev/ttyUSB0 cannot be opened: no such device; the comparison with FILE could not be "
         "made"},
        {"page 4 differs",
         {},
         true,
         -1,
         false,
         kExitFailed,
         "/dev/ttyUSB0: Verify error! (page 4 of the unit differs from the set); the unit's set "
         "is not that of FILE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unit.faults().silentCommands = c.silent;
        opener.missing.clear();
        if (c.missing) opener.missing = {"/dev/ttyUSB0"};
        const std::string file = UnitFile("set.ign", [&c](ParameterImage& set) {
            if (c.file_differs) set[MapCell(kJetTpi, 1, 1)] ^= 1;
        });
        EXPECT_EQ(Command({"verify", "--port", "/dev/ttyUSB0", file}, c.lose_after), c.status);
        if (c.said.empty()) {
            EXPECT_EQ(out.str(), "/dev/ttyUSB0: Verify OK against " + file + "\n");
            EXPECT_EQ(err.str(), "");
            continue;
        }
        std::string said = c.said;
        said.replace(said.find("FILE"), 4, file);
        EXPECT_EQ(err.str(), "fenrola04-cli: " + said + "\n");
        EXPECT_EQ(out.str(), "");
    }
}

// The command line's program is Program from the menu, with or without its restore point read
// first: the unit gets the frames Program sends, and a unit that never answers page 0 gets it
// five times.
TEST_F(CliCommandOnUnit, program_sendsWhatProgramSendsWithTheRestorePointReadBefore) {
    const std::vector<std::uint8_t> restore_read = {0x40, 0x41, 0x42, 0x43, 0x44, 0x45,
                                                    0x41, 0x42, 0x43, 0x44, 0x45};
    const std::vector<std::uint8_t> program = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05,
                                               0x41, 0x42, 0x43, 0x44, 0x45};
    const std::string file = UnitFile("set.ign", [](ParameterImage& set) { set[kLimiter1] = 90; });
    for (const bool backup : {false, true}) {
        for (const bool page0_silent : {false, true}) {
            SCOPED_TRACE(std::string(backup ? "with" : "without") + " the restore point" +
                         (page0_silent ? ", page 0 unanswered" : ""));
            unit.faults().silentCommands.clear();
            if (page0_silent) unit.faults().silentCommands = {0x00};
            sent.clear();
            std::vector<std::string> args = {"program", "--port", "/dev/ttyUSB0", file};
            if (!backup) args.push_back("--no-backup");
            const int status = Command(args);
            const std::vector<std::uint8_t> frames = TransferFrames();
            if (page0_silent) {
                EXPECT_EQ(status, kExitFailed) << err.str();
                EXPECT_EQ(std::count(frames.begin(), frames.end(), std::uint8_t{0x00}), 5);
                continue;
            }
            EXPECT_EQ(status, kExitOk) << err.str();
            std::vector<std::uint8_t> expected =
                backup ? restore_read : std::vector<std::uint8_t>{};
            expected.insert(expected.end(), program.begin(), program.end());
            EXPECT_EQ(frames, expected);
        }
    }
}

// A set's targets travel with its file on the command line: a read keeps those beside the file it
// writes, program takes the file's, and both events keep them in the history; a damaged targets
// file is said, the defaults stand in, and the unit is programmed all the same.
TEST_F(CliCommandOnUnit, targets_travelWithTheSetFileAndIntoTheHistory) {
    const TargetSet mine = DefaultTargets({.fullLoadMilli = 800, .highSpeedMilli = 30});
    const std::string file = dir.filePath(QStringLiteral("read.ign")).toStdString();
    const std::filesystem::path beside = TargetFilePath(file);
    ASSERT_TRUE(ReplaceFileContents(beside, FormatTargetFile(mine)));
    ASSERT_EQ(Command({"read", "--port", "/dev/ttyUSB0", "-o", file}), kExitOk) << err.str();
    EXPECT_EQ(ReadTargetFile(beside).state, TargetFileState::Read);
    EXPECT_EQ(ReadTargetFile(beside).targets, mine);
    ASSERT_EQ(Command({"program", "--port", "/dev/ttyUSB0", "--no-backup", file}), kExitOk)
        << err.str();
    EXPECT_TRUE(err.str().empty()) << err.str();
    const auto newest_targets = [this](HistoryAction action) {
        HistoryStore store(dir.path());
        HistoryFilter filter;
        filter.action = action;
        const std::vector<HistoryEvent> events = store.Query(filter);
        EXPECT_FALSE(events.empty());
        return events.empty() ? std::nullopt : store.TargetsOf(events[0].id);
    };
    EXPECT_EQ(newest_targets(HistoryAction::Read), mine);
    EXPECT_EQ(newest_targets(HistoryAction::Program), mine);

    ASSERT_TRUE(ReplaceFileContents(beside, "[TARGETS]\nVERSION=1\n[TP14]\n0=1.0 1.0\n"));
    ASSERT_EQ(Command({"program", "--port", "/dev/ttyUSB0", "--no-backup", file}), kExitOk)
        << err.str();
    EXPECT_NE(err.str().find("warning: " + beside.string() +
                             ": line 4: 2 values where 10 belong; the set's targets are the "
                             "defaults"),
              std::string::npos)
        << err.str();
    EXPECT_EQ(newest_targets(HistoryAction::Program), DefaultTargets());
}

// The set programmed and verified, but storing it never confirmed (the monitor requests the wait
// sends go unanswered, or the device goes while the unit stores): status 3, not a plain success
// nor a failure, and the outputs say what happened; confirmed storing is status 0.
TEST_F(CliCommandOnUnit, program_storingNotConfirmed_status3SayingWhy) {
    struct Case {
        const char* name;
        bool silent_monitor;
        int lose_after;  // ticks after the start; -1: never
        int status;
        std::string unconfirmed;  // empty: stored
    };
    const Case cases[] = {
        {"stored", false, -1, 0, ""},
        {"monitor requests unanswered", true, -1, 3,
         "the unit did not answer a monitor request in 5 s"},
        {"device gone while storing", false, 20, 3, "the device went away"},
    };
    const std::string file = UnitFile("set.ign", [](ParameterImage& set) { set[kLimiter1] = 90; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unit.faults().silentCommands.clear();
        if (c.silent_monitor) unit.faults().silentCommands = {command::kMonitor};
        const int status =
            Command({"program", "--port", "/dev/ttyUSB0", "--no-backup", file}, c.lose_after);
        EXPECT_EQ(status, c.status) << err.str();
        EXPECT_EQ(unit.memory()[kLimiter1], 90);
        if (c.unconfirmed.empty()) {
            EXPECT_EQ(out.str(), file + ": programmed into /dev/ttyUSB0, Verify OK, saved\n");
            EXPECT_EQ(err.str(), "");
            continue;
        }
        EXPECT_EQ(out.str(),
                  file + ": programmed into /dev/ttyUSB0, Verify OK, storing not confirmed\n");
        EXPECT_EQ(err.str(),
                  "fenrola04-cli: /dev/ttyUSB0: storing the set not confirmed: " + c.unconfirmed +
                      "; the set may not survive switching the unit off: verify it "
                      "once the unit answers again\n");
    }
}

}  // namespace
}  // namespace fenrola::cli
