// The command line's transfers driven tick by tick against the simulated unit in-process: a read
// ends in "Verify OK" with the unit's pages; each way a transfer fails gives the session's message
// with its reason (a unit that never answers, one that stops at a page, a verify against a
// differing page, in words when it is a type setting, the device going away, another protocol
// version); a device that cannot be opened is named with the reason of its kind; and progress is
// written only for a terminal. After a program, the wait for storing outlasts lost answers and
// says why storing was not confirmed.
#include "cli/transfer_run.h"

#include <gtest/gtest.h>

#include <sstream>

#include "link/memory_port_opener.h"
#include "model/bike_types.h"
#include "model/image_layout.h"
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

}  // namespace
}  // namespace fenrola::cli
