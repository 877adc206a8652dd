#pragma once
// A read, verify or program on a serial device, driven as the window drives it: the session's
// transfer machine on a 55 ms tick, each tick the link's frame first, then the session's step.

#include <cstdint>
#include <optional>
#include <string>

#include "cli/cli_io.h"
#include "link/port.h"
#include "link/port_map.h"
#include "link/serial_link.h"
#include "model/parameter_image.h"
#include "session/session.h"

namespace fenrola::cli {

// Why a device could not be opened, in English, to follow its name.
std::string OpenFailure(const OpenError& e);

// How a transfer ended, in English.
struct TransferReport {
    bool ok = false;    // the transfer ended in "Verify OK"
    std::string error;  // otherwise: the device, the session's message and the reason
    // After a program: whether the unit reported the end of storing the set.
    bool saved = false;
    // After a verify that failed on type settings: which, in words.
    std::string note{};
};

// One transfer over image (a read fills it) on one device, tick by tick, keeping what the ticks
// saw for the reason of a failure.
class TransferTicks {
  public:
    TransferTicks(PortOpener& opener, const std::string& device, ParameterImage& image, CliIo& io);

    // Opens the device and sends the first request; a report when the device cannot be opened.
    std::optional<TransferReport> Start(TransferMode mode);
    // One tick of the window's timer.
    void Tick();
    // The transfer runs, or a programmed unit is still storing the set: its monitor answers
    // count down to 0 (the window's saving gauge). A unit that stops answering ends the wait once
    // the session calls it not connected.
    bool Running() const;
    // How it ended; closes the device.
    TransferReport Finish();

  private:
    void Apply(const SessionEffects& fx);
    void ShowProgress();

    std::string device_;
    PortMap ports_;
    Session session_;
    SerialLink link_;
    CliIo& io_;
    const ParameterImage& image_;
    Msg phase_ = Msg::ReadStart;
    std::uint8_t last_command_ = 0xFF;
    bool program_ = false;
    bool saw_monitor_ = false;       // a monitor answer came after the transfer
    bool answered_any_ = false;      // a transfer's answer came at all
    bool answered_current_ = false;  // the current request was answered
    bool lost_ = false;
    bool shown_progress_ = false;
};

// Runs a transfer on the real serial device in a local event loop with a precise 55 ms timer.
// Needs a QCoreApplication.
TransferReport RunTransfer(const std::string& device, TransferMode mode, ParameterImage& image,
                           CliIo& io);

}  // namespace fenrola::cli
