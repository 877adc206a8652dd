#include "wideband/wideband_input.h"

#include <algorithm>
#include <array>

#include "link/log.h"
#include "link/qt_text.h"

namespace fenrola {

bool WidebandInput::Open(const std::string& device, std::unique_ptr<WidebandDecoder> decoder,
                         std::int64_t now_ms, std::string* error) {
    Close();
    if (device.empty()) return false;  // no controller chosen: nothing to try
    device_ = device;
    decoder_ = std::move(decoder);
    if (TryOpen(now_ms, error)) return true;
    qCWarning(lcLink).noquote() << "wideband controller: cannot open" << Q(device) << "-"
                                << KindName(last_open_error_->kind) << "-"
                                << Q(last_open_error_->detail) << "- trying it every second";
    return false;
}

bool WidebandInput::TryOpen(std::int64_t now_ms, std::string* error) {
    OpenError reason{OpenError::Kind::Other, device_, {}};
    port_ = opener_.Open(device_, &reason);
    if (!port_) {
        if (error) *error = reason.detail;
        last_open_error_ = std::move(reason);
        reopen_at_ms_ = now_ms + kReopenMs;
        return false;
    }
    last_open_error_.reset();
    if (decoder_) decoder_->Reset();
    taken_ = 0;
    return true;
}

void WidebandInput::Close() {
    port_.reset();
    device_.clear();
    last_open_error_.reset();
    last_ = {};
    last_at_ms_ = -1;
}

void WidebandInput::Tick(std::int64_t now_ms) {
    if (port_ && port_->Lost()) {
        port_.reset();
        reopen_at_ms_ = now_ms + kReopenMs;
        qCWarning(lcLink).noquote() << "wideband controller:" << Q(device_)
                                    << "went away; port closed, trying it again every second";
    }
    if (!port_ && !device_.empty() && now_ms >= reopen_at_ms_) {
        if (!TryOpen(now_ms, nullptr)) return;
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
    last_at_ms_ = now_ms;
    taken_ += samples_.size();
}

WidebandReading WidebandInput::Reading(std::int64_t now_ms) const {
    WidebandReading reading;
    reading.sample = last_;
    reading.atMs = last_at_ms_;
    reading.fresh = last_at_ms_ >= 0 && now_ms - last_at_ms_ <= stale_ms_;
    return reading;
}

}  // namespace fenrola
