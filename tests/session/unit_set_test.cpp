// The unit's set in a connection, against the simulated unit in-process: a set read from the
// shipped unit, saved and opened again (over the editor's set as the window opens it, or over
// zeros as the command line does) verifies; a verify that meets other type settings keeps the
// unit's page for the words that say why. The live advance is counted from the editor's reference
// angle, and says so, until a read, a verify or a program has shown the unit's set; then from the
// unit's, whatever the editor's type becomes. A failed program, a lost connection or the caller
// forget it again; a failed verify or a compare read do not lose what is known, and the tuning's
// confirmed page writes are kept in it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>

#include "link/memory_port_opener.h"
#include "link/serial_link.h"
#include "model/bike_types.h"
#include "model/image_layout.h"
#include "model/parameter_file.h"
#include "model/validate.h"
#include "session/session.h"
#include "sim/sim_memory.h"
#include "sim/simulated_port.h"

namespace fenrola {
namespace {

// The session and the link to the simulated unit, ticked as the window ticks.
class UnitSet : public ::testing::Test {
  public:  // the table of cases below acts on the fixture
    UnitSet() {
        ports.SetEnvironment([](const char*) -> const char* { return nullptr; });
        opener.make = [this](const std::string&) -> std::unique_ptr<Port> {
            return std::make_unique<sim::SimulatedPort>(unit, [this] { return now; });
        };
        EXPECT_TRUE(link.Open(1));
        unit.SetRpm(4321);
        image[kBike] = 0;  // another type than the unit's, with another reference angle
        LoadDefaults(image);
        ValidateImage(image);
    }

    void Tick(TickInputs inputs = {}) {
        now += 55;
        const std::optional<Frame> frame = link.Poll();
        const ReceiveEffects r = session.Receive(frame);
        if (r.monitor) reading = r.monitor->reading;
        if (r.transfer.send) link.Send(*r.transfer.send);
        const StepEffects s = session.Step(inputs);
        if (s.step.send) link.Send(*s.step.send);
    }
    void Start(const SessionEffects& fx) {
        if (fx.send) link.Send(*fx.send);
    }
    // Ticks until the transfer ends; its outcome.
    std::optional<Msg> Transfer(const SessionEffects& fx) {
        Start(fx);
        for (int i = 0; i < 200 && session.Transfer().Running(); ++i) Tick();
        return session.Transfer().Outcome();
    }
    // The reading of the next monitor frame.
    LiveReading NextReading() {
        reading.reset();
        for (int i = 0; i < 20 && !reading; ++i) Tick();
        EXPECT_TRUE(reading);
        return reading.value_or(LiveReading{});
    }
    bool KnownAsUnitMemory() const {
        const ParameterImage* known = session.UnitSet();
        if (!known) return false;
        for (int i = kPageSize; i < kImageSize; ++i)
            if ((*known)[i] != unit.memory()[i]) return false;
        return true;
    }
    int UnitAdvance() const {
        return unit.memory()[kReferenceAngle] - unit.monitor().advanceOffset;
    }

    sim::SimUnit unit{3};
    std::int64_t now = 0;
    PortMap ports;
    MemoryPortOpener opener;
    SerialLink link{opener, ports};
    ParameterImage image;
    Session session{image};
    std::optional<LiveReading> reading;
};

TEST_F(UnitSet, readSavedAndOpenedAgain_verifiesOk) {
    ASSERT_EQ(Transfer(session.StartRead()), Msg::VerifyOk);
    std::stringstream file;
    WriteParameterFile(file, image, false);
    // As the window opens it: over the editor's set. As the command line loads it: over zeros.
    for (const bool over_zeros : {false, true}) {
        SCOPED_TRACE(over_zeros ? "over zeros" : "over the editor's set");
        std::istringstream in(file.str());
        if (over_zeros) {
            const std::optional<ParameterImage> loaded = LoadParameterSet(in);
            ASSERT_TRUE(loaded);
            image = *loaded;
        } else {
            ASSERT_TRUE(ReadParameterFile(in, image).accepted);
            ApplyTypeSettings(image);
            ValidateImage(image);
        }
        EXPECT_EQ(Transfer(session.StartVerify()), Msg::VerifyOk);
    }
}

TEST_F(UnitSet, verifyMeetingOtherTypeSettings_keepsTheUnitsPage) {
    unit.memory()[kReferenceAngle] = 60;  // programmed otherwise
    image = unit.memory();
    ApplyTypeSettings(image);
    ASSERT_EQ(Transfer(session.StartVerify()), Msg::VerifyError);
    const auto& mismatch = session.Transfer().Mismatch();
    ASSERT_TRUE(mismatch);
    EXPECT_EQ(mismatch->page, 1);
    EXPECT_EQ(mismatch->unit[kReferenceAngle - kPageSize], 60);
}

TEST_F(UnitSet, advance_fromTheEditorsSetUntilTheUnitsIsKnownThenFromTheUnits) {
    EXPECT_EQ(session.UnitSet(), nullptr);
    const LiveReading guessed = NextReading();
    EXPECT_FALSE(guessed.advanceFromUnit);
    EXPECT_EQ(guessed.advanceDeg,
              std::max(0, image[kReferenceAngle] - unit.monitor().advanceOffset));
    ASSERT_NE(guessed.advanceDeg, UnitAdvance()) << "the two sets must tell apart";

    ASSERT_EQ(Transfer(session.StartRead()), Msg::VerifyOk);
    EXPECT_TRUE(KnownAsUnitMemory());
    const LiveReading known = NextReading();
    EXPECT_TRUE(known.advanceFromUnit);
    EXPECT_EQ(known.advanceDeg, UnitAdvance());

    // The technician picks another type in the editor: the unit's advance stays.
    image[kBike] = 25;
    ApplyTypeSettings(image);
    ASSERT_NE(image[kReferenceAngle], unit.memory()[kReferenceAngle]);
    EXPECT_EQ(NextReading().advanceDeg, UnitAdvance());
}

// The automatic tuning's page writes the unit echoed are part of the unit's set.
TEST_F(UnitSet, tuningWritesTheUnitConfirmed_keptInTheUnitsSet) {
    image = unit.memory();
    image[kTpsMode] = 0;  // separate maps: one page a write
    ASSERT_EQ(Transfer(session.StartProgram()), Msg::VerifyOk);
    const int column = 3;
    unit.engine().probe().SetNoiseMv(0);
    unit.engine().Hold(image[kRpmJetTp + column] * 100, 20, 50);
    const ParameterImage before = image;
    for (int i = 0; i < 3000 && image == before; ++i)
        Tick({.tuning_on = true, .page_in_front = FuelMap::Tp14});
    ASSERT_NE(image, before) << "the tuning corrected nothing";
    for (int i = 0; i < 40 && session.Writer().WriteAwaiting(); ++i) Tick();
    ASSERT_FALSE(session.Writer().WriteAwaiting());
    EXPECT_TRUE(KnownAsUnitMemory());
    EXPECT_TRUE(std::equal(unit.memory().page(3).begin(), unit.memory().page(3).end(),
                           image.page(3).begin()));
}

// A tuning write the unit leaves unanswered is dropped when a transfer takes the link over: no
// resend or late echo of it runs into the transfer, which ends as it would alone.
TEST_F(UnitSet, tuningWriteWaiting_aTransferStartedDropsIt) {
    image = unit.memory();
    image[kTpsMode] = 0;
    ASSERT_EQ(Transfer(session.StartProgram()), Msg::VerifyOk);
    unit.faults().silentCommands = {command::kWritePage + 3};
    unit.engine().probe().SetNoiseMv(0);
    unit.engine().Hold(image[kRpmJetTp + 3] * 100, 20, 50);
    for (int i = 0; i < 3000 && !session.Writer().WriteAwaiting(); ++i)
        Tick({.tuning_on = true, .page_in_front = FuelMap::Tp14});
    ASSERT_TRUE(session.Writer().WriteAwaiting()) << "the tuning wrote nothing";
    unit.faults().silentCommands.clear();
    EXPECT_EQ(Transfer(session.StartVerify()), Msg::VerifyError);  // page 3 differs in the unit
    EXPECT_FALSE(session.Writer().WriteAwaiting());
    // The unit echoes the write now: too late, it is no write's confirmation.
    const SessionEffects late = session.Receive(MakeFrame(0x83, image.page(3))).transfer;
    EXPECT_FALSE(late.result);
    EXPECT_FALSE(late.send);
}

// How the unit's set comes to be known or forgotten.
TEST_F(UnitSet, knownAfterAPassingTransferForgottenWhenTheUnitMayHaveChanged) {
    struct Case {
        const char* what;
        bool read_first;
        std::function<void(UnitSet&)> act;
        bool known;  // afterwards, as the unit's memory
    };
    ParameterImage buffer;
    const Case cases[] = {
        {"verify of the unit's set", false,
         [](UnitSet& t) {
             t.image = t.unit.memory();
             EXPECT_EQ(t.Transfer(t.session.StartVerify()), Msg::VerifyOk);
         },
         true},
        {"verify of another set", false,
         [](UnitSet& t) { EXPECT_EQ(t.Transfer(t.session.StartVerify()), Msg::VerifyError); },
         false},
        {"verify of another set after a read", true,
         [](UnitSet& t) {
             t.image[kLimiter1] = static_cast<std::uint8_t>(t.image[kLimiter1] - 1);
             EXPECT_EQ(t.Transfer(t.session.StartVerify()), Msg::VerifyError);
         },
         true},
        {"program", false,
         [](UnitSet& t) { EXPECT_EQ(t.Transfer(t.session.StartProgram()), Msg::VerifyOk); }, true},
        {"program the unit does not take", true,
         [](UnitSet& t) {
             t.image[kLimiter1] = static_cast<std::uint8_t>(t.image[kLimiter1] - 1);
             t.unit.faults().silentCommands = {command::kWritePage + 3};
             EXPECT_EQ(t.Transfer(t.session.StartProgram()), Msg::ProgramError);
         },
         false},
        {"compare read into a buffer", false,
         [&buffer](UnitSet& t) {
             const ParameterImage editor = t.image;
             EXPECT_EQ(t.Transfer(t.session.StartReadInto(buffer)), Msg::VerifyOk);
             EXPECT_EQ(t.image, editor);
         },
         true},
        {"lost connection", true,
         [](UnitSet& t) {
             t.unit.faults().silentCommands = {command::kMonitor};
             for (int i = 0; i < 25; ++i) t.Tick();
             EXPECT_FALSE(t.session.Connected());
             t.unit.faults().silentCommands.clear();
             for (int i = 0; i < 10; ++i) t.Tick();
             EXPECT_TRUE(t.session.Connected());
         },
         false},
        {"port closed", true, [](UnitSet& t) { t.session.ForgetUnitSet(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        unit = sim::SimUnit(3);
        session.ForgetUnitSet();
        image[kBike] = 0;
        LoadDefaults(image);
        ValidateImage(image);
        if (c.read_first) {
            ASSERT_EQ(Transfer(session.StartRead()), Msg::VerifyOk);
            ASSERT_TRUE(KnownAsUnitMemory());
        }
        c.act(*this);
        EXPECT_EQ(KnownAsUnitMemory(), c.known);
        if (!c.known) {
            EXPECT_EQ(session.UnitSet(), nullptr);
        }
        for (int i = 0; i < 10; ++i) Tick();  // whatever is still on the line
    }
}

}  // namespace
}  // namespace fenrola
