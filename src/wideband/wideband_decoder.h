#pragma once
// Takes a controller's bytes apart into readings. Bytes come in chunks of any size: a reading may
// be cut anywhere, several may come in one chunk, and garbage may stand between them.

#include <cstdint>
#include <span>
#include <vector>

#include "wideband/wideband_sample.h"

namespace fenrola {

class WidebandDecoder {
  public:
    virtual ~WidebandDecoder() = default;
    // Appends the readings completed by these bytes to out, oldest first.
    virtual void Feed(std::span<const std::uint8_t> bytes, std::vector<WidebandSample>& out) = 0;
    // Forgets what is kept of an unfinished reading: the next bytes may start anywhere in one
    // (a port opened again).
    virtual void Reset() = 0;
    // How much was thrown away as garbage, cut or malformed since construction (lines of text;
    // bytes and packets of MTS), for diagnostics.
    virtual std::size_t Dropped() const = 0;
};

}  // namespace fenrola
