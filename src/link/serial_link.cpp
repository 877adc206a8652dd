#include "link/serial_link.h"

#include <QByteArray>

#include <algorithm>
#include <span>

#include "link/log.h"

namespace fenrola {
namespace {

void Trace(const char* direction, std::uint64_t tick, std::span<const std::uint8_t> bytes) {
    qCDebug(lcFrames).noquote() << "tick" << tick << direction
                                << QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<qsizetype>(bytes.size()))
                                       .toHex(' ');
}

}  // namespace

bool SerialLink::Open(int com_port, std::string* error) {
    if (com_port < 1 || com_port > PortMap::kPortCount) return true;  // nothing attempted
    Close();
    const std::string device = ports_.Device(com_port);
    OpenError reason{OpenError::Kind::Other, device, {}};
    port_ = opener_.Open(device, &reason);
    if (!port_) {
        qCWarning(lcLink).noquote()
            << "cannot open COM" << com_port << "at" << QString::fromStdString(device) << "-"
            << KindName(reason.kind) << "-" << QString::fromStdString(reason.detail);
        if (error) *error = reason.detail;
        last_open_error_ = std::move(reason);
        return false;
    }
    device_ = device;
    last_open_error_.reset();
    qCInfo(lcLink).noquote() << "opened COM" << com_port << "at" << QString::fromStdString(device);
    return true;
}

void SerialLink::Close() {
    if (!port_) return;
    port_.reset();
    qCInfo(lcLink).noquote() << "closed" << QString::fromStdString(device_);
}

std::optional<Frame> SerialLink::Poll() {
    last_read_ = 0;
    lost_on_last_poll_ = false;
    if (!port_) return std::nullopt;
    if (port_->Lost()) {
        port_.reset();
        lost_on_last_poll_ = true;
        qCWarning(lcLink).noquote() << QString::fromStdString(device_) << "went away; port closed";
        return std::nullopt;
    }
    const std::size_t waiting = port_->BytesWaiting();
    if (waiting < kFrameSize) return std::nullopt;
    const std::size_t wanted = waiting > kReceiveBufferSize ? kCapRead : waiting;
    last_read_ = port_->Read(std::span<std::uint8_t>(buffer_.data(), wanted));
    if (last_read_ < kFrameSize) {  // the port gave less than it promised
        qCDebug(lcLink) << "tick" << tick_ << "dropped a short read of" << last_read_ << "bytes";
        return std::nullopt;
    }
    Frame frame;
    std::copy_n(buffer_.begin(), kFrameSize, frame.begin());
    Trace("received", tick_, frame);
    if (last_read_ > kFrameSize) {
        qCDebug(lcLink) << "tick" << tick_ << "dropped" << last_read_ - kFrameSize
                        << "bytes after the frame";
    }
    // Whoever takes the frame ignores it; said here, where the bytes are at hand.
    if (!FrameIsCorrect(frame)) qCDebug(lcLink) << "tick" << tick_ << "frame has a bad check byte";
    return frame;
}

void SerialLink::Send(const Frame& frame) {
    if (!port_) return;
    Trace("sent", tick_, frame);
    port_->WriteAndDrain(frame);
}

}  // namespace fenrola
