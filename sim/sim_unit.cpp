#include "sim/sim_unit.h"

#include <algorithm>

#include "model/image_layout.h"
#include "sim/sim_memory.h"

namespace fenrola::sim {
namespace {

constexpr std::uint8_t kMaxPage = kPageCount - 1;

// An engine idling warm on a charged battery.
MonitorValues IdleEngine() {
    MonitorValues v;
    v.pressureTenthsKpa = 1013;
    v.apRaw = MillivoltsToAdc(4000);
    v.injection14 = 70;
    v.injection23 = 70;
    v.injection14H = 0;
    v.injection23H = 0;
    v.servoMeasuredRaw = MillivoltsToAdc(1000);
    v.servoDesiredRaw = MillivoltsToAdc(1000);
    v.tpLoad = 1;
    v.servoOk = 1;
    v.tachoMode = 1;
    v.edition = 1;
    v.coolantCorrection = 1000;
    v.airCorrection = 1000;
    v.pressureCorrection = 1000;
    v.startCorrection = 1000;
    v.voltageCorrection = 1000;
    return v;
}

// The engine's noise draws from its own sequence, so that they leave the fault draws unchanged.
constexpr std::uint32_t kEngineSeedSalt = 0x9E3779B9u;

constexpr std::uint16_t kIdleRpm = 1200;

}  // namespace

SimUnit::SimUnit(std::uint32_t seed)
    : memory_(FactoryMemory()),
      monitor_(IdleEngine()),
      rng_(seed),
      engine_(seed ^ kEngineSeedSalt) {
    SetRpm(kIdleRpm);
    SetThrottlePercent(0);
    SetIapPercent(35);
    SetLambdaMillivolts(450);
    SetCoolantCelsius(80);
    SetAirCelsius(25);
    SetBatteryMillivolts(13800);
}

void SimUnit::Update(std::int64_t nowMs) {
    engine_.Advance(nowMs, memory_);
    engine_.WriteInto(monitor_);
}

void SimUnit::Receive(std::span<const std::uint8_t> bytes, std::int64_t nowMs) {
    if (bytes.empty()) return;
    engine_.Advance(nowMs, memory_);
    if (!rx_.empty() && nowMs - lastRxMs_ > kResyncIdleMs) {
        rx_.clear();
        ++counters_.resyncs;
    }
    lastRxMs_ = nowMs;
    for (std::uint8_t b : bytes) {
        rx_.push_back(b);
        if (rx_.size() == kFrameSize) {
            Frame request;
            std::copy(rx_.begin(), rx_.end(), request.begin());
            rx_.clear();
            HandleFrame(request, nowMs);
        }
    }
}

std::size_t SimUnit::Available(std::int64_t nowMs) const {
    const std::int64_t nowUs = nowMs * 1000;
    // Arrival times never decrease along the queue.
    const auto firstLater =
        std::find_if(tx_.begin(), tx_.end(), [nowUs](const Pending& p) { return p.atUs > nowUs; });
    return static_cast<std::size_t>(firstLater - tx_.begin());
}

std::size_t SimUnit::Take(std::span<std::uint8_t> dst, std::int64_t nowMs) {
    const std::size_t n = std::min(dst.size(), Available(nowMs));
    for (std::size_t i = 0; i < n; ++i) {
        dst[i] = tx_.front().byte;
        tx_.pop_front();
    }
    return n;
}

std::uint16_t SimUnit::SavingCountdown(std::int64_t nowMs) const {
    if (!saving_) return 0;
    const std::int64_t counted = (nowMs - savingStartMs_) / savingMsPerCount_;
    return static_cast<std::uint16_t>(std::max<std::int64_t>(0, kSavingCountdownStart - counted));
}

void SimUnit::HandleFrame(const Frame& request, std::int64_t nowMs) {
    if (!FrameIsCorrect(request)) {
        ++counters_.badCheck;
        return;
    }
    const std::uint8_t cmd = request[0];
    ++counters_.requests[cmd];
    if (faults_.silentCommands.contains(cmd)) return;

    const std::uint8_t page = cmd & command::kPageMask;
    if (cmd == command::kMonitor) {
        Update(nowMs);
        MonitorValues values = monitor_;
        values.savingCountdown = SavingCountdown(nowMs);
        values.version = faults_.protocolVersion;
        Answer(EncodeMonitorFrame(values), nowMs);
    } else if (cmd >= command::kReadBit && page <= kMaxPage && !(cmd & command::kAnswerBit)) {
        if (page == 0) {
            Answer(IdentityAnswer(cmd | command::kAnswerBit), nowMs);
        } else {
            Answer(MakeFrame(cmd | command::kAnswerBit, memory_.page(page)), nowMs);
        }
    } else if (cmd <= kMaxPage) {
        if (page == 0) {
            // The identity cannot be written; the unit shows it instead.
            Answer(IdentityAnswer(command::kAnswerBit), nowMs);
            return;
        }
        const auto payload = Payload(request);
        std::copy(payload.begin(), payload.end(), memory_.page(page).begin());
        if (SavingCountdown(nowMs) == 0) ++monitor_.programCount;
        // A new curve or reference angle shows in the advance at once, as in the unit.
        if (!engine_.Running() && (page == 1 || page == 2)) AdvanceFromCurve();
        saving_ = true;
        savingStartMs_ = nowMs;
        Answer(MakeFrame(cmd | command::kAnswerBit, payload), nowMs);
    }
    // Any other command byte means nothing to the unit: no answer.
}

Frame SimUnit::IdentityAnswer(std::uint8_t answerCommand) const {
    std::array<std::uint8_t, kPageSize> identity;
    const auto page0 = memory_.page(0);
    std::copy(page0.begin(), page0.end(), identity.begin());
    identity[identity_byte::kProtocolVersion] = faults_.protocolVersion;
    return MakeFrame(answerCommand, identity);
}

bool SimUnit::Chance(double fraction) {
    if (fraction <= 0.0) return false;
    // mt19937's output is fixed by the standard, unlike the library's distributions.
    return static_cast<double>(rng_()) / 4294967296.0 < fraction;
}

void SimUnit::Answer(Frame answer, std::int64_t nowMs) {
    if (Chance(faults_.dropFraction)) {
        ++counters_.dropped;
        return;
    }
    if (Chance(faults_.corruptFraction)) {
        const std::size_t at = rng_() % kFrameSize;
        const auto flip = static_cast<std::uint8_t>(1 + rng_() % 255);
        answer[at] ^= flip;
        ++counters_.corrupted;
    }
    if (faults_.burst) {
        if (QueueBurst(answer, nowMs)) ++counters_.answersSent;
        return;
    }
    ++counters_.answersSent;

    // The line carries one byte at a time, so an answer never overtakes the previous one.
    const std::int64_t startUs = std::max((nowMs + faults_.lateMs) * 1000, lastTxUs_);
    for (std::size_t i = 0; i < kFrameSize; ++i) {
        const std::int64_t atUs =
            faults_.pace ? startUs + static_cast<std::int64_t>(i + 1) * 1000000 / kBytesPerSecond
                         : startUs;
        tx_.push_back({atUs, answer[i]});
        lastTxUs_ = atUs;
    }
}

bool SimUnit::QueueBurst(const Frame& answer, std::int64_t nowMs) {
    std::vector<std::uint8_t> bytes;
    if (held_) {
        // The held answer goes first, and this one is never held in turn.
        bytes.assign(held_->begin(), held_->end());
        held_.reset();
        ++counters_.answersSent;
    } else if (Chance(faults_.holdFraction)) {
        held_ = answer;
        ++counters_.held;
        if (answer[0] == command::kMonitorAnswer) ++counters_.heldMonitor;
        return false;
    }
    bytes.insert(bytes.end(), answer.begin(), answer.end());
    std::int64_t atUs = std::max((nowMs + faults_.lateMs) * 1000, lastTxUs_);
    for (std::size_t i = 0; i < bytes.size();) {
        atUs += static_cast<std::int64_t>(1 + rng_() % kBurstMaxGapMs) * 1000;
        const std::size_t piece =
            std::min<std::size_t>(1 + rng_() % kBurstMaxPiece, bytes.size() - i);
        for (std::size_t k = 0; k < piece; ++k) tx_.push_back({atUs, bytes[i + k]});
        i += piece;
    }
    lastTxUs_ = atUs;
    return true;
}

void SimUnit::SetRpm(std::uint16_t rpm) {
    monitor_.rpm = rpm;
    monitor_.ckps = rpm > 0 ? 1 : 0;
    monitor_.cmps = rpm > 0 ? 1 : 0;
    AdvanceFromCurve();
}

void SimUnit::AdvanceFromCurve() {
    monitor_.advanceOffset =
        ClampByte(memory_[kReferenceAngle] - CurveAdvanceDegrees(memory_, monitor_.rpm));
}

void SimUnit::SetThrottlePercent(int percent) {
    monitor_.tpPercent = ClampByte(percent);
    monitor_.tpRaw = ThrottleAdc(percent);
}

void SimUnit::SetIapPercent(int percent) {
    monitor_.iapPercent = ClampByte(percent);
    monitor_.iapRaw = IapAdc(percent);
}

void SimUnit::SetLambdaMillivolts(int mv) {
    monitor_.lambdaRaw = MillivoltsToAdc(mv);
}

void SimUnit::SetCoolantCelsius(int celsius) {
    monitor_.coolantCode = TemperatureCode(celsius);
    monitor_.coolantRaw = TemperatureAdc(celsius);
}

void SimUnit::SetAirCelsius(int celsius) {
    monitor_.airCode = TemperatureCode(celsius);
    monitor_.airRaw = TemperatureAdc(celsius);
}

void SimUnit::SetBatteryMillivolts(int mv) {
    monitor_.voltageRaw = BatteryAdc(mv);
}

}  // namespace fenrola::sim
