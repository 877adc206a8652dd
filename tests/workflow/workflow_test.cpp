// The jobs against the simulated unit in-process, ticked as the window ticks them: Program reads
// a restore point first only while the unit's set is not known in this connection and the
// setting is on, and asks the face for the editor's set once per job; a restore point that
// cannot be read keeps a failed event and starts nothing (a unit of another version without a
// box, since its read had one); each job keeps the event the history expects.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "link/memory_port_opener.h"
#include "link/serial_link.h"
#include "model/image_layout.h"
#include "model/validate.h"
#include "session/session.h"
#include "sim/simulated_port.h"
#include "workflow/workflow.h"

namespace fenrola {
namespace {

bool SamePages(const ParameterImage& a, const ParameterImage& b) {
    for (int i = kPageSize; i < kImageSize; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// What the history was told, in order.
struct Kept {
    HistoryAction action;
    std::optional<ParameterImage> set;
    std::optional<Msg> outcome;
};

class ListRecorder : public JobRecorder {
  public:
    void UnitAnswered(const ParameterImage&) override { ++answered; }
    void RecordTransfer(HistoryAction action, const ParameterImage* set,
                        std::optional<Msg> outcome) override {
        kept.push_back({action, set ? std::optional<ParameterImage>(*set) : std::nullopt, outcome});
    }
    void Recognise(const ParameterImage&) override { ++recognised; }
    bool Keeps() const override { return keeps; }
    bool RestorePointOn() const override { return restore_point_on; }

    std::vector<Kept> kept;
    int answered = 0;
    int recognised = 0;
    bool keeps = true;
    bool restore_point_on = true;
};

// The workflow on a session and a link to the simulated unit, with a face that counts.
class WorkflowOnUnit : public ::testing::Test {
  protected:
    WorkflowOnUnit() {
        ports.SetEnvironment([](const char*) -> const char* { return nullptr; });
        opener.make = [this](const std::string&) -> std::unique_ptr<Port> {
            auto port = std::make_unique<sim::SimulatedPort>(unit, [this] { return now; });
            port->on_write = [this](std::span<const std::uint8_t> frame) {
                if (frame[0] != command::kMonitor) sent.push_back(frame[0]);
            };
            return port;
        };
        EXPECT_TRUE(link.Open(1));
        image = unit.memory();
        image[kLimiter1] = static_cast<std::uint8_t>(unit.memory()[kLimiter1] ^ 0x05);
        ValidateImage(image);
        workflow.Settle = [this] { ++settled; };
        workflow.Apply = [this](const SessionEffects& effects) {
            SessionEffects fx = effects;
            workflow.Mask(fx);
            if (fx.result) results.push_back(*fx.result);
            if (fx.send) link.Send(*fx.send);
        };
        workflow.Say = [this](const JobNote& note) { notes.push_back(note); };
    }
    // One tick as the window runs it: the frame, the step, then the end of a transfer.
    void Tick() {
        now += 55;
        const bool was_running = session.Transfer().Running();
        link.AdvanceTick();
        const std::optional<Frame> frame = link.Poll();
        workflow.Apply(session.Receive(frame).transfer);
        workflow.Apply(session.Step(TickInputs{}).step);
        if (was_running && !session.Transfer().Running()) ends.push_back(workflow.TransferEnded());
    }
    void RunJob() {
        for (int i = 0; i < 400 && session.Transfer().Running(); ++i) Tick();
        ASSERT_FALSE(session.Transfer().Running());
    }
    std::vector<HistoryAction> Actions() const {
        std::vector<HistoryAction> actions;
        for (const Kept& k : recorder.kept) actions.push_back(k.action);
        return actions;
    }

    sim::SimUnit unit{3};
    std::int64_t now = 0;
    PortMap ports;
    MemoryPortOpener opener;
    SerialLink link{opener, ports};
    ParameterImage image;
    Session session{image};
    ListRecorder recorder;
    Workflow workflow{session, image, recorder};
    int settled = 0;
    std::vector<std::uint8_t> sent;
    std::vector<Msg> results;
    std::vector<JobNote> notes;
    std::vector<std::optional<JobEnd>> ends;
};

const std::vector<std::uint8_t> kRead = {0x40, 0x41, 0x42, 0x43, 0x44, 0x45,
                                         0x41, 0x42, 0x43, 0x44, 0x45};
const std::vector<std::uint8_t> kProgram = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05,
                                            0x41, 0x42, 0x43, 0x44, 0x45};

std::vector<std::uint8_t> Joined(std::initializer_list<const std::vector<std::uint8_t>*> parts) {
    std::vector<std::uint8_t> all;
    for (const auto* p : parts) all.insert(all.end(), p->begin(), p->end());
    return all;
}

// Program by hand and programming after a change, with the setting on or off, the unit's set
// known from a Read in this connection or not, and the history keeping or not.
TEST_F(WorkflowOnUnit, program_readsARestorePointOnlyWhenTheUnitIsNotKnown) {
    struct Case {
        const char* name;
        bool setting_on;
        bool read_first;
        bool after_change;
        bool history_keeps;
        bool restore_point;  // expected
    };
    const Case cases[] = {
        {"on, unit not known", true, false, false, true, true},
        {"on, unit known from a read", true, true, false, true, false},
        {"off, unit not known", false, false, false, true, false},
        {"after a change, on, unit not known", true, false, true, true, true},
        {"after a change, on, unit known", true, true, true, true, false},
        {"on, history not keeping", true, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder = ListRecorder{};
        recorder.restore_point_on = c.setting_on;
        recorder.keeps = c.history_keeps;
        session.ForgetUnitSet();
        const ParameterImage unit_before = unit.memory();
        const ParameterImage editor = image;
        if (c.read_first) {
            ParameterImage held = image;
            workflow.Read();
            RunJob();
            image = held;  // the editor's changed set again
        }
        sent.clear();
        notes.clear();
        results.clear();
        settled = 0;
        workflow.ProgramOnChange(false);  // the check box was off until now
        if (c.after_change) {
            workflow.ProgramOnChange(true);
        } else {
            workflow.Program();
        }
        EXPECT_EQ(workflow.ReadingRestorePoint(), c.restore_point);
        // A change while the restore point is read is taken along by the Program that follows.
        if (c.restore_point) workflow.ProgramOnChange(true);
        RunJob();
        EXPECT_EQ(sent, c.restore_point ? Joined({&kRead, &kProgram}) : kProgram);
        // Once per job; a change without a restore point is the editor's own taking over.
        EXPECT_EQ(settled, c.after_change && !c.restore_point ? 0 : 1);
        EXPECT_TRUE(SamePages(unit.memory(), editor));
        std::vector<HistoryAction> expected;
        if (c.read_first) expected.push_back(HistoryAction::Read);
        if (c.restore_point) expected.push_back(HistoryAction::RestorePoint);
        expected.push_back(HistoryAction::Program);
        EXPECT_EQ(Actions(), expected);
        if (c.restore_point) {
            const Kept& point = recorder.kept[c.read_first ? 1 : 0];
            ASSERT_TRUE(point.set.has_value());
            EXPECT_TRUE(SamePages(*point.set, unit_before));
            ASSERT_EQ(notes.size(), 2u);
            EXPECT_EQ(notes[0].text, Msg::RestorePointReading);
            EXPECT_EQ(notes[1].text,
                      c.history_keeps ? Msg::RestorePointKept : Msg::RestorePointNotKept);
        } else {
            EXPECT_TRUE(notes.empty());
        }
        ASSERT_TRUE(recorder.kept.back().set.has_value());
        EXPECT_TRUE(SamePages(*recorder.kept.back().set, editor));
        EXPECT_EQ(recorder.kept.back().outcome, Msg::VerifyOk);
        // The restore point's read left the editor's result line alone.
        EXPECT_EQ(results, std::vector<Msg>{Msg::VerifyOk});
        unit.memory() = unit_before;
    }
}

// A restore point that cannot be read: a failed event without a set, the reason said (in a box
// unless the unit is of another version, whose read had a box of its own), nothing programmed.
TEST_F(WorkflowOnUnit, restorePointUnreadable_keepsAFailedEventAndProgramsNothing) {
    struct Case {
        const char* name;
        std::uint8_t silent;  // 0: none
        std::uint8_t protocol;
        Msg outcome;
        bool box;
    };
    const Case cases[] = {
        {"page 3 unanswered", 0x43, kProtocolVersion, Msg::ReadError, true},
        {"identity unanswered", 0x40, kProtocolVersion, Msg::ReadError, true},
        {"another version", 0, kProtocolVersion - 1, Msg::VersionRead, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder = ListRecorder{};
        unit.faults().silentCommands.clear();
        if (c.silent) unit.faults().silentCommands = {c.silent};
        unit.faults().protocolVersion = c.protocol;
        session.ForgetUnitSet();
        const ParameterImage unit_before = unit.memory();
        sent.clear();
        notes.clear();
        workflow.Program();
        RunJob();
        for (const std::uint8_t frame : sent) EXPECT_GE(frame, 0x40) << "nothing programmed";
        EXPECT_TRUE(SamePages(unit.memory(), unit_before));
        ASSERT_EQ(recorder.kept.size(), 1u);
        EXPECT_EQ(recorder.kept[0].action, HistoryAction::RestorePoint);
        EXPECT_FALSE(recorder.kept[0].set.has_value());
        EXPECT_EQ(recorder.kept[0].outcome, c.outcome);
        ASSERT_EQ(notes.size(), 2u);
        EXPECT_EQ(notes[1].text, Msg::RestorePointFailed);
        EXPECT_TRUE(notes[1].reason_given);
        EXPECT_EQ(notes[1].reason, c.outcome);
        EXPECT_EQ(notes[1].box, c.box);
        EXPECT_EQ(session.Transfer().Mode(), TransferMode::None);
    }
}

// Each job's event: a read keeps its set only when it came whole (and the unit is looked up
// first), a verify and a program the set they sent however they ended; a read for comparing is a
// read of the unit, and leaves the editor's set alone.
TEST_F(WorkflowOnUnit, eachJob_keepsItsEvent) {
    enum class Job { Read, Verify, Program, Compare, RestorePointAlone };
    struct Case {
        const char* name;
        Job job;
        std::uint8_t silent;
        HistoryAction action;
        Msg outcome;
        bool set_kept;
        bool recognised;
        std::optional<JobEnd> end;  // none: the end of a read into a buffer
    };
    const Case cases[] = {
        {"read", Job::Read, 0, HistoryAction::Read, Msg::VerifyOk, true, true, JobEnd{true, true}},
        {"read, page 2 unanswered", Job::Read, 0x42, HistoryAction::Read, Msg::ReadError, false,
         false, JobEnd{true, false}},
        {"verify, page 2 unanswered", Job::Verify, 0x42, HistoryAction::Verify, Msg::VerifyError,
         true, false, JobEnd{false, false}},
        {"program, page 4 unanswered", Job::Program, 0x04, HistoryAction::Program,
         Msg::ProgramError, true, false, JobEnd{false, false}},
        {"compare", Job::Compare, 0, HistoryAction::Read, Msg::VerifyOk, true, false, std::nullopt},
        {"compare, page 1 unanswered", Job::Compare, 0x41, HistoryAction::Read, Msg::ReadError,
         false, false, std::nullopt},
        {"restore point alone", Job::RestorePointAlone, 0, HistoryAction::RestorePoint,
         Msg::VerifyOk, true, false, JobEnd{false, true}},
        {"restore point alone, page 5 unanswered", Job::RestorePointAlone, 0x45,
         HistoryAction::RestorePoint, Msg::ReadError, false, false, JobEnd{false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder = ListRecorder{};
        recorder.restore_point_on = false;
        unit.faults().silentCommands.clear();
        if (c.silent) unit.faults().silentCommands = {c.silent};
        ends.clear();
        const ParameterImage editor = image;
        std::optional<std::optional<Msg>> compared;
        switch (c.job) {
            case Job::Read:
                workflow.Read();
                break;
            case Job::Verify:
                workflow.Verify();
                break;
            case Job::Program:
                workflow.Program();
                break;
            case Job::Compare:
                workflow.ReadForComparing(
                    [&compared](std::unique_ptr<ParameterImage>, std::optional<Msg> outcome) {
                        compared = outcome;
                    });
                break;
            case Job::RestorePointAlone:
                workflow.RestorePoint();
                break;
        }
        RunJob();
        ASSERT_EQ(recorder.kept.size(), 1u);
        EXPECT_EQ(recorder.kept[0].action, c.action);
        EXPECT_EQ(recorder.kept[0].outcome, c.outcome);
        EXPECT_EQ(recorder.kept[0].set.has_value(), c.set_kept);
        EXPECT_EQ(recorder.recognised, c.recognised ? 1 : 0);
        ASSERT_EQ(ends.size(), 1u);
        EXPECT_EQ(ends[0].has_value(), c.end.has_value());
        if (ends[0] && c.end) {
            EXPECT_EQ(ends[0]->read, c.end->read);
            EXPECT_EQ(ends[0]->verified, c.end->verified);
        }
        if (c.job == Job::Compare) {
            EXPECT_EQ(compared, std::optional<std::optional<Msg>>(c.outcome));
            EXPECT_EQ(image, editor) << "a read for comparing leaves the editor's set alone";
        }
        image = editor;
        unit.faults().silentCommands.clear();
        session.ForgetUnitSet();
    }
}

}  // namespace
}  // namespace fenrola
