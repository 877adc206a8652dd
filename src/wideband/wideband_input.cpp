#include "wideband/wideband_input.h"

#include <algorithm>
#include <array>

#include "link/log.h"
#include "link/qt_text.h"

namespace fenrola {

bool WidebandInput::Open(const std::string& device, std::unique_ptr<WidebandDecoder> decoder,
                         std::int64_t nowMs, std::string* error) {
    Close();
    if (device.empty()) return false;  // no controller chosen: nothing to try
    device_ = device;
    decoder_ = std::move(decoder);
    if (TryOpen(nowMs, error)) return true;
    qCWarning(lcLink).noquote() << "wideband controller: cannot open" << Q(device) << "-"
                                << KindName(lastOpenError_->kind) << "-"
                                << Q(lastOpenError_->detail) << "- trying it every second";
    return false;
}

bool WidebandInput::TryOpen(std::int64_t nowMs, std::string* error) {
    OpenError reason{OpenError::Kind::Other, device_, {}};
    port_ = opener_.Open(device_, &reason);
    if (!port_) {
        if (error) *error = reason.detail;
        lastOpenError_ = std::move(reason);
        reopenAtMs_ = nowMs + kReopenMs;
        return false;
    }
    lastOpenError_.reset();
    if (decoder_) decoder_->Reset();
    taken_ = 0;
    return true;
}

void WidebandInput::Close() {
    port_.reset();
    device_.clear();
    lastOpenError_.reset();
    last_ = {};
    lastAtMs_ = -1;
}

void WidebandInput::Tick(std::int64_t nowMs) {
    if (port_ && port_->Lost()) {
        port_.reset();
        reopenAtMs_ = nowMs + kReopenMs;
        qCWarning(lcLink).noquote() << "wideband controller:" << Q(device_)
                                    << "went away; port closed, trying it again every second";
    }
    if (!port_ && !device_.empty() && nowMs >= reopenAtMs_) {
        if (!TryOpen(nowMs, nullptr)) return;
        qCInfo(lcLink).noquote() << "wideband controller:" << Q(device_) << "open";
    }
    if (!port_ || !decoder_) return;
    std::array<std::uint8_t, 512> buffer{};
    std::size_t read = 0;
    samples_.clear();
    while (read < kMostBytesPerTick) {
        const std::size_t waiting = port_->BytesWaiting();
        if (waiting == 0) break;
        const std::size_t n = port_->Read(std::span<std::uint8_t>(buffer).first(
            std::min({waiting, buffer.size(), kMostBytesPerTick - read})));
        if (n == 0) break;
        read += n;
        decoder_->Feed(std::span<const std::uint8_t>(buffer).first(n), samples_);
    }
    if (samples_.empty()) return;
    // Read at one tick, so all came by now; the newest stands.
    last_ = samples_.back();
    lastAtMs_ = nowMs;
    taken_ += samples_.size();
}

WidebandReading WidebandInput::Reading(std::int64_t nowMs) const {
    WidebandReading reading;
    reading.sample = last_;
    reading.atMs = lastAtMs_;
    reading.fresh = lastAtMs_ >= 0 && nowMs - lastAtMs_ <= staleMs_;
    return reading;
}

}  // namespace fenrola
