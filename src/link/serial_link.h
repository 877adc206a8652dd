#pragma once
// The link to the unit: opens the port behind a COM number, takes at most one frame per tick,
// and sends frames. The port's own quirks stay behind the Port interface.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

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

    // Once per tick: nothing until a whole frame can be waiting; then reads what waits (at most
    // 1000 bytes when more than 1024 wait) and returns its first 102 bytes. A port whose device
    // has vanished is closed here.
    std::optional<Frame> Poll();

    // Writes the frame and waits until the line has sent it; does nothing while closed.
    void Send(const Frame& frame);

    // How many bytes the last Poll read (for tests and diagnostics).
    std::size_t LastReadCount() const { return last_read_; }
    // True when the last Poll closed the port because its device went away.
    bool LostOnLastPoll() const { return lost_on_last_poll_; }

  private:
    PortOpener& opener_;
    const PortMap& ports_;
    std::unique_ptr<Port> port_;
    std::string device_;  // behind port_, for the log
    std::optional<OpenError> last_open_error_;
    std::uint64_t tick_ = 0;
    std::array<std::uint8_t, kReceiveBufferSize> buffer_{};
    std::size_t last_read_ = 0;
    bool lost_on_last_poll_ = false;
};

}  // namespace fenrola
