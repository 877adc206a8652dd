#pragma once
// A read, verify or program on a serial device, driven as the window drives it: the workflow's
// job on the session's transfer machine, on a 55 ms tick, each tick the link's frame first, then
// the session's step.

#include <cstdint>
#include <optional>
#include <string>

#include "cli/cli_io.h"
#include "link/port.h"
#include "link/port_map.h"
#include "link/serial_link.h"
#include "model/parameter_image.h"
#include "session/session.h"
#include "workflow/storing_wait.h"
#include "workflow/workflow.h"

namespace fenrola::cli {

// Why a device could not be opened, in English, to follow its name.
std::string OpenFailure(const OpenError& e);

// How a transfer ended, in English.
struct TransferReport {
    bool ok = false;    // the transfer ended in "Verify OK"
    std::string error;  // otherwise: the device, the session's message and the reason
    // After a program: whether the unit reported the end of storing the set, and if not, why
    // that could not be confirmed.
    bool saved = false;
    // After a verify that failed on type settings: which, in words.
    std::string note{};
    std::string unconfirmed{};
    // The device was opened and the transfer ran; how the session ended it (nothing when it did
    // not end). The history keeps these.
    bool opened = false;
    std::optional<Msg> outcome{};
    // A failed verify had the unit's answers for a page and they differed from the set; otherwise
    // (silence, the device gone, not opened) nothing was compared.
    bool differs = false;
    // The event the workflow keeps of it: its action and whether it keeps the set.
    HistoryAction action = HistoryAction::Read;
    bool keeps_set = false;
};

// What the workflow tells the history of one transfer, kept for the command: the command records
// its event once the report is whole (a program's after the storing wait).
class TransferRecord : public JobRecorder {
  public:
    void UnitAnswered(const ParameterImage&) override {}
    void RecordTransfer(HistoryAction action, const ParameterImage* set,
                        std::optional<Msg>) override {
        action_ = action;
        keeps_set_ = set != nullptr;
    }
    void Recognise(const ParameterImage&) override {}
    bool Keeps() const override { return true; }
    // A command opens a connection of its own per transfer: its restore point is read on one
    // before the program's (see RunProgram), never inside the program's.
    bool RestorePointOn() const override { return false; }
    const std::optional<HistoryAction>& Action() const { return action_; }
    bool KeepsSet() const { return keeps_set_; }

  private:
    std::optional<HistoryAction> action_;
    bool keeps_set_ = false;
};

// One transfer over image (a read fills it) on one device, tick by tick, keeping what the ticks
// saw for the reason of a failure.
class TransferTicks {
  public:
    TransferTicks(PortOpener& opener, const std::string& device, ParameterImage& image, CliIo& io);

    // Opens the device and sends the first request; a report when the device cannot be opened.
    // restore_point: the read is the restore point before a program.
    std::optional<TransferReport> Start(TransferMode mode, bool restore_point = false);
    // One tick of the window's timer.
    void Tick();
    // The transfer runs, or a programmed unit is still storing the set: its monitor answers
    // count down to 0 (the window's saving gauge). Lost answers are waited for; the wait ends
    // unconfirmed when the device goes away, after 5 s without the countdown moving, or 30 s.
    bool Running() const;
    // How it ended; closes the device.
    TransferReport Finish();

  private:
    TransferReport Ended() const;
    void Apply(const SessionEffects& fx);
    void ShowProgress();
    bool Storing() const;

    std::string device_;
    PortMap ports_;
    Session session_;
    TransferRecord record_;
    Workflow workflow_;
    HistoryAction action_ = HistoryAction::Read;
    SerialLink link_;
    CliIo& io_;
    const ParameterImage& image_;
    Msg phase_ = Msg::ReadStart;
    bool program_ = false;
    bool answered_any_ = false;  // a transfer's answer came at all
    bool lost_ = false;
    bool shown_progress_ = false;
    StoringWait storing_;  // while the programmed unit stores the set
};

// Runs a transfer on the real serial device in a local event loop with a precise 55 ms timer,
// or on io.line's device and clock. Needs a QCoreApplication.
// restore_point: the read is the restore point before a program.
TransferReport RunTransfer(const std::string& device, TransferMode mode, ParameterImage& image,
                           CliIo& io, bool restore_point = false);

}  // namespace fenrola::cli
