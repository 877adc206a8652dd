#include "link/serial_link.h"

#include <algorithm>
#include <span>

namespace fenrola {

bool SerialLink::Open(int com_port, std::string* error) {
    if (com_port < 1 || com_port > PortMap::kPortCount) return true;  // nothing attempted
    port_.reset();
    std::string reason;
    port_ = opener_.Open(ports_.Device(com_port), &reason);
    if (!port_) {
        if (error) *error = reason;
        return false;
    }
    return true;
}

std::optional<Frame> SerialLink::Poll() {
    last_read_ = 0;
    lost_on_last_poll_ = false;
    if (!port_) return std::nullopt;
    if (port_->Lost()) {
        port_.reset();
        lost_on_last_poll_ = true;
        return std::nullopt;
    }
    const std::size_t waiting = port_->BytesWaiting();
    if (waiting < kFrameSize) return std::nullopt;
    const std::size_t wanted = waiting > kReceiveBufferSize ? kCapRead : waiting;
    last_read_ = port_->Read(std::span<std::uint8_t>(buffer_.data(), wanted));
    if (last_read_ < kFrameSize) return std::nullopt;  // the port gave less than it promised
    Frame frame;
    std::copy_n(buffer_.begin(), kFrameSize, frame.begin());
    return frame;
}

void SerialLink::Send(const Frame& frame) {
    if (port_) port_->WriteAndDrain(frame);
}

}  // namespace fenrola
