// The transfer state machine against the simulated unit, driven tick by tick through the session
// as the window's tick drives it: clean read, verify and program runs with their messages and
// progress, resends and failures of a silent or wrong unit (silence told from answers that
// differed), the protocol version check, late and damaged answers, programming after a change,
// and the confirmation of pages written by the automatic tuning.
#include "session/transfer_machine.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "link/memory_port_opener.h"
#include "link/serial_link.h"
#include "model/bike_types.h"
#include "model/image_layout.h"
#include "session/session.h"
#include "sim/simulated_port.h"

namespace fenrola {
namespace {

// Drives the session as the window's tick does, with the unit behind an in-process port.
class Transfers : public ::testing::Test {
  protected:
    void SetUp() override {
        ports.SetEnvironment([](const char*) -> const char* { return nullptr; });
        opener.make = [this](const std::string&) -> std::unique_ptr<Port> {
            return std::make_unique<sim::SimulatedPort>(unit, [this] { return now; });
        };
        ASSERT_TRUE(link.Open(1));
        image[kBike] = 12;
        LoadDefaults(image);
    }
    void Apply(const SessionEffects& fx) {
        effects.push_back(fx);
        if (fx.result) last_result = fx.result;
        if (fx.phase) last_phase = fx.phase;
        if (fx.send) link.Send(*fx.send);
    }
    void Tick() {
        now += 55;
        ++ticks;
        Apply(session.Receive(link.Poll()).transfer);
        Apply(session.Step({}).step);
    }
    TransferMode Mode() const { return session.Transfer().Mode(); }
    // Ticks until the transfer ends; returns the ticks it took.
    int RunToEnd(int limit = 400) {
        int n = 0;
        while (Mode() != TransferMode::None && n < limit) {
            Tick();
            ++n;
        }
        return n;
    }
    // The last step that asked for a version box.
    const SessionEffects* LastBox() const {
        for (auto it = effects.rbegin(); it != effects.rend(); ++it)
            if (it->version_box) return &*it;
        return nullptr;
    }
    std::uint32_t Requests(std::uint8_t command) const { return unit.counters().requests[command]; }
    bool UnitPagesEqualImage() const {
        for (int i = kPageSize; i < kImageSize; ++i)
            if (unit.memory()[i] != image[i]) return false;
        return true;
    }

    sim::SimUnit unit{3};
    std::int64_t now = 0;
    int ticks = 0;
    PortMap ports;
    MemoryPortOpener opener;
    SerialLink link{opener, ports};
    ParameterImage image;
    Session session{image};
    std::vector<SessionEffects> effects;
    std::optional<Msg> last_result;
    std::optional<Msg> last_phase;
    std::map<int, int> writes;
};

TEST_F(Transfers, pageRequest_readCarriesZerosOthersThePage) {
    image.at(1, 7) = 0x5A;
    image.at(3, 9) = 0xA5;
    TransferMachine machine;
    EXPECT_EQ(machine.StartRead(image).send, MakeFrame(0x40));
    EXPECT_EQ(machine.StartVerify(image).send, MakeFrame(0x41, image.page(1)));
    EXPECT_EQ(machine.StartProgram(image).send, MakeFrame(0x00, image.page(0)));
    PageWriter writer;
    EXPECT_EQ(writer.WritePage(3, image).send, MakeFrame(0x03, image.page(3)));  // a tuning write
}

TEST_F(Transfers, read_cleanUnit_takesAllPagesThenVerifiesWithinTwelveTicks) {
    Apply(session.StartRead());
    EXPECT_EQ(last_phase, Msg::ReadStart);
    EXPECT_EQ(effects[0].phase_progress, 0);
    EXPECT_TRUE(effects[0].clear_file_name);
    const int took = RunToEnd();
    EXPECT_LE(took, 12);
    EXPECT_EQ(last_result, Msg::VerifyOk);
    EXPECT_EQ(last_phase, Msg::VerifyStartAfter);
    EXPECT_EQ(unit.memory(), image);  // all six pages taken over
    int steps = 0;
    bool identity = false;
    for (const auto& fx : effects) {
        steps += fx.progress_step;
        identity |= fx.identity_changed;
    }
    EXPECT_EQ(steps, 5 + 4);  // 0 → 5 over the read, 1 → 5 over the verify
    EXPECT_TRUE(identity);
    EXPECT_EQ(Requests(0x40), 1u);
    EXPECT_EQ(Requests(0x45), 2u);  // read, then verified
    EXPECT_FALSE(session.Transfer().ProgramDone());
}

TEST_F(Transfers, read_otherProtocolVersion_stopsAfterPageZeroWithBox) {
    unit.faults().protocolVersion = 37;
    Apply(session.StartRead());
    RunToEnd();
    const SessionEffects* box = LastBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->version_box, Msg::VersionRead);
    EXPECT_TRUE(box->show_image);
    EXPECT_EQ(image[kIdentityProtocol], 37);  // page 0 taken over before the check
    EXPECT_EQ(Requests(0x41), 0u);
    for (int i = 0; i < 30; ++i) Tick();
    EXPECT_EQ(Requests(0x41), 0u);
}

TEST_F(Transfers, program_otherProtocolVersion_stopsWithProgramBox) {
    unit.faults().protocolVersion = 37;
    Apply(session.StartProgram());
    RunToEnd();
    const SessionEffects* box = LastBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->version_box, Msg::VersionProgram);
    EXPECT_EQ(Requests(0x01), 0u);
}

TEST_F(Transfers, silentUnit_fiveSendsFourTicksApartThenRedError) {
    struct Case {
        std::uint8_t silent;
        SessionEffects (Session::*start)();
        Msg error;
    };
    const Case cases[] = {{0x40, &Session::StartRead, Msg::ReadError},
                          {0x41, &Session::StartVerify, Msg::VerifyError},
                          {0x00, &Session::StartProgram, Msg::ProgramError}};
    for (const Case& c : cases) {
        unit.faults().silentCommands = {c.silent};
        effects.clear();
        last_result.reset();
        const auto before = Requests(c.silent);
        Apply((session.*c.start)());
        std::vector<int> send_ticks;
        int tick = 0;
        while (Mode() != TransferMode::None && tick < 100) {
            Tick();
            ++tick;
            if (effects.back().send) send_ticks.push_back(tick);
        }
        EXPECT_EQ(Requests(c.silent) - before, 5u);
        EXPECT_EQ(send_ticks, (std::vector<int>{4, 8, 12, 16}));
        EXPECT_EQ(tick, 20);
        EXPECT_EQ(last_result, c.error);
        EXPECT_TRUE(effects.back().result_red);
        EXPECT_EQ(session.MessageLifetime(), 199);  // renewed to 200, aged once by the tick
    }
}

TEST_F(Transfers, program_cleanUnit_writesPagesAndVerifies) {
    image.at(3, 45) = 177;
    Apply(session.StartProgram());
    EXPECT_FALSE(session.Transfer().ProgramDone());
    const int took = RunToEnd();
    EXPECT_LE(took, 12);
    EXPECT_EQ(last_result, Msg::VerifyOk);
    EXPECT_TRUE(session.Transfer().ProgramDone());
    EXPECT_TRUE(UnitPagesEqualImage());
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
            if (request[0] == 0x00)
                payload = std::vector<std::uint8_t>(unit.memory().page(0).begin(),
                                                    unit.memory().page(0).end());
            if (request[0] == 0x03) payload[17] ^= 1;
            raw->Feed(MakeFrame(request[0] ^ 0x80, payload));
            ++writes[request[0]];
        };
        return port;
    };
    ASSERT_TRUE(link.Open(2));
    Apply(session.StartProgram());
    RunToEnd();
    EXPECT_EQ(writes[0x03], 5);
    EXPECT_EQ(writes[0x04], 0);
    EXPECT_EQ(last_result, Msg::ProgramError);
    EXPECT_FALSE(session.Transfer().ProgramDone());
}

TEST_F(Transfers, verify_unitDiffersOnPage2_failsAfterFiveReadsOfIt) {
    unit.memory() = image;
    unit.memory().at(2, 12) ^= 0x10;
    Apply(session.StartVerify());
    RunToEnd();
    EXPECT_EQ(Requests(0x42), 5u);
    EXPECT_EQ(Requests(0x43), 0u);
    EXPECT_EQ(last_result, Msg::VerifyError);
}

TEST_F(Transfers, lateAnswers_olderCommandsIgnoredAndTransferStillCompletes) {
    unit.faults().lateMs = 250;  // every answer arrives after the request was resent
    Apply(session.StartRead());
    RunToEnd();
    EXPECT_EQ(last_result, Msg::VerifyOk);
    EXPECT_EQ(unit.memory(), image);
}

TEST_F(Transfers, lossyLine_endsInVerifyOkWithEqualPagesOrInAnError) {
    int ok = 0, failed = 0;
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        unit = sim::SimUnit(seed);
        unit.faults().dropFraction = 0.2;
        unit.faults().corruptFraction = 0.1;
        image.at(4, seed % 100) = static_cast<std::uint8_t>(seed);
        last_result.reset();
        Apply(session.StartProgram());
        RunToEnd();
        ASSERT_TRUE(last_result.has_value()) << seed;
        if (last_result == Msg::VerifyOk) {
            ++ok;
            EXPECT_TRUE(UnitPagesEqualImage()) << seed;
        } else {
            ++failed;
            EXPECT_EQ(last_result, Msg::ProgramError) << seed;
        }
    }
    EXPECT_GT(ok, 0);
    RecordProperty("verify_ok", ok);
    RecordProperty("failed", failed);
}

TEST_F(Transfers, outcome_namesHowTheLastTransferEndedAndClearsAtTheNextStart) {
    struct Case {
        const char* name;
        SessionEffects (Session::*start)();
        std::vector<std::uint8_t> silent;
        int version;
        Msg outcome;
    };
    const Case cases[] = {
        {"readClean", &Session::StartRead, {}, 38, Msg::VerifyOk},
        {"programClean", &Session::StartProgram, {}, 38, Msg::VerifyOk},
        {"readSilent", &Session::StartRead, {0x40}, 38, Msg::ReadError},
        {"verifySilent", &Session::StartVerify, {0x41}, 38, Msg::VerifyError},
        {"programSilent", &Session::StartProgram, {0x00}, 38, Msg::ProgramError},
        {"readOtherVersion", &Session::StartRead, {}, 37, Msg::VersionRead},
        {"programOtherVersion", &Session::StartProgram, {}, 37, Msg::VersionProgram},
    };
    for (const Case& c : cases) {
        unit.memory() = image;  // a verify of the editor's set passes
        unit.faults().silentCommands = {c.silent.begin(), c.silent.end()};
        unit.faults().protocolVersion = static_cast<std::uint8_t>(c.version);
        Apply((session.*c.start)());
        EXPECT_FALSE(session.Transfer().Outcome()) << c.name;  // nothing while running
        RunToEnd();
        EXPECT_EQ(session.Transfer().Outcome(), c.outcome) << c.name;
        image[kIdentityProtocol] = kProtocolVersion;
    }
}

// A transfer that failed on its time-out tells silence from answers that differed: a verify
// silent at a page, the pages before it equal, compared nothing there; the next start forgets it.
TEST_F(Transfers, failureCause_tellsSilenceFromDifferingAnswers) {
    struct Case {
        const char* name;
        SessionEffects (Session::*start)();
        std::set<std::uint8_t> silent;
        int differing_page;  // 0: none
        FailureCause cause;
    };
    const Case cases[] = {
        {"verify silent at page 3", &Session::StartVerify, {0x43}, 0, FailureCause::NoAnswer},
        {"verify clean", &Session::StartVerify, {}, 0, FailureCause::None},
        {"verify silent from the start", &Session::StartVerify, {0x41}, 0, FailureCause::NoAnswer},
        {"verify, page 2 differs", &Session::StartVerify, {}, 2, FailureCause::Differs},
        {"verify, page 2 differs, page 3 silent",
         &Session::StartVerify,
         {0x43},
         2,
         FailureCause::Differs},
        {"read silent at page 3", &Session::StartRead, {0x43}, 0, FailureCause::NoAnswer},
        {"program silent at page 0", &Session::StartProgram, {0x00}, 0, FailureCause::NoAnswer},
        {"program's verify silent at page 4",
         &Session::StartProgram,
         {0x44},
         0,
         FailureCause::NoAnswer},
    };
    for (const Case& c : cases) {
        unit.memory() = image;
        if (c.differing_page) unit.memory().at(c.differing_page, 12) ^= 0x10;
        unit.faults().silentCommands = c.silent;
        Apply((session.*c.start)());
        RunToEnd();
        EXPECT_EQ(session.Transfer().Cause(), c.cause) << c.name;
    }
}

TEST(ProgramOnChangeWatch, armingReportsOnceThenOnlyChangesOfPagesOneToFive) {
    ParameterImage image;
    ProgramOnChangeWatch watch;
    EXPECT_TRUE(watch.Changed(true, image));  // the first check after arming
    EXPECT_FALSE(watch.Changed(true, image));
    image.at(1, 3) += 1;
    EXPECT_TRUE(watch.Changed(true, image));
    image.at(0, 3) += 1;  // page 0 is not compared
    EXPECT_FALSE(watch.Changed(true, image));
    image.at(5, 99) += 1;
    EXPECT_FALSE(watch.Changed(false, image));  // unchecked: disarmed
    EXPECT_TRUE(watch.Changed(true, image));
}

TEST_F(Transfers, programOnChange_startsProgramWithoutSendingItself) {
    const SessionEffects fx = session.ProgramOnChange(true);
    EXPECT_EQ(Mode(), TransferMode::Program);
    EXPECT_EQ(fx.phase, Msg::ProgramStart);
    EXPECT_FALSE(fx.send);  // the tick sends the first request
    EXPECT_EQ(session.MessageLifetime(), Session::kMessageLifetime);
}

TEST_F(Transfers, programOnChange_firstSendFromTimeoutGivesFourSends) {
    unit.faults().silentCommands = {0x00};
    // Two idle ticks since the last frame went out: the first request goes out two ticks later.
    Tick();
    Tick();
    ASSERT_EQ(session.PaceTicks(), 2);
    Apply(session.ProgramOnChange(true));
    RunToEnd();
    EXPECT_EQ(Requests(0x00), 4u);
    EXPECT_EQ(last_result, Msg::ProgramError);
}

TEST_F(Transfers, tuningEcho_coupledPage3ThenPage4ThenProgramOk) {
    unit.memory() = image;
    image[kTpsMode] = 1;
    image.at(3, 33) = 120;
    PageWriter writer;
    Apply(writer.WritePage(3, image));
    auto tick = [&] {
        now += 55;
        if (const auto frame = link.Poll()) Apply(writer.Response(image, *frame));
    };
    tick();  // the echo of page 3 sends page 4 at once
    EXPECT_EQ(writer.CurrentCommand(), 0x04);
    EXPECT_TRUE(writer.WriteAwaiting());
    EXPECT_FALSE(last_result);
    tick();
    EXPECT_FALSE(writer.WriteAwaiting());
    EXPECT_EQ(last_result, Msg::ProgramOk);
    EXPECT_TRUE(effects.back().progress_cycle);
    EXPECT_EQ(Requests(0x03), 1u);
    EXPECT_EQ(Requests(0x04), 1u);
}

TEST_F(Transfers, echoWithoutWaitingWrite_isNotTakenAsProgramOk) {
    // A late duplicate answer after a read has ended must not read as a tuning write's echo.
    unit.memory() = image;
    Apply(session.StartRead());
    RunToEnd();
    ASSERT_EQ(last_result, Msg::VerifyOk);
    last_result.reset();
    const SessionEffects fx = session.Receive(MakeFrame(0xC5, unit.memory().page(5))).transfer;
    EXPECT_FALSE(fx.result);
    EXPECT_FALSE(fx.send);
    // Nor does a duplicate echo of a write that was already confirmed.
    PageWriter writer;
    writer.WritePage(5, image);
    const Frame echo = MakeFrame(0x85, image.page(5));
    ASSERT_EQ(writer.Response(image, echo).result, Msg::ProgramOk);
    EXPECT_FALSE(writer.Response(image, echo).result);
}

TEST_F(Transfers, damagedOrForeignFrames_changeNothing) {
    Apply(session.StartRead());
    const std::uint8_t before = session.NoFrameTicks();
    Frame damaged = MakeFrame(0xC0, unit.memory().page(0));
    damaged[40] ^= 4;
    auto fx = session.Receive(damaged).transfer;
    EXPECT_FALSE(fx.send);
    EXPECT_EQ(session.NoFrameTicks(), before);
    for (int i = 0; i < 3; ++i) session.Step({});  // no resend before the fourth tick
    ASSERT_EQ(session.NoFrameTicks(), before + 3);
    fx = session.Receive(MakeFrame(0xC3)).transfer;  // correct but not awaited
    EXPECT_FALSE(fx.send);
    EXPECT_EQ(session.NoFrameTicks(), 0);  // still a frame from the unit
    EXPECT_EQ(session.Transfer().CurrentCommand(), 0x40);
}

}  // namespace
}  // namespace fenrola
