#pragma once
// The wideband controller's port, read on the caller's tick and never waited for: whatever the
// port holds goes to the decoder, and the latest reading is kept with the time it arrived. A
// reading older than the stale time (or none yet) is stale.
//
// A device that went away, or that could not be opened, is tried again about once a second until
// it opens or the input is closed; the caller's tick goes on meanwhile.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "link/port.h"
#include "wideband/wideband_decoder.h"

namespace fenrola {

// What the controller said last, and whether that is recent enough to go by.
struct WidebandReading {
    bool fresh = false;      // a reading arrived within the stale time
    WidebandSample sample;   // the latest reading (meaningful while fresh)
    std::int64_t atMs = -1;  // when it arrived; -1 before the first

    // The lambda while fresh and valid; nothing otherwise.
    std::optional<double> Lambda() const {
        if (fresh && sample.status == WidebandStatus::kLambda) return sample.lambda;
        return std::nullopt;
    }
};

class WidebandInput {
  public:
    static constexpr std::int64_t kDefaultStaleMs = 500;
    static constexpr std::int64_t kReopenMs = 1000;
    // Bytes taken in one tick at most: a controller sends a few hundred a second.
    static constexpr std::size_t kMostBytesPerTick = 4096;

    explicit WidebandInput(PortOpener& opener) : opener_(opener) {}

    // Opens the device and reads it with this decoder from now on. False with the reason when it
    // cannot be opened; it is then tried again from the next tick on, about once a second. An
    // empty device closes the input and is not tried.
    bool Open(const std::string& device, std::unique_ptr<WidebandDecoder> decoder,
              std::int64_t now_ms, std::string* error = nullptr);
    // Closes the port, stops trying it, and forgets the last reading.
    void Close();
    bool IsOpen() const { return port_ != nullptr; }
    // The device opened or tried; empty when closed.
    const std::string& Device() const { return device_; }
    // True while the device is tried again (it went away or did not open).
    bool Awaited() const { return !device_.empty() && !port_; }
    const std::optional<OpenError>& LastOpenError() const { return last_open_error_; }

    // Once per tick of the caller: closes a port whose device went away, tries an awaited one
    // again when its second has passed, and takes in what the port holds without waiting.
    void Tick(std::int64_t now_ms);

    // The latest reading as it stands at now_ms.
    WidebandReading Reading(std::int64_t now_ms) const;
    void SetStaleMs(std::int64_t ms) { stale_ms_ = ms; }
    std::int64_t StaleMs() const { return stale_ms_; }

    // Readings taken since the port was opened (for diagnostics and tests).
    std::uint64_t ReadingsTaken() const { return taken_; }
    const WidebandDecoder* Decoder() const { return decoder_.get(); }

  private:
    bool TryOpen(std::int64_t now_ms, std::string* error);

    PortOpener& opener_;
    std::unique_ptr<Port> port_;
    std::unique_ptr<WidebandDecoder> decoder_;
    std::string device_;
    std::optional<OpenError> last_open_error_;
    std::int64_t reopen_at_ms_ = 0;
    std::int64_t stale_ms_ = kDefaultStaleMs;
    WidebandSample last_;
    std::int64_t last_at_ms_ = -1;
    std::uint64_t taken_ = 0;
    std::vector<WidebandSample> samples_;  // of one tick, kept to spare an allocation per tick
};

}  // namespace fenrola
