#include "session/session.h"

#include <algorithm>

#include "model/image_layout.h"
#include "session/log.h"

namespace fenrola {

namespace {

const char* English(Msg id) {
    return MessageText(id).en.data();
}

// A line for every phase and outcome, in English whatever the window's language: failures as
// warnings, the rest at debug.
void Log(const SessionEffects& fx) {
    if (fx.phase) qCDebug(lcSession, "%s", English(*fx.phase));
    if (fx.result) {
        if (fx.result_red) {
            qCWarning(lcSession, "%s", English(*fx.result));
        } else {
            qCDebug(lcSession, "%s", English(*fx.result));
        }
    }
    if (fx.version_box) qCWarning(lcSession, "%s", English(*fx.version_box));
}

}  // namespace

SessionEffects Session::Track(SessionEffects fx) {
    if (fx.send) pace_ = 0;
    if (fx.PostsMessage()) message_lifetime_ = kMessageLifetime;
    Log(fx);
    return fx;
}

ReceiveEffects Session::Receive(const std::optional<Frame>& frame) {
    ReceiveEffects out;
    if (!frame) return out;
    if ((*frame)[0] == command::kMonitorAnswer && !shown_) {
        const std::optional<LiveValues> live = DecodeMonitorLive(*frame);
        if (!live) return out;
        tuning_.FrameArrived();
        no_frame_ticks_ = 0;
        live_ = *live;
        if (live_.savingCountdown == 0) storing_ = false;
        return out;
    }
    if ((*frame)[0] == command::kMonitorAnswer) {
        MonitorContext ctx{image_,
                           ext_monitor_,
                           image_[kN2oEnable] != 0,
                           image_[kPrivEnable] != 0,
                           version_mismatch_text_,
                           UnitSet()};
        MonitorDisplay shown = DecodeMonitorFrame(*frame, ctx, live_);
        if (!shown.accepted) return out;
        tuning_.FrameArrived();
        no_frame_ticks_ = 0;
        live_ = shown.live;
        if (live_.savingCountdown == 0) storing_ = false;
        out.monitor = std::move(shown);
        return out;
    }
    if (!FrameIsCorrect(*frame)) return out;
    no_frame_ticks_ = 0;
    if (transfer_.Running()) {
        out.transfer = Track(transfer_.Response(Target(), *frame));
        LearnUnitSet(out.transfer, false, transfer_.CurrentCommand());
        // The unit stores what was written and reports the end in its monitor answers.
        if (out.transfer.result == Msg::VerifyOk && transfer_.ProgramDone()) storing_ = true;
        if (!transfer_.Running()) buffer_ = nullptr;
        return out;
    }
    const bool write_awaiting = writer_.WriteAwaiting();
    const std::uint8_t command = writer_.CurrentCommand();
    out.transfer = Track(writer_.Response(image_, *frame));
    LearnUnitSet(out.transfer, write_awaiting, command);
    return out;
}

// A verify that passed (alone, after a read or after a program) has seen the unit hold the set
// it compared; a page write the unit echoed is in it too. A program that failed, or met another
// version, may have left any mix of pages.
void Session::LearnUnitSet(const SessionEffects& fx, bool write_awaiting, std::uint8_t command) {
    if (fx.result == Msg::VerifyOk) {
        unit_set_ = Target();
    } else if (fx.result == Msg::ProgramError || fx.version_box == Msg::VersionProgram) {
        unit_set_.reset();
    } else if (write_awaiting && unit_set_ &&
               (fx.result == Msg::ProgramOk || writer_.CurrentCommand() != command)) {
        const int page = command & command::kPageMask;
        const auto written = image_.page(page);
        std::copy(written.begin(), written.end(), unit_set_->page(page).begin());
    }
}

SessionEffects Session::IdleStep(StepEffects& out) {
    SessionEffects fx;
    if (++pace_ >= kMonitorEveryTicks) {
        pace_ = 0;
        fx.send = MonitorRequest();
    }
    if (live_.savingCountdown > 0) {
        // The display continues a message that is already showing; the gauge clamps below 0.
        message_lifetime_ = kMessageLifetime;
        out.saving_progress =
            (kSavingStart - live_.savingCountdown) * kProgramGaugeMax / kSavingStart;
    } else if (transfer_.ProgramDone()) {
        out.program_done = true;
    }
    tuning_.Reset();
    return fx;
}

StepEffects Session::Step(const TickInputs& inputs) {
    StepEffects out;
    if (transfer_.Running()) {
        out.step = Track(transfer_.Timeout(Target()));
        LearnUnitSet(out.step, false, transfer_.CurrentCommand());
        if (!transfer_.Running()) buffer_ = nullptr;
        pace_ = transfer_.TickCounter();
    } else if (inputs.tuning_on && Connected() && live_.mapInactive == 0 && live_.rpm != 0) {
        // Tuning paces its own monitor requests and writes. Without a connection the values are
        // the last ones received: tuning waits, and the idle path keeps asking for fresh ones.
        out.step = Track(tuning_.Step(image_, live_, point_, inputs.page_in_front, pace_, writer_));
        out.corrections = tuning_.LastCorrections();
        LearnUnitSet(out.step, false, writer_.CurrentCommand());
        if (out.step.show_image && out.step.send)
            qCDebug(lcSession, "tuning wrote page %d", (*out.step.send)[0] & command::kPageMask);
    } else {
        out.step = IdleStep(out);
    }
    if (message_lifetime_ > 0 && --message_lifetime_ == 0) {
        out.hide_message = true;
        transfer_.ClearProgramDone();
    }
    // "No Connection" from the 19th tick without a correct frame.
    out.connected = no_frame_ticks_ < kNoFrameLimit;
    if (out.connected) ++no_frame_ticks_;
    // Whatever answers once the connection is back may be another unit.
    if (!out.connected) unit_set_.reset();
    point_ = ComputeOperatingPoint(live_, image_);
    // Stale values mark nothing: the maps must not show a point the engine may have left.
    if (shown_)
        out.marking = out.connected ? MarkOperatingPoint(point_, live_, tuning_.InWindow(),
                                                         tuning_.LambdaInTolerance())
                                    : NoMarking();
    return out;
}

SessionEffects Session::StartReadInto(ParameterImage& buffer) {
    writer_.Drop();  // a transfer takes the link over
    buffer_ = &buffer;
    storing_ = false;
    return Track(transfer_.StartRead(buffer));
}

SessionEffects Session::StartRead() {
    writer_.Drop();
    buffer_ = nullptr;
    storing_ = false;
    return Track(transfer_.StartRead(image_));
}
SessionEffects Session::StartVerify() {
    writer_.Drop();
    buffer_ = nullptr;
    storing_ = false;
    return Track(transfer_.StartVerify(image_));
}
SessionEffects Session::StartProgram() {
    writer_.Drop();
    buffer_ = nullptr;
    storing_ = false;
    return Track(transfer_.StartProgram(image_));
}

SessionEffects Session::ProgramOnChange(bool enabled) {
    if (!program_on_change_.Changed(enabled, image_)) return {};
    return StartProgramOnChange();
}

SessionEffects Session::StartProgramOnChange() {
    writer_.Drop();
    buffer_ = nullptr;
    storing_ = false;
    return Track(transfer_.StartProgramOnChange(pace_));
}

SessionEffects Session::PortLost() {
    live_.savingCountdown = 0;
    SessionEffects fx;
    if (!storing_) return fx;
    storing_ = false;
    transfer_.ClearProgramDone();
    fx.result = Msg::StoringNotConfirmed;
    fx.result_red = true;
    fx.result_show = true;
    return Track(fx);
}

}  // namespace fenrola
