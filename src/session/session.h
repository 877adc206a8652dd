#pragma once
// The tick's logic without a window: routes each received frame to the monitor decoder or the
// transfer machine, runs the transfer's time-out, the automatic tuning or the idle monitor
// pacing, ages the status message, watches the connection and marks the operating point. The
// window, the command line and a replay drive it alike and apply what it returns.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/live_values.h"
#include "model/operating_point.h"
#include "model/parameter_image.h"
#include "monitor/marking.h"
#include "monitor/monitor_display.h"
#include "session/effects.h"
#include "session/page_writer.h"
#include "session/transfer_machine.h"
#include "session/tuning.h"

namespace fenrola {

// What the session reads from its surroundings each tick.
struct TickInputs {
    bool tuning_on = false;                // the technician has switched automatic tuning on
    std::optional<FuelMap> page_in_front;  // the map whose editor page is in front, if any
};

// What the receiving half of a tick asks of whoever shows it.
struct ReceiveEffects {
    std::optional<MonitorDisplay> monitor{};  // an accepted monitor frame to show
    SessionEffects transfer{};                // a transfer's answer or a write's echo
};

// What the rest of a tick asks of whoever shows it, applied in the order of the fields.
struct StepEffects {
    SessionEffects step{};  // the transfer's time-out, the tuning step or the monitor request
    std::optional<int> saving_progress{};  // the unit is storing: saving text, gauge at this
    bool program_done = false;             // the program-complete text with a full gauge
    bool hide_message = false;             // the message's lifetime ran out
    // false: "No Connection" shows and the live values are stale, shown greyed.
    bool connected = false;
    Marking marking{};                            // nothing marked while not connected
    std::vector<TuningCorrection> corrections{};  // cells the tuning moved, for the journal
};

class Session {
  public:
    static constexpr std::uint8_t kMessageLifetime = 200;  // ticks, 11 s
    static constexpr std::uint8_t kNoFrameLimit = 18;
    static constexpr std::uint8_t kMonitorEveryTicks = 6;
    static constexpr int kProgramGaugeMax = 5;
    static constexpr int kSavingStart = 503;

    explicit Session(ParameterImage& image) : image_(image) {}

    // The first half of a tick: a frame the link took this tick (if any).
    ReceiveEffects Receive(const std::optional<Frame>& frame);
    // The second half of a tick.
    StepEffects Step(const TickInputs& inputs);

    // Commands; the caller gathers, validates and shows the editor before verify and program.
    SessionEffects StartRead();
    // A read (with its verification) into another set than the editor's, which stays as it is:
    // comparing with the unit. The buffer must live until the transfer ends.
    SessionEffects StartReadInto(ParameterImage& buffer);
    bool ReadingIntoBuffer() const { return buffer_ != nullptr; }
    SessionEffects StartVerify();
    SessionEffects StartProgram();
    // Programming after a change when enabled and pages 1..5 changed.
    SessionEffects ProgramOnChange(bool enabled);
    // A program started as programming after a change starts, without looking for a change: the
    // first request goes out from the time-out rule. For a change whose program waited for a
    // restore point to be read.
    SessionEffects StartProgramOnChange();
    // The port's device went away. The saving countdown last reported is no longer current;
    // while a programmed unit's storing was not yet reported done, it cannot be confirmed: said
    // in red, in place of the saving display and the program-complete text.
    SessionEffects PortLost();
    // A program ended in "Verify OK" and the unit has not yet reported storing the set done.
    bool Storing() const { return storing_; }
    // Whoever posts a message outside the session (printing) renews its lifetime.
    void RenewMessage() { message_lifetime_ = kMessageLifetime; }

    // false for a replay that shows nothing: a monitor frame gives its live values alone (no
    // texts, no monitor display in ReceiveEffects) and the step's marking is left empty. The
    // session's state runs exactly as when shown.
    void SetShown(bool shown) { shown_ = shown; }

    // What the monitor decoder needs besides the image.
    void SetExtMonitor(bool on) { ext_monitor_ = on; }
    bool ExtMonitor() const { return ext_monitor_; }
    void SetVersionMismatchText(std::string text) { version_mismatch_text_ = std::move(text); }

    // The unit's set as a read, a verify or a program found it in this connection: the live
    // advance is computed from it. Nothing before, and again once the connection is lost, a
    // program fails or the caller says the port closed.
    const ParameterImage* UnitSet() const { return unit_set_ ? &*unit_set_ : nullptr; }
    void ForgetUnitSet() { unit_set_.reset(); }

    const TransferMachine& Transfer() const { return transfer_; }
    // The tuning's page writes, outside any transfer.
    const PageWriter& Writer() const { return writer_; }
    const AutoTuning& Tuning() const { return tuning_; }
    const LiveValues& Live() const { return live_; }
    const OperatingPoint& Point() const { return point_; }
    std::uint8_t MessageLifetime() const { return message_lifetime_; }
    std::uint8_t NoFrameTicks() const { return no_frame_ticks_; }
    std::uint8_t PaceTicks() const { return pace_; }
    bool Connected() const { return no_frame_ticks_ < kNoFrameLimit; }

    // For tests and tools that set the scene directly.
    LiveValues& MutableLive() { return live_; }

  private:
    SessionEffects Track(SessionEffects fx);
    SessionEffects IdleStep(StepEffects& out);
    void LearnUnitSet(const SessionEffects& fx, bool write_awaiting, std::uint8_t command);
    ParameterImage& Target() { return buffer_ ? *buffer_ : image_; }

    ParameterImage& image_;
    ParameterImage* buffer_ = nullptr;  // a read for comparing goes here instead
    std::optional<ParameterImage> unit_set_{};
    TransferMachine transfer_;
    PageWriter writer_;
    ProgramOnChangeWatch program_on_change_;
    AutoTuning tuning_;
    LiveValues live_;
    OperatingPoint point_;
    bool ext_monitor_ = false;
    bool shown_ = true;
    std::string version_mismatch_text_;
    // Ticks since a frame last went out: paces the monitor requests and the tuning, and starts
    // programming after a change where it stands.
    std::uint8_t pace_ = 0;
    std::uint8_t message_lifetime_ = 0;
    bool storing_ = false;
    std::uint8_t no_frame_ticks_ = 0;
};

}  // namespace fenrola
