#pragma once
// The control unit's behaviour at the serial line, driven by a virtual clock so that tests and the
// pty executable share it: requests go in, answer bytes come out when their time has come.

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <random>
#include <set>
#include <span>
#include <vector>

#include "link/frame.h"
#include "model/parameter_image.h"
#include "monitor/monitor_frame.h"
#include "sim/engine.h"
#include "sim/sensors.h"

namespace fenrola::sim {

// A partial request is thrown away after this much silence on the line, so the unit falls back
// into step with the PC's frames (a whole frame takes under 18 ms; requests are 55 ms apart).
inline constexpr std::int64_t kResyncIdleMs = 10;

// The saving countdown starts here after a page write and counts down to 0.
inline constexpr std::uint16_t kSavingCountdownStart = 503;
inline constexpr int kDefaultSavingMsPerCount = 5;

// Line speed used when pacing: 57600 baud, 10 bits a byte.
inline constexpr std::int64_t kBytesPerSecond = 5760;

// Misbehaviour to inject; the defaults make a faultless unit.
struct SimFaults {
    double dropFraction = 0.0;     // answers lost on the line (the request still takes effect)
    double corruptFraction = 0.0;  // answers with one byte damaged
    std::set<std::uint8_t> silentCommands;  // requests ignored entirely: no effect, no answer
    std::int64_t lateMs = 0;                // delay before an answer starts
    std::uint8_t protocolVersion = kProtocolVersion;  // reported in identity and monitor frames
    bool pace = false;  // answer bytes follow each other like a 57600-baud line
    // Answers reach the PC as a USB-serial adapter hands them on: in pieces of 1..62 bytes,
    // 1..20 ms apart (the first piece too), pacing aside.
    bool burst = false;
    // With burst: answers held back and handed on together with the next one.
    double holdFraction = 0.0;
};

// Pieces of a burst line.
inline constexpr int kBurstMaxPiece = 62;
inline constexpr int kBurstMaxGapMs = 20;

// What the unit has seen and done, for tests to check.
struct SimCounters {
    std::array<std::uint32_t, 256> requests{};  // correct requests by command byte
    std::uint32_t badCheck = 0;                 // requests ignored for their check byte
    std::uint32_t resyncs = 0;                  // partial requests dropped after idle time
    std::uint32_t answersSent = 0;              // including corrupted ones
    std::uint32_t dropped = 0;
    std::uint32_t corrupted = 0;
    std::uint32_t held = 0;         // answers a burst line held back to hand on with the next
    std::uint32_t heldMonitor = 0;  // of those, monitor answers
};

// The simulated unit; all times are milliseconds of the caller's clock and must not go back.
class SimUnit {
  public:
    explicit SimUnit(std::uint32_t seed = 1);

    // Bytes from the PC, arrived at time nowMs.
    void Receive(std::span<const std::uint8_t> bytes, std::int64_t nowMs);
    // Answer bytes that have arrived at the PC's end by nowMs.
    std::size_t Available(std::int64_t nowMs) const;
    // Takes up to dst.size() of the arrived bytes; returns how many.
    std::size_t Take(std::span<std::uint8_t> dst, std::int64_t nowMs);

    // Live values sent in monitor frames; savingCountdown and version are the unit's own and are
    // filled in when a frame is built. While the engine runs, it overwrites the values it models
    // whenever a frame is built or Update is called.
    MonitorValues& monitor() { return monitor_; }
    const MonitorValues& monitor() const { return monitor_; }
    // The six pages; page 0 is the identity, byte 10 of which the version knob overrides.
    ParameterImage& memory() { return memory_; }
    const ParameterImage& memory() const { return memory_; }
    SimFaults& faults() { return faults_; }
    // The engine behind the live values; off until given a ride or a held point.
    EngineModel& engine() { return engine_; }
    const EngineModel& engine() const { return engine_; }
    // Brings the engine to nowMs and, while it runs, puts its values into monitor().
    void Update(std::int64_t nowMs);
    const SimCounters& counters() const { return counters_; }

    // The saving countdown at nowMs (0 when idle).
    std::uint16_t SavingCountdown(std::int64_t nowMs) const;
    void SetSavingMsPerCount(int ms) { savingMsPerCount_ = ms > 0 ? ms : 1; }
    int SavingMsPerCount() const { return savingMsPerCount_; }

    // Engineering-unit setters of the live values. A speed brings the advance its curve in
    // memory gives there, below the memory's reference angle (also after pages 1 or 2 are
    // written while the engine is off); set monitor().advanceOffset afterwards to override it.
    void SetRpm(std::uint16_t rpm);
    void SetThrottlePercent(int percent);  // above 100 reports the sensor out of range
    void SetIapPercent(int percent);
    void SetLambdaMillivolts(int mv);
    void SetCoolantCelsius(int celsius);
    void SetAirCelsius(int celsius);
    void SetBatteryMillivolts(int mv);

  private:
    void HandleFrame(const Frame& request, std::int64_t nowMs);
    void Answer(Frame answer, std::int64_t nowMs);
    // The bytes handed on as a burst line does; false when the answer is held back instead.
    bool QueueBurst(const Frame& answer, std::int64_t nowMs);
    bool Chance(double fraction);
    Frame IdentityAnswer(std::uint8_t answerCommand) const;
    void AdvanceFromCurve();

    // One answer byte and the time (in microseconds) it reaches the PC.
    struct Pending {
        std::int64_t atUs;
        std::uint8_t byte;
    };

    ParameterImage memory_;
    MonitorValues monitor_;
    SimFaults faults_;
    SimCounters counters_;
    std::mt19937 rng_;
    EngineModel engine_;

    std::vector<std::uint8_t> rx_;
    std::int64_t lastRxMs_ = 0;
    std::deque<Pending> tx_;
    std::int64_t lastTxUs_ = 0;
    std::optional<Frame> held_;  // by a burst line, until the next answer

    bool saving_ = false;
    std::int64_t savingStartMs_ = 0;
    int savingMsPerCount_ = kDefaultSavingMsPerCount;
};

}  // namespace fenrola::sim
