#include "link/serial_link.h"

#include <QByteArray>

#include <algorithm>
#include <span>

#include "link/log.h"
#include "link/qt_text.h"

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
    const std::string device = ports_.Device(com_port);
    return OpenAs(device, QStringLiteral("COM %1 at %2").arg(com_port).arg(Q(device)), error);
}

bool SerialLink::OpenDevice(const std::string& device, std::string* error) {
    return OpenAs(device, Q(device), error);
}

bool SerialLink::OpenAs(const std::string& device, const QString& name, std::string* error) {
    Close();
    device_ = device;
    OpenError reason{OpenError::Kind::Other, device, {}};
    port_ = opener_.Open(device, &reason);
    if (!port_) {
        qCWarning(lcLink).noquote()
            << "cannot open" << name << "-" << KindName(reason.kind) << "-" << Q(reason.detail);
        if (error) *error = reason.detail;
        last_open_error_ = std::move(reason);
        return false;
    }
    last_open_error_.reset();
    qCInfo(lcLink).noquote() << "opened" << name;
    return true;
}

void SerialLink::Close() {
    awaited_.clear();
    if (!port_) return;
    port_.reset();
    kept_.clear();
    qCInfo(lcLink).noquote() << "closed" << QString::fromStdString(device_);
}

bool SerialLink::CloseIfLost() {
    if (!port_ || !port_->Lost()) return false;
    port_.reset();
    kept_.clear();
    qCWarning(lcLink).noquote() << QString::fromStdString(device_)
                                << "went away; port closed, trying it again every second";
    awaited_ = device_;
    reopen_in_ = kReopenTicks;
    return true;
}

bool SerialLink::Reopen() {
    if (awaited_.empty() || port_) return false;
    if (--reopen_in_ > 0) return false;
    reopen_in_ = kReopenTicks;
    OpenError reason{OpenError::Kind::Other, awaited_, {}};
    port_ = opener_.Open(awaited_, &reason);
    if (!port_) {
        // Once a second while the adapter is out: not worth a warning each time.
        qCDebug(lcLink).noquote() << "tick" << tick_ << QString::fromStdString(awaited_)
                                  << "still away -" << KindName(reason.kind);
        return false;
    }
    device_ = awaited_;
    awaited_.clear();
    kept_.clear();
    qCInfo(lcLink).noquote() << "tick" << tick_ << QString::fromStdString(device_)
                             << "is back; port open again";
    return true;
}

std::optional<Frame> SerialLink::Poll() {
    last_read_ = 0;
    lost_on_last_poll_ = CloseIfLost();
    if (!port_) return std::nullopt;
    const std::size_t waiting = port_->BytesWaiting();
    if (kept_.size() + waiting < kFrameSize) return std::nullopt;
    if (kept_.size() > kReceiveBufferSize) {  // frames come slower than this; junk is bounded
        kept_.erase(kept_.begin(), kept_.end() - static_cast<std::ptrdiff_t>(kReceiveBufferSize));
    }
    if (waiting > 0) {
        const std::size_t wanted = waiting > kReceiveBufferSize ? kCapRead : waiting;
        const std::size_t before = kept_.size();
        kept_.resize(before + wanted);
        last_read_ = port_->Read(std::span<std::uint8_t>(kept_.data() + before, wanted));
        kept_.resize(before + last_read_);
    }
    return TakeFrame();
}

std::optional<Frame> SerialLink::TakeFrame() {
    for (std::size_t at = 0; at + kFrameSize <= kept_.size(); ++at) {
        const std::span<const std::uint8_t, kFrameSize> bytes(kept_.data() + at, kFrameSize);
        if (!IsAnswerCommand(bytes[0]) || !FrameIsCorrect(bytes)) continue;
        Frame frame;
        std::copy(bytes.begin(), bytes.end(), frame.begin());
        if (at > 0) qCDebug(lcLink) << "tick" << tick_ << "dropped" << at << "bytes before a frame";
        kept_.erase(kept_.begin(), kept_.begin() + static_cast<std::ptrdiff_t>(at + kFrameSize));
        Trace("received", tick_, frame);
        return frame;
    }
    // Only the last 101 bytes can still begin a frame; the rest of the kept bytes would stay
    // ahead of it.
    if (kept_.size() >= kFrameSize) {
        const std::size_t dropped = kept_.size() - (kFrameSize - 1);
        qCDebug(lcLink) << "tick" << tick_ << "dropped" << dropped << "bytes that hold no frame";
        kept_.erase(kept_.begin(), kept_.begin() + static_cast<std::ptrdiff_t>(dropped));
    }
    return std::nullopt;
}

void SerialLink::Send(const Frame& frame) {
    if (!port_) return;
    // Nothing that waits now can answer this request: the unit answers only after it.
    const std::size_t stale = kept_.size() + port_->DiscardInput();
    kept_.clear();
    if (stale > 0) qCDebug(lcLink) << "tick" << tick_ << "dropped" << stale << "stale bytes";
    Trace("sent", tick_, frame);
    port_->WriteAndDrain(frame);
}

}  // namespace fenrola
