#include "cli/transfer_run.h"

#include <QEventLoop>
#include <QTimer>

#include "link/port_map.h"
#include "link/qt_serial_port.h"
#include "link/serial_link.h"
#include "model/image_layout.h"
#include "model/type_settings_words.h"
#include "session/session.h"
#include "session/tick.h"

namespace fenrola::cli {

namespace {

constexpr int kEnglish = 1;

std::string English(Msg id) {
    return std::string(MessageText(id).en);
}

}  // namespace

std::string OpenFailure(const OpenError& e) {
    switch (e.kind) {
        case OpenError::Kind::NoSuchDevice:
            return English(Msg::LinkNoSuchDevice);
        case OpenError::Kind::PermissionDenied:
            return English(Msg::LinkPermissionDenied);
        case OpenError::Kind::Busy:
            if (const std::string holder = HolderText(e); !holder.empty())
                return English(Msg::LinkBusyByProcess) + holder;
            return English(Msg::LinkBusy);
        case OpenError::Kind::Other:
            break;
    }
    return English(Msg::LinkOpenFailed) + e.detail;
}

TransferTicks::TransferTicks(PortOpener& opener, const std::string& device, ParameterImage& image,
                             CliIo& io)
    : device_(device),
      session_(image),
      workflow_(session_, image, record_),
      link_(opener, ports_),
      io_(io),
      image_(image) {
    // The set comes whole from its file: there is no editor to take typed values from.
    workflow_.Settle = [] {};
    workflow_.Apply = [this](const SessionEffects& fx) { Apply(fx); };
    // The restore point's texts belong to a program that reads it in its own connection.
    workflow_.Say = [](const JobNote&) {};
    // The device is given directly: the environment's COM settings must not replace it.
    ports_.SetEnvironment([](const char*) -> const char* { return nullptr; });
    ports_.Load("COM1=" + device);
}

std::optional<TransferReport> TransferTicks::Start(TransferMode mode, bool restore_point) {
    if (!link_.Open(1)) {
        const OpenError e = link_.LastOpenError().value_or(OpenError{});
        return TransferReport{false, device_ + " " + OpenFailure(e), false, {}};
    }
    switch (mode) {
        case TransferMode::Read:
            action_ = restore_point ? HistoryAction::RestorePoint : HistoryAction::Read;
            if (restore_point) {
                workflow_.RestorePoint();
            } else {
                workflow_.Read();
            }
            break;
        case TransferMode::Verify:
            action_ = HistoryAction::Verify;
            workflow_.Verify();
            break;
        case TransferMode::Program:
            program_ = true;
            action_ = HistoryAction::Program;
            workflow_.Program();
            break;
        case TransferMode::None:
            return TransferReport{false, "no transfer", false, {}};
    }
    return std::nullopt;
}

void TransferTicks::Tick() {
    const std::uint8_t command = session_.Transfer().CurrentCommand();
    link_.AdvanceTick();
    const std::optional<Frame> frame = link_.Poll();
    if (link_.LostOnLastPoll()) lost_ = true;
    if (frame && FrameIsCorrect(*frame) && (*frame)[0] == (command ^ command::kAnswerBit))
        answered_any_ = true;
    const bool transferring = session_.Transfer().Running();
    const ReceiveEffects received = session_.Receive(frame);
    if (!transferring && Storing())
        storing_.Tick(received.monitor ? std::optional(session_.Live().savingCountdown)
                                       : std::nullopt);
    Apply(received.transfer);
    Apply(session_.Step(TickInputs{}).step);
    if (transferring && !session_.Transfer().Running()) workflow_.TransferEnded();
    ShowProgress();
}

bool TransferTicks::Storing() const {
    return program_ && !session_.Transfer().Running() &&
           session_.Transfer().Outcome() == Msg::VerifyOk;
}

bool TransferTicks::Running() const {
    if (session_.Transfer().Running()) return true;
    if (!Storing() || lost_) return false;
    return storing_.Waiting();
}

// What the window's ApplyEffects does with the link; the texts go into the report.
void TransferTicks::Apply(const SessionEffects& fx) {
    if (fx.phase) phase_ = *fx.phase;
    if (fx.send) link_.Send(*fx.send);
}

void TransferTicks::ShowProgress() {
    if (!io_.progress || !Running()) return;
    if (session_.Transfer().Running()) {
        const int page = session_.Transfer().CurrentCommand() & command::kPageMask;
        io_.err << "\r" << English(phase_) << " page " << page << " of " << kPageCount - 1 << "   ";
    } else {
        io_.err << "\r" << English(Msg::SavingText) << " " << session_.Live().savingCountdown
                << "        ";
    }
    io_.err << std::flush;
    shown_progress_ = true;
}

TransferReport TransferTicks::Finish() {
    link_.Close();
    if (shown_progress_) io_.err << "\n";
    TransferReport report = Ended();
    report.opened = true;
    report.outcome = session_.Transfer().Outcome();
    // A transfer cut short before it ended is kept as the workflow would have kept it.
    report.action = record_.Action().value_or(action_);
    report.keeps_set =
        record_.Action() ? record_.KeepsSet() : Workflow::KeepsSet(action_, report.outcome);
    return report;
}

TransferReport TransferTicks::Ended() const {
    const std::optional<Msg> outcome = session_.Transfer().Outcome();
    if (outcome == Msg::VerifyOk) {
        if (!program_ || storing_.Stored()) return {true, {}, storing_.Stored(), {}};
        return {true, {}, false, {}, storing_.Unconfirmed(lost_)};
    }
    if (!outcome) return {false, device_ + ": the transfer did not end", false, {}};
    std::string text = device_ + ": " + English(*outcome) + " (";
    const int page = session_.Transfer().CurrentCommand() & command::kPageMask;
    const bool differs = session_.Transfer().Cause() == FailureCause::Differs;
    if (*outcome == Msg::VersionRead || *outcome == Msg::VersionProgram) {
        text += "the unit speaks protocol version " + std::to_string(image_[kIdentityProtocol]) +
                ", this tool " + std::to_string(kProtocolVersion);
    } else if (lost_) {
        text += "the device went away";
    } else if (!answered_any_) {
        text +=
            "the unit does not answer: " + std::to_string(kMaxSends) + " sends without an answer";
    } else if (differs && *outcome == Msg::VerifyError) {
        text += "page " + std::to_string(page) + " of the unit differs from the set";
        TransferReport report{false, text + ")", false, {}};
        report.differs = true;
        if (const auto& m = session_.Transfer().Mismatch())
            report.note = VerifyMismatchText(kEnglish, image_, m->page, m->unit);
        return report;
    } else if (differs && *outcome == Msg::ProgramError) {
        text += "the unit did not take page " + std::to_string(page);
    } else {
        text += "the unit stopped answering at page " + std::to_string(page);
    }
    return {false, text + ")", false, {}};
}

TransferReport RunTransfer(const std::string& device, TransferMode mode, ParameterImage& image,
                           CliIo& io, bool restore_point) {
    QtSerialPortOpener serial;
    TransferTicks ticks(io.line ? *io.line->opener : serial, device, image, io);
    if (auto failed = ticks.Start(mode, restore_point)) return *failed;
    if (io.line) {
        // The caller's clock: each tick follows the last at once.
        while (ticks.Running()) {
            if (io.line->before_tick) io.line->before_tick();
            ticks.Tick();
        }
        return ticks.Finish();
    }
    QEventLoop loop;
    QTimer timer;
    // The coarse timer runs about 5 % fast; the unit is paced by these ticks.
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(kTickMs);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        ticks.Tick();
        if (!ticks.Running()) loop.quit();
    });
    timer.start();
    loop.exec();
    return ticks.Finish();
}

}  // namespace fenrola::cli
