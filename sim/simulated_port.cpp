#include "sim/simulated_port.h"

namespace fenrola::sim {

std::size_t SimulatedPort::BytesWaiting() {
    return lost_ ? 0 : unit_.Available(clockMs_());
}

std::size_t SimulatedPort::Read(std::span<std::uint8_t> dst) {
    return lost_ ? 0 : unit_.Take(dst, clockMs_());
}

void SimulatedPort::WriteAndDrain(std::span<const std::uint8_t> data) {
    if (!lost_) unit_.Receive(data, clockMs_());
}

}  // namespace fenrola::sim
