#pragma once
// Writes MTS data packets as one LC-1/LC-2-style controller sends them: a header and its lambda
// channel. For the simulated controller and the tests.

#include <array>
#include <cstdint>

#include "wideband/mts_protocol.h"

namespace fenrola {

using MtsPacket = std::array<std::uint8_t, 6>;

// A packet with this function and value (0..8191, clamped) and AFR multiplier in tenths.
MtsPacket EncodeMtsPacket(mts::Function function, int value,
                          int afr_tenths = mts::kPetrolAfrTenths);

// A valid lambda, rounded to the protocol's 0.001 and clamped to what it can carry (0.5..8.691).
MtsPacket EncodeMtsLambda(double lambda, int afr_tenths = mts::kPetrolAfrTenths);

}  // namespace fenrola
