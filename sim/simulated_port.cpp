#include "sim/simulated_port.h"

#include <vector>

namespace fenrola::sim {

std::size_t SimulatedPort::BytesWaiting() {
    return lost_ ? 0 : unit_.Available(clockMs_());
}

std::size_t SimulatedPort::Read(std::span<std::uint8_t> dst) {
    return lost_ ? 0 : unit_.Take(dst, clockMs_());
}

// Only what has arrived: bytes still on the line come in afterwards, as on a real port.
std::size_t SimulatedPort::DiscardInput() {
    if (lost_) return 0;
    std::vector<std::uint8_t> dropped(unit_.Available(clockMs_()));
    return unit_.Take(dropped, clockMs_());
}

void SimulatedPort::WriteAndDrain(std::span<const std::uint8_t> data) {
    if (lost_) return;
    if (on_write) on_write(data);
    unit_.Receive(data, clockMs_());
}

}  // namespace fenrola::sim
