#include "workflow/workflow.h"

#include <utility>

namespace fenrola {

Workflow::Workflow(Session& session, ParameterImage& image, JobRecorder& recorder)
    : session_(session), image_(image), recorder_(recorder) {}

bool Workflow::NeedsRestorePoint() const {
    return NeedsRestorePoint(recorder_.RestorePointOn(), session_.UnitSet());
}

bool Workflow::NeedsRestorePoint(bool setting_on, const ParameterImage* unit_set_known) {
    return setting_on && unit_set_known == nullptr;
}

bool Workflow::KeepsSet(HistoryAction action, std::optional<Msg> outcome) {
    const bool read = action == HistoryAction::Read || action == HistoryAction::RestorePoint;
    return !read || outcome == Msg::VerifyOk;
}

void Workflow::Start(HistoryAction action, const SessionEffects& fx) {
    action_ = action;
    Apply(fx);
}

// The unit's set replaces the editor's; what was typed is not taken over.
void Workflow::Read() {
    Drop();
    reading_ = true;
    Start(HistoryAction::Read, session_.StartRead());
}

// Verify and program take the editor's values over, validated, as a step of their own: once,
// before anything goes out, also when a restore point is read first.
void Workflow::Verify() {
    Drop();
    Settle();
    Start(HistoryAction::Verify, session_.StartVerify());
}

void Workflow::Program() {
    Drop();
    Settle();
    if (NeedsRestorePoint()) {
        ReadRestorePoint(false);
        return;
    }
    Start(HistoryAction::Program, session_.StartProgram());
}

void Workflow::RestorePoint() {
    Drop();
    Start(HistoryAction::RestorePoint, session_.StartRead());
}

void Workflow::ProgramOnChange(bool enabled) {
    // The Program that follows the restore point's read takes this change along.
    if (ReadingRestorePoint()) return;
    const SessionEffects fx = session_.ProgramOnChange(enabled);
    // Programming after a change replaced a read for comparing that was still running.
    if (!session_.ReadingIntoBuffer()) Drop();
    if (fx.phase) {
        action_ = HistoryAction::Program;
        // Nothing has gone out yet: the restore point's read takes the transfer's place, and a
        // Program started at once follows it.
        if (NeedsRestorePoint()) {
            ReadRestorePoint(true);
            return;
        }
    }
    Apply(fx);
}

// The unit's set is read into the buffer, the editor and its result line untouched; Program
// follows once it is kept, as it would have started without the read.
void Workflow::ReadRestorePoint(bool after_change) {
    Say(JobNote{Msg::RestorePointReading});
    restore_read_ = ReadUnit(
        [this, after_change](std::unique_ptr<ParameterImage> unit, std::optional<Msg> outcome) {
            RestorePointRead(std::move(unit), outcome, after_change);
        });
}

// Without the unit's set there is nothing to go back to: Program does not start.
void Workflow::RestorePointRead(std::unique_ptr<ParameterImage> unit, std::optional<Msg> outcome,
                                bool after_change) {
    if (!unit) {
        // Kept as a failed restore point without a set: the history shows why Program did not run.
        recorder_.RecordTransfer(HistoryAction::RestorePoint, nullptr, outcome);
        // A unit of another version has had its box already.
        Say(JobNote{Msg::RestorePointFailed, outcome, true, outcome != Msg::VersionRead});
        return;
    }
    recorder_.UnitAnswered(*unit);
    recorder_.RecordTransfer(HistoryAction::RestorePoint, unit.get(), outcome);
    Say(JobNote{recorder_.Keeps() ? Msg::RestorePointKept : Msg::RestorePointNotKept});
    StartProgramNow(after_change);
}

// Program took the editor's set at its start. Programming after a change takes it here, with
// what was changed while the restore point was read, and keeps its own start: the first request
// goes out from the time-out rule, so page 0 gets four sends, not five.
void Workflow::StartProgramNow(bool after_change) {
    if (after_change) Settle();
    Start(HistoryAction::Program,
          after_change ? session_.StartProgramOnChange() : session_.StartProgram());
}

int Workflow::ReadUnit(ReadEnd ended) {
    buffer_ = std::make_unique<ParameterImage>();
    reading_unit_ = true;
    ended_ = std::move(ended);
    ++read_number_;
    const int number = read_number_;
    Apply(session_.StartReadInto(*buffer_));
    return number;
}

int Workflow::ReadForComparing(ReadEnd ended) {
    return ReadUnit([this, ended = std::move(ended)](std::unique_ptr<ParameterImage> unit,
                                                     std::optional<Msg> outcome) {
        if (unit) recorder_.UnitAnswered(*unit);
        recorder_.RecordTransfer(HistoryAction::Read, unit.get(), outcome);
        ended(std::move(unit), outcome);
    });
}

void Workflow::Drop() {
    reading_unit_ = false;
    ended_ = nullptr;
}

const ParameterImage& Workflow::VerifiedSet() const {
    return reading_unit_ && buffer_ ? *buffer_ : image_;
}

void Workflow::Mask(SessionEffects& fx) const {
    if (!reading_unit_) return;
    fx.identity_changed = false;
    fx.show_image = false;
    fx.clear_file_name = false;
    fx.phase.reset();
    fx.progress_step = 0;
    fx.progress_full = false;
    fx.progress_cycle = false;
    fx.show_gauge = false;
    fx.result.reset();
}

void Workflow::ReadEnded() {
    reading_unit_ = false;
    std::unique_ptr<ParameterImage> unit = std::move(buffer_);
    const std::optional<Msg> outcome = session_.Transfer().Outcome();
    if (outcome != Msg::VerifyOk) unit.reset();
    // Whoever started it may start the next transfer from here.
    if (ReadEnd ended = std::move(ended_)) ended(std::move(unit), outcome);
}

// A Read is one step however it ended, since a failed one may have replaced part of the set; a
// verification that found the unit equal makes the set the unit's.
std::optional<JobEnd> Workflow::TransferEnded() {
    if (reading_unit_) {
        ReadEnded();  // the editor's set was not part of it
        return std::nullopt;
    }
    RecordTransferEnd();
    JobEnd end;
    end.read = std::exchange(reading_, false);
    end.verified = session_.Transfer().Outcome() == Msg::VerifyOk;
    return end;
}

// The history keeps what the transfer read or sent: a read that did not come whole kept no set.
// The unit is looked up before the read's own event is kept, so that the answer is its past.
void Workflow::RecordTransferEnd() {
    const std::optional<Msg> outcome = session_.Transfer().Outcome();
    if (action_ == HistoryAction::Read && outcome == Msg::VerifyOk) recorder_.Recognise(image_);
    recorder_.RecordTransfer(action_, KeepsSet(action_, outcome) ? &image_ : nullptr, outcome);
}

}  // namespace fenrola
