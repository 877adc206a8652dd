#pragma once
// Reads the MTS serial protocol of LC-1/LC-2-style controllers (layout in mts_protocol.h): the
// first lambda channel of each data packet gives a reading, a lambda or the controller's status.
//
// The stream is taken as packets only from a header on: bytes before one are dropped, and a byte
// with its top bit set inside a packet (a header where data should be) ends that packet unread
// and is tried as the next header. Query responses and packets without a lambda channel give
// nothing.

#include <vector>

#include "wideband/wideband_decoder.h"

namespace fenrola {

class MtsDecoder : public WidebandDecoder {
  public:
    void Feed(std::span<const std::uint8_t> bytes, std::vector<WidebandSample>& out) override;
    void Reset() override { kept_.clear(); }
    std::size_t Dropped() const override { return dropped_; }

  private:
    void TakePacket(std::span<const std::uint8_t> packet, std::vector<WidebandSample>& out);

    std::vector<std::uint8_t> kept_;  // from a header on, waiting for the rest of its packet
    std::size_t dropped_ = 0;
};

}  // namespace fenrola
