#include "link/frame.h"

#include <algorithm>

namespace fenrola {

std::uint8_t CheckByte(std::span<const std::uint8_t, kFrameSize> frame) {
    std::uint8_t check = static_cast<std::uint8_t>(~frame[0]);
    for (std::size_t k = 1; k <= kPayloadSize; ++k) check ^= frame[k];
    return check;
}

bool FrameIsCorrect(std::span<const std::uint8_t, kFrameSize> frame) {
    std::uint8_t sum = 0xFF;
    for (std::uint8_t b : frame) sum ^= b;
    return sum == 0;
}

bool IsAnswerCommand(std::uint8_t command) {
    if (command == command::kMonitorAnswer) return true;
    constexpr std::uint8_t kLastPage = 5;
    const std::uint8_t request = command ^ command::kAnswerBit;
    return (request & command::kAnswerBit) == 0 && (request & 0x30) == 0 &&
           (request & command::kPageMask) <= kLastPage;
}

Frame MakeFrame(std::uint8_t command, std::span<const std::uint8_t> payload) {
    Frame frame{};
    frame[0] = command;
    std::copy_n(payload.begin(), std::min(payload.size(), kPayloadSize), frame.begin() + 1);
    frame[kFrameSize - 1] = CheckByte(frame);
    return frame;
}

Frame MonitorRequest() {
    return MakeFrame(command::kMonitor);
}

}  // namespace fenrola
