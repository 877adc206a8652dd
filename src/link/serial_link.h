#pragma once
// The link to the unit: opens the port behind a COM number, takes at most one frame per tick,
// and sends frames. The port's own quirks stay behind the Port interface.
//
// Adapters deliver an answer in pieces, and a late answer sometimes together with the next one,
// so the bytes received are kept from tick to tick and a frame is looked for in them: 102 bytes
// that start with an answer's command byte and pass the check. What stands before it is dropped,
// what follows waits for the next tick; what waits when a request goes out is stale and dropped.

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

    SerialLink(PortOpener& opener, const PortMap& ports) : opener_(opener), ports_(ports) {}

    // Opens the device behind COM n (1..10). Any other n attempts nothing and leaves the link
    // as it was. Returns false with a reason when the device cannot be opened; the reason is
    // also kept until the next successful open.
    bool Open(int com_port, std::string* error = nullptr);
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

    // How many bytes the last Poll read from the port (for tests and diagnostics).
    std::size_t LastReadCount() const { return last_read_; }
    // Bytes received and kept for the next Poll.
    std::size_t Kept() const { return kept_.size(); }
    // True when the last Poll closed the port because its device went away.
    bool LostOnLastPoll() const { return lost_on_last_poll_; }

  private:
    std::optional<Frame> TakeFrame();

    PortOpener& opener_;
    const PortMap& ports_;
    std::unique_ptr<Port> port_;
    std::string device_;  // behind port_, for the log
    std::optional<OpenError> last_open_error_;
    std::uint64_t tick_ = 0;
    std::vector<std::uint8_t> kept_;  // received, not yet taken as a frame or dropped
    std::size_t last_read_ = 0;
    bool lost_on_last_poll_ = false;
};

}  // namespace fenrola
