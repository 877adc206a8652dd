#include "sim/wideband_sender.h"

#include <string>

#include "wideband/mts_encoder.h"
#include "wideband/text_encoder.h"

namespace fenrola::sim {

std::vector<std::uint8_t> WidebandSender::Due(std::int64_t nowMs, const EngineModel& engine) {
    if (!IsDue(nowMs)) return {};
    nextMs_ = nowMs + kIntervalMs;
    const std::optional<double> lambda =
        engine.Running() ? engine.state().lambdaWideband : std::nullopt;
    if (format_ == WidebandFormat::kMts) {
        const MtsPacket packet =
            lambda ? EncodeMtsLambda(*lambda) : EncodeMtsPacket(mts::Function::kWarmingUp, 0);
        return {packet.begin(), packet.end()};
    }
    if (!lambda) return {};
    const std::string line = EncodeTextReading(*lambda, afr_, kStoichPetrol);
    return {line.begin(), line.end()};
}

}  // namespace fenrola::sim
