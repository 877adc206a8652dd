#pragma once
// A port whose far end is a simulated unit in the same process, on a clock the caller controls.

#include <cstdint>
#include <functional>
#include <span>
#include <utility>

#include "link/port.h"
#include "sim/sim_unit.h"

namespace fenrola::sim {

// Connects the link logic to a SimUnit: writes reach the unit at the clock's current time and
// reads see the answer bytes that have arrived by then.
class SimulatedPort : public Port {
  public:
    SimulatedPort(SimUnit& unit, std::function<std::int64_t()> clockMs)
        : unit_(unit), clockMs_(std::move(clockMs)) {}

    std::size_t BytesWaiting() override;
    std::size_t Read(std::span<std::uint8_t> dst) override;
    std::size_t DiscardInput() override;
    void WriteAndDrain(std::span<const std::uint8_t> data) override;
    bool Lost() const override { return lost_; }

    // A lost port carries nothing in either direction, like an adapter pulled out.
    void SetLost(bool lost) { lost_ = lost; }
    // Told of every write that reaches the unit: tests keep the frames the unit got.
    std::function<void(std::span<const std::uint8_t>)> on_write;

  private:
    SimUnit& unit_;
    std::function<std::int64_t()> clockMs_;
    bool lost_ = false;
};

}  // namespace fenrola::sim
