#pragma once
// The link to the unit: opens the port behind a COM number, takes at most one frame per tick,
// and sends frames. The port's own quirks stay behind the Port interface.
//
// Adapters deliver an answer in pieces, and a late answer sometimes together with the next one,
// so the bytes received are kept from tick to tick and a frame is looked for in them: 102 bytes
// that start with an answer's command byte and pass the check. What stands before it is dropped,
// what follows waits for the next tick; what waits when a request goes out is stale and dropped.
//
// A device that went away (an adapter pulled out) is waited for: Reopen, called once a tick,
// tries the same device again about once a second until it opens or the port is closed or
// changed on purpose.

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "link/frame.h"
#include "link/port.h"
#include "link/port_map.h"

namespace fenrola {

class SerialLink {
  public:
    static constexpr std::size_t kReceiveBufferSize = 1024;
    static constexpr std::size_t kCapRead = 1000;
    // Ticks between two tries to open a device that went away: about a second of 55 ms ticks.
    static constexpr int kReopenTicks = 18;

    SerialLink(PortOpener& opener, const PortMap& ports) : opener_(opener), ports_(ports) {}

    // Opens the device behind COM n (1..10). Any other n attempts nothing and leaves the link
    // as it was. Returns false with a reason when the device cannot be opened; the reason is
    // also kept until the next successful open.
    bool Open(int com_port, std::string* error = nullptr);
    // Opens a device by its path, as Open does for a COM number's device.
    bool OpenDevice(const std::string& device, std::string* error = nullptr);
    // Closes the port and stops waiting for a device that went away.
    void Close();
    bool IsOpen() const { return port_ != nullptr; }
    const std::optional<OpenError>& LastOpenError() const { return last_open_error_; }

    // The window's tick count, so that the frame trace says when each frame went.
    void AdvanceTick() { ++tick_; }
    std::uint64_t Tick() const { return tick_; }

    // Once per tick: nothing is read until a whole frame can be at hand; then reads what waits
    // (at most 1000 bytes when more than 1024 wait) and returns the first correct answer frame
    // among the bytes kept. A port whose device has vanished is closed here.
    std::optional<Frame> Poll();

    // Drops whatever waits to be read, then writes the frame and waits until the line has sent
    // it; does nothing while closed.
    void Send(const Frame& frame);

    // Closes a port whose device has vanished, without reading: for ticks that take no frames.
    // True when it did.
    bool CloseIfLost();

    // Once a tick while a device that went away is waited for: every kReopenTicks calls, tries
    // to open it again. True on the call that opened it. A failed try is not an open error: the
    // reason is logged, LastOpenError stays as it was.
    bool Reopen();
    // The device that went away and is waited for; empty when none is.
    const std::string& Awaited() const { return awaited_; }
    // The device behind the open port, or the one last tried.
    const std::string& Device() const { return device_; }

    // How many bytes the last Poll read from the port (for tests and diagnostics).
    std::size_t LastReadCount() const { return last_read_; }
    // Bytes received and kept for the next Poll.
    std::size_t Kept() const { return kept_.size(); }
    // True when the last Poll closed the port because its device went away.
    bool LostOnLastPoll() const { return lost_on_last_poll_; }

  private:
    bool OpenAs(const std::string& device, const QString& name, std::string* error);
    std::optional<Frame> TakeFrame();

    PortOpener& opener_;
    const PortMap& ports_;
    std::unique_ptr<Port> port_;
    std::string device_;   // behind port_, for the log
    std::string awaited_;  // went away; tried again by Reopen
    int reopen_in_ = 0;    // calls of Reopen until the next try
    std::optional<OpenError> last_open_error_;
    std::uint64_t tick_ = 0;
    std::vector<std::uint8_t> kept_;  // received, not yet taken as a frame or dropped
    std::size_t last_read_ = 0;
    bool lost_on_last_poll_ = false;
};

}  // namespace fenrola
