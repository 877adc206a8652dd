#include "cli/transfer_run.h"

#include <QEventLoop>
#include <QTimer>

#include "link/port_map.h"
#include "link/qt_serial_port.h"
#include "link/serial_link.h"
#include "model/image_layout.h"
#include "session/session.h"

namespace fenrola::cli {

namespace {

constexpr int kTickMs = 55;

std::string English(Msg id) {
    return std::string(MessageText(id).en);
}

std::string OpenFailure(const OpenError& e) {
    switch (e.kind) {
        case OpenError::Kind::NoSuchDevice:
            return English(Msg::LinkNoSuchDevice);
        case OpenError::Kind::PermissionDenied:
            return English(Msg::LinkPermissionDenied);
        case OpenError::Kind::Busy:
            return English(Msg::LinkBusy);
        case OpenError::Kind::Other:
            break;
    }
    return English(Msg::LinkOpenFailed) + e.detail;
}

// One transfer's ticks, and what they saw for the reason of a failure.
class TransferTicks {
  public:
    TransferTicks(const std::string& device, ParameterImage& image, CliIo& io)
        : device_(device), session_(image), link_(opener_, ports_), io_(io), image_(image) {
        // The device is given directly: the environment's COM settings must not replace it.
        ports_.SetEnvironment([](const char*) -> const char* { return nullptr; });
        ports_.Load("COM1=" + device);
    }

    TransferReport Run(TransferMode mode) {
        if (!link_.Open(1)) {
            const OpenError e = link_.LastOpenError().value_or(OpenError{});
            return {false, device_ + " " + OpenFailure(e)};
        }
        switch (mode) {
            case TransferMode::Read:
                Apply(session_.StartRead());
                break;
            case TransferMode::Verify:
                Apply(session_.StartVerify());
                break;
            case TransferMode::Program:
                Apply(session_.StartProgram());
                break;
            case TransferMode::None:
                return {false, "no transfer"};
        }
        QEventLoop loop;
        QTimer timer;
        // The coarse timer runs about 5 % fast; the unit is paced by these ticks.
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(kTickMs);
        QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
            Tick();
            if (!session_.Transfer().Running()) loop.quit();
        });
        timer.start();
        loop.exec();
        timer.stop();
        link_.Close();
        if (shown_progress_) io_.err << "\n";
        return Report();
    }

  private:
    void Tick() {
        const std::uint8_t command = session_.Transfer().CurrentCommand();
        if (command != last_command_) {
            last_command_ = command;
            answered_current_ = false;
        }
        link_.AdvanceTick();
        const std::optional<Frame> frame = link_.Poll();
        if (link_.LostOnLastPoll()) lost_ = true;
        if (frame && FrameIsCorrect(*frame) && (*frame)[0] == (command ^ command::kAnswerBit)) {
            answered_any_ = true;
            answered_current_ = true;
        }
        Apply(session_.Receive(frame).transfer);
        Apply(session_.Step(TickInputs{}).step);
        ShowProgress();
    }

    // What the window's ApplyEffects does with the link; texts are shown by the report.
    void Apply(const SessionEffects& fx) {
        if (fx.phase) phase_ = *fx.phase;
        if (fx.send) link_.Send(*fx.send);
    }

    void ShowProgress() {
        if (!io_.progress || !session_.Transfer().Running()) return;
        const int page = session_.Transfer().CurrentCommand() & command::kPageMask;
        io_.err << "\r" << English(phase_) << " page " << page << " of " << kPageCount - 1 << "   "
                << std::flush;
        shown_progress_ = true;
    }

    TransferReport Report() const {
        const std::optional<Msg> outcome = session_.Transfer().Outcome();
        if (outcome == Msg::VerifyOk) return {true, {}};
        if (!outcome) return {false, device_ + ": the transfer did not end"};
        std::string text = device_ + ": " + English(*outcome) + " (";
        const int page = session_.Transfer().CurrentCommand() & command::kPageMask;
        if (*outcome == Msg::VersionRead || *outcome == Msg::VersionProgram) {
            text += "the unit speaks protocol version " +
                    std::to_string(image_[kIdentityProtocol]) + ", this tool " +
                    std::to_string(kProtocolVersion);
        } else if (lost_) {
            text += "the device went away";
        } else if (!answered_any_) {
            text += "the unit does not answer: " + std::to_string(kMaxSends) +
                    " sends without an answer";
        } else if (answered_current_ && *outcome == Msg::VerifyError) {
            text += "page " + std::to_string(page) + " of the unit differs from the set";
        } else if (answered_current_ && *outcome == Msg::ProgramError) {
            text += "the unit did not take page " + std::to_string(page);
        } else {
            text += "the unit stopped answering at page " + std::to_string(page);
        }
        return {false, text + ")"};
    }

    std::string device_;
    QtSerialPortOpener opener_;
    PortMap ports_;
    Session session_;
    SerialLink link_;
    CliIo& io_;
    const ParameterImage& image_;
    Msg phase_ = Msg::ReadStart;
    std::uint8_t last_command_ = 0xFF;
    bool answered_any_ = false;
    bool answered_current_ = false;
    bool lost_ = false;
    bool shown_progress_ = false;
};

}  // namespace

TransferReport RunTransfer(const std::string& device, TransferMode mode, ParameterImage& image,
                           CliIo& io) {
    TransferTicks ticks(device, image, io);
    return ticks.Run(mode);
}

}  // namespace fenrola::cli
