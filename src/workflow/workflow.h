#pragma once
// The jobs a technician starts on the unit: Read, Verify, Program with its restore point,
// programming after a change and the read for comparing, run on the session; the events the
// history keeps of them and their result texts. The window and the command line drive it alike,
// on their tick, and apply what it asks.

#include <functional>
#include <memory>
#include <optional>

#include "history/history_event.h"
#include "lang/messages.h"
#include "model/parameter_image.h"
#include "session/effects.h"
#include "session/session.h"
#include "workflow/job_recorder.h"

namespace fenrola {

// A job's result text for the status line: `text`, with how a transfer ended (`reason`) in its
// place when the text has one; `box`: a message box says it too, once the tick has returned.
struct JobNote {
    Msg text = Msg::RestorePointReading;
    std::optional<Msg> reason{};
    bool reason_given = false;  // `text` has a place for the reason (unknown: "?")
    bool box = false;
};

// What the face does with its own parts once a transfer of the editor's set stopped.
struct JobEnd {
    bool read = false;      // a Read ended: a step of the undo history, however it ended
    bool verified = false;  // it ended in Verify OK: the editor's set is the unit's
};

class Workflow {
  public:
    // `image`: the editor's set, which the session reads into and sends.
    Workflow(Session& session, ParameterImage& image, JobRecorder& recorder);

    // Set by the face: the editor's typed values taken over, validated (asked once per job that
    // sends or compares the editor's set); a step's effects applied; a job's result text said.
    std::function<void()> Settle;
    std::function<void(const SessionEffects&)> Apply;
    std::function<void(const JobNote&)> Say;

    // The one rule of the restore point: before Program, when the recorder's setting is on and the
    // unit's set is not known in this connection (no read, verify or program found it since the
    // port opened or the connection was last lost). A connection of its own per command (the
    // command line) thus reads one before each program.
    bool NeedsRestorePoint() const;
    // The rule itself, for a face that asks before the connection is open.
    static bool NeedsRestorePoint(bool setting_on, const ParameterImage* unit_set_known);

    // Which sets an event keeps: a read (also a restore point's) only when it came whole; a
    // verify or program the set it sent, however it ended.
    static bool KeepsSet(HistoryAction action, std::optional<Msg> outcome);

    // The jobs started by hand; each replaces a read for comparing that runs.
    void Read();
    void Verify();
    void Program();
    // The unit's set read as a restore point alone, into the editor's set: for a face that
    // programs on a connection of its own afterwards (the command line).
    void RestorePoint();
    // The editor's set changed; `enabled`: programming after a change is switched on.
    void ProgramOnChange(bool enabled);

    // Reads the unit into a buffer of its own, the editor's set untouched; `ended` gets the set
    // when it came whole and verified (else null) and how the read ended. Returns the read's
    // number, which ReadNumber() gives while it runs.
    using ReadEnd = std::function<void(std::unique_ptr<ParameterImage> unit, std::optional<Msg>)>;
    int ReadUnit(ReadEnd ended);
    // The same read for comparing: a read of the unit, kept as such in the history.
    int ReadForComparing(ReadEnd ended);
    bool ReadingUnit() const { return reading_unit_; }
    int ReadNumber() const { return reading_unit_ ? read_number_ : 0; }
    // A transfer started by hand replaces the read; its end is not told.
    void Drop();
    // The set a verify error is explained against: the buffer while the read runs.
    const ParameterImage& VerifiedSet() const;
    // What a read into the buffer leaves alone: the editor, its identity and file name, and the
    // result line and gauge, which say how the editor's set stands with the unit.
    void Mask(SessionEffects& fx) const;

    // The tick saw the transfer stop. Nothing for a read into the buffer (its `ended` is told);
    // otherwise the job's event is kept and the face is told what else to do.
    std::optional<JobEnd> TransferEnded();

    // The action of the last transfer started on the editor's set.
    HistoryAction Action() const { return action_; }
    // The restore point's read runs.
    bool ReadingRestorePoint() const { return restore_read_ != 0 && ReadNumber() == restore_read_; }

  private:
    void Start(HistoryAction action, const SessionEffects& fx);
    void ReadRestorePoint(bool after_change);
    void RestorePointRead(std::unique_ptr<ParameterImage> unit, std::optional<Msg> outcome,
                          bool after_change);
    void StartProgramNow(bool after_change);
    void ReadEnded();
    void RecordTransferEnd();

    Session& session_;
    ParameterImage& image_;
    JobRecorder& recorder_;
    HistoryAction action_ = HistoryAction::Read;
    bool reading_ = false;  // a Read of the editor's set runs
    std::unique_ptr<ParameterImage> buffer_;
    bool reading_unit_ = false;
    int read_number_ = 0;
    int restore_read_ = 0;  // the read number of the restore point's read
    ReadEnd ended_;
};

}  // namespace fenrola
