// The transfer state machine against the simulated unit, tick by tick: clean read, verify and
// program runs with their messages and progress, resends and failures of a silent or wrong unit,
// the protocol version check, late and damaged answers, programming after a change, and the
// confirmation of pages written by the automatic tuning.
#include "link/transfer.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "link/memory_port_opener.h"
#include "link/serial_link.h"
#include "model/bike_types.h"
#include "model/image_layout.h"
#include "sim/simulated_port.h"

namespace fenrola {
namespace {

using namespace transfer_mode;

// Drives the machine as the window's tick does, with the unit behind an in-process port.
class Transfers : public ::testing::Test {
protected:
    // Every environment lookup made through the port map finds nothing, so the test never depends
    // on the machine's variables. Opening port 1 must succeed before any transfer runs. The bike
    // code is stored before LoadDefaults because the defaults are chosen by that byte.
    void SetUp() override {
        ports.SetEnvironment([](const char*) -> const char* { return nullptr; });
        // Each port the link opens is a simulated port on the fixture's unit, whose clock is the
        // fixture's `now`. Answers and lateness therefore advance only as Tick moves that clock.
        opener.make = [this](const std::string&) -> std::unique_ptr<Port> {
            return std::make_unique<sim::SimulatedPort>(unit, [this] { return now; });
        };
        ASSERT_TRUE(link.Open(1));
        image[kBike] = 12;
        LoadDefaults(image);
    }
    // Plays the role of the window: it keeps every effect, remembers the newest non-null result
    // and phase text, and puts any request frame on the link.
    void Apply(const TransferEffects& fx) {
        effects.push_back(fx);
        if (fx.result) last_result = fx.result;
        if (fx.phase) last_phase = fx.phase;
        if (fx.send) link.Send(*fx.send);
    }
    // Each tick is 55 ms of simulated time. A frame that arrived is handled first; monitor answers
    // are skipped. Then, while the mode is one of the three active transfers, the timeout handler
    // runs on the same tick, so a resend follows any answer that did not move the machine on.
    void Tick() {
        now += 55;
        ++ticks;
        if (const auto frame = link.Poll(); frame && (*frame)[0] != command::kMonitorAnswer)
            Apply(HandleTransferResponse(state, image, *frame));
        if (state.TransferMode >= 1 && state.TransferMode <= 3) Apply(TransferTimeout(state, image));
    }
    // Ticks until the transfer ends; returns the ticks it took.
    int RunToEnd(int limit = 400) {
        // The limit of 400 ticks ends the loop even if the machine never returns to kNone; callers
        // check the result and the count.
        int n = 0;
        while (state.TransferMode != kNone && n < limit) {
            Tick();
            ++n;
        }
        return n;
    }
    // Counts the requests the simulated unit received for one command byte, over the fixture's
    // whole life.
    std::uint32_t Requests(std::uint8_t command) const { return unit.counters().requests[command]; }
    // Starts at kPageSize, so page 0 is left out of the comparison. Page 0 carries the unit's
    // identity, which a program run takes from the unit's answer rather than writing it.
    bool UnitPagesEqualImage() const {
        for (int i = kPageSize; i < kImageSize; ++i)
            if (unit.memory()[i] != image[i]) return false;
        return true;
    }

    // Seed 3 for the simulated unit; the lossy-line test replaces the unit with one seeded per
    // run.
    sim::SimUnit unit{3};
    std::int64_t now = 0;
    int ticks = 0;
    PortMap ports;
    MemoryPortOpener opener;
    SerialLink link{opener, ports};
    ShellState state;
    ParameterImage image;
    std::vector<TransferEffects> effects;
    // Results and phases are compared by address against the transfer_text constants; nullptr
    // means none has been seen yet.
    const Text3* last_result = nullptr;
    const Text3* last_phase = nullptr;
    // Requests per command byte, counted only by the hand-built port of the wrong-echo test.
    std::map<int, int> writes;
};

TEST_F(Transfers, pageRequest_readCarriesZerosOthersThePage) {
    // A read request carries no page. A verify request with command 0x42 carries page 2, so the
    // byte changed at page 2 index 7 must appear in it. A tuning write with 0x03 outside any
    // transfer carries page 3.
    image.at(2, 7) = 0x5A;
    state.CurrentCommand = 0x42;
    state.TransferMode = kRead;
    EXPECT_EQ(PageRequest(state, image), MakeFrame(0x42));
    state.TransferMode = kVerify;
    EXPECT_EQ(PageRequest(state, image), MakeFrame(0x42, image.page(2)));
    state.CurrentCommand = 0x03;
    state.TransferMode = kNone;  // a tuning write
    EXPECT_EQ(PageRequest(state, image), MakeFrame(0x03, image.page(3)));
}

TEST_F(Transfers, read_cleanUnit_takesAllPagesThenVerifiesWithinTwelveTicks) {
    // StartRead already sends the first request, sets the phase text with progress 0 and clears
    // the file name, before any tick.
    Apply(StartRead(state, image));
    EXPECT_EQ(last_phase, &transfer_text::kReadStart);
    EXPECT_EQ(effects[0].phase_progress, 0);
    EXPECT_TRUE(effects[0].clear_file_name);
    const int took = RunToEnd();
    EXPECT_LE(took, 12);
    EXPECT_EQ(last_result, &transfer_text::kVerifyOk);
    EXPECT_EQ(last_phase, &transfer_text::kVerifyStartAfter);
    EXPECT_EQ(unit.memory(), image);  // all six pages taken over
    int steps = 0;
    bool identity = false;
    for (const auto& fx : effects) {
        steps += fx.progress_step;
        identity |= fx.identity_changed;
    }
    // The steps add up to 9 only if progress is moved once per page taken and once per page
    // verified, with no extra step on a resend.
    EXPECT_EQ(steps, 5 + 4);  // 0 → 5 over the read, 1 → 5 over the verify
    EXPECT_TRUE(identity);
    // Page 0 is asked for once and page 5 twice, once by the read and once by the verify that
    // follows it on its own.
    EXPECT_EQ(Requests(0x40), 1u);
    EXPECT_EQ(Requests(0x45), 2u);  // read, then verified
    EXPECT_FALSE(state.ProgramDoneFlag);
}

TEST_F(Transfers, read_otherProtocolVersion_stopsAfterPageZeroWithBox) {
    // The unit reports protocol version 37, which the machine does not accept.
    unit.faults().protocolVersion = 37;
    Apply(StartRead(state, image));
    RunToEnd();
    ASSERT_FALSE(effects.empty());
    EXPECT_EQ(effects.back().version_box, &transfer_text::kVersionRead);
    EXPECT_TRUE(effects.back().show_image);
    // The version check runs on page 0's answer after that page is copied into the image, so the
    // image already holds the unit's version.
    EXPECT_EQ(image[kIdentityProtocol], 37);  // page 0 taken over before the check
    EXPECT_EQ(Requests(0x41), 0u);
    // Thirty further ticks must not wake the stopped transfer: page 1 is never asked for.
    for (int i = 0; i < 30; ++i) Tick();
    EXPECT_EQ(Requests(0x41), 0u);
}

TEST_F(Transfers, program_otherProtocolVersion_stopsWithProgramBox) {
    unit.faults().protocolVersion = 37;
    Apply(StartProgram(state, image));
    RunToEnd();
    EXPECT_EQ(effects.back().version_box, &transfer_text::kVersionProgram);
    EXPECT_EQ(Requests(0x01), 0u);
}

TEST_F(Transfers, silentUnit_fiveSendsFourTicksApartThenRedError) {
    // Each case names the command the unit ignores, the start function and the error text
    // expected.
    struct Case {
        std::uint8_t silent;
        TransferEffects (*start)(ShellState&, const ParameterImage&);
        const Text3* error;
    };
    const Case cases[] = {{0x40, StartRead, &transfer_text::kReadError},
                          {0x41, StartVerify, &transfer_text::kVerifyError},
                          {0x00, StartProgram, &transfer_text::kProgramError}};
    for (const Case& c : cases) {
        // The fault, effects and result are reset per case, but the unit's counters are not, so
        // the count taken before each case is subtracted afterwards.
        unit.faults().silentCommands = {c.silent};
        effects.clear();
        last_result = nullptr;
        const auto before = Requests(c.silent);
        Apply(c.start(state, image));
        std::vector<int> send_ticks;
        int tick = 0;
        while (state.TransferMode != kNone && tick < 100) {
            Tick();
            ++tick;
            // Only ticks whose latest effect carried a frame count as send ticks.
            if (effects.back().send) send_ticks.push_back(tick);
        }
        // Five requests: one sent by the start, then one resend every four ticks at ticks 4, 8, 12
        // and 16. At tick 20 the machine gives up with a red error that stays for 200.
        EXPECT_EQ(Requests(c.silent) - before, 5u);
        EXPECT_EQ(send_ticks, (std::vector<int>{4, 8, 12, 16}));
        EXPECT_EQ(tick, 20);
        EXPECT_EQ(last_result, c.error);
        EXPECT_TRUE(effects.back().result_red);
        EXPECT_EQ(state.MessageLifetime, 200);
    }
}

TEST_F(Transfers, program_cleanUnit_writesPagesAndVerifies) {
    // One changed byte on page 3, so the run writes something the unit did not hold.
    image.at(3, 45) = 177;
    Apply(StartProgram(state, image));
    EXPECT_FALSE(state.ProgramDoneFlag);
    const int took = RunToEnd();
    EXPECT_LE(took, 12);
    EXPECT_EQ(last_result, &transfer_text::kVerifyOk);
    EXPECT_TRUE(state.ProgramDoneFlag);
    EXPECT_TRUE(UnitPagesEqualImage());
    // Page 0 byte 10 is taken from the unit's answer, not from the image that was programmed.
    EXPECT_EQ(image.page(0)[10], 38);  // identity taken from the unit's answer
}

TEST_F(Transfers, program_wrongEchoOfPage3_sentFiveTimesThenError) {
    // A unit that answers every write but spoils the echo of page 3.
    opener.make = [this](const std::string&) -> std::unique_ptr<Port> {
        auto port = std::make_unique<MemoryPort>();
        MemoryPort* raw = port.get();
        port->on_write = [this, raw](std::span<const std::uint8_t> bytes) {
            Frame request;
            std::copy_n(bytes.begin(), kFrameSize, request.begin());
            std::vector<std::uint8_t> payload(Payload(request).begin(), Payload(request).end());
            if (request[0] == 0x00) payload = std::vector<std::uint8_t>(unit.memory().page(0).begin(), unit.memory().page(0).end());
            if (request[0] == 0x03) payload[17] ^= 1;
            raw->Feed(MakeFrame(request[0] ^ 0x80, payload));
            ++writes[request[0]];
        };
        return port;
    };
    // Opening port 2 makes the link use the replaced maker.
    ASSERT_TRUE(link.Open(2));
    Apply(StartProgram(state, image));
    RunToEnd();
    // Page 3 is sent five times without a matching echo. Page 4 is never written, and
    // ProgramDoneFlag stays false.
    EXPECT_EQ(writes[0x03], 5);
    EXPECT_EQ(writes[0x04], 0);
    EXPECT_EQ(last_result, &transfer_text::kProgramError);
    EXPECT_FALSE(state.ProgramDoneFlag);
}

TEST_F(Transfers, verify_unitDiffersOnPage2_failsAfterFiveReadsOfIt) {
    // The unit holds the image with one bit flipped on page 2, so pages 0 and 1 verify and page 2
    // never does.
    unit.memory() = image;
    unit.memory().at(2, 12) ^= 0x10;
    Apply(StartVerify(state, image));
    RunToEnd();
    EXPECT_EQ(Requests(0x42), 5u);
    EXPECT_EQ(Requests(0x43), 0u);
    EXPECT_EQ(last_result, &transfer_text::kVerifyError);
}

TEST_F(Transfers, lateAnswers_olderCommandsIgnoredAndTransferStillCompletes) {
    // 250 ms is more than four ticks (220 ms), so each answer lands after its request was already
    // resent. Answers to a command no longer awaited must be dropped without breaking the run.
    unit.faults().lateMs = 250;  // every answer arrives after the request was resent
    Apply(StartRead(state, image));
    RunToEnd();
    EXPECT_EQ(last_result, &transfer_text::kVerifyOk);
    EXPECT_EQ(unit.memory(), image);
}

TEST_F(Transfers, lossyLine_endsInVerifyOkWithEqualPagesOrInAnError) {
    int ok = 0, failed = 0;
    // Forty seeded units, each dropping a fifth of the frames and damaging a tenth. One byte on
    // page 4 changes per seed, so each run programs new data. Every run must end with a result.
    // Success means equal pages; failure may only be the program error. At least one run must
    // succeed.
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        unit = sim::SimUnit(seed);
        unit.faults().dropFraction = 0.2;
        unit.faults().corruptFraction = 0.1;
        image.at(4, seed % 100) = static_cast<std::uint8_t>(seed);
        last_result = nullptr;
        Apply(StartProgram(state, image));
        RunToEnd();
        ASSERT_NE(last_result, nullptr) << seed;
        if (last_result == &transfer_text::kVerifyOk) {
            ++ok;
            EXPECT_TRUE(UnitPagesEqualImage()) << seed;
        } else {
            ++failed;
            EXPECT_EQ(last_result, &transfer_text::kProgramError) << seed;
        }
    }
    EXPECT_GT(ok, 0);
    RecordProperty("verify_ok", ok);
    RecordProperty("failed", failed);
}

TEST_F(Transfers, programOnChange_armingStartsOnceThenOnlyOnChanges) {
    ProgramOnChangeWatch watch;
    // Arming with a first Check starts a program run but sends nothing. A repeat with the same
    // image starts nothing. A change on page 1 starts a run, a change on page 0 does not.
    // Unchecking disarms, so checking again starts a run even without a change.
    TransferEffects fx = watch.Check(true, state, image);
    EXPECT_EQ(state.TransferMode, kProgram);
    EXPECT_EQ(fx.phase, &transfer_text::kProgramStart);
    EXPECT_FALSE(fx.send);  // the tick sends the first request
    state.TransferMode = kNone;
    fx = watch.Check(true, state, image);
    EXPECT_EQ(state.TransferMode, kNone);
    image.at(1, 3) += 1;
    watch.Check(true, state, image);
    EXPECT_EQ(state.TransferMode, kProgram);
    state.TransferMode = kNone;
    image.at(0, 3) += 1;  // page 0 is not compared
    watch.Check(true, state, image);
    EXPECT_EQ(state.TransferMode, kNone);
    watch.Check(false, state, image);  // unchecked: disarmed
    watch.Check(true, state, image);
    EXPECT_EQ(state.TransferMode, kProgram);
}

TEST_F(Transfers, programOnChange_firstSendFromTimeoutGivesFourSends) {
    // With the start sending nothing, the first request comes from the timeout handler, so a
    // silent unit sees four sends before the program error instead of five.
    unit.faults().silentCommands = {0x00};
    ProgramOnChangeWatch watch;
    state.TickCounter = 2;
    Apply(watch.Check(true, state, image));
    RunToEnd();
    EXPECT_EQ(Requests(0x00), 4u);
    EXPECT_EQ(last_result, &transfer_text::kProgramError);
}

TEST_F(Transfers, tuningEcho_coupledPage3ThenPage4ThenProgramOk) {
    // The unit is given the image as it was before the changes. Coupled TPS mode (1) ties page 4
    // to a page 3 tuning write.
    unit.memory() = image;
    image[kTpsMode] = 1;
    image.at(3, 33) = 120;
    state.TuningWritePending = true;
    state.CurrentCommand = 0x03;
    state.RetryCounter = 1;
    // The page 3 tuning write is sent by hand, as the tuning code would, with one try already
    // counted.
    Apply(TransferEffects{.send = PageRequest(state, image)});
    // After page 3's echo, page 4 is sent on the same tick and the write is still pending with no
    // result. Page 4's echo ends it with "program ok" and a progress cycle, one request per page.
    Tick();  // the echo of page 3 sends page 4 at once
    EXPECT_EQ(state.CurrentCommand, 0x04);
    EXPECT_TRUE(state.TuningWritePending);
    EXPECT_EQ(last_result, nullptr);
    Tick();
    EXPECT_FALSE(state.TuningWritePending);
    EXPECT_EQ(last_result, &transfer_text::kProgramOk);
    EXPECT_TRUE(effects.back().progress_cycle);
    EXPECT_EQ(Requests(0x03), 1u);
    EXPECT_EQ(Requests(0x04), 1u);
}

TEST_F(Transfers, damagedOrForeignFrames_changeNothing) {
    Apply(StartRead(state, image));
    // A damaged frame must neither send nor touch NoFrameTicks or any other state.
    const ShellState before = state;
    Frame damaged = MakeFrame(0xC0, unit.memory().page(0));
    // Flipping one bit of a frame answering page 0 makes it fail the link's frame check.
    damaged[40] ^= 4;
    auto fx = HandleTransferResponse(state, image, damaged);
    EXPECT_FALSE(fx.send);
    EXPECT_EQ(state.NoFrameTicks, before.NoFrameTicks);
    state.NoFrameTicks = 9;
    // A valid 0xC3 frame while page 0 is awaited still counts as a frame from the unit, which
    // clears NoFrameTicks. The awaited command stays 0x40.
    fx = HandleTransferResponse(state, image, MakeFrame(0xC3));  // correct but not awaited
    EXPECT_FALSE(fx.send);
    EXPECT_EQ(state.NoFrameTicks, 0);  // still a frame from the unit
    EXPECT_EQ(state.CurrentCommand, 0x40);
}

}  // namespace
}  // namespace fenrola
