#pragma once
// An in-memory port for tests: bytes to be read are fed in, bytes written are captured, and a
// partner (such as the simulated unit) may answer every write.

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "link/port.h"

namespace fenrola {

class MemoryPort : public Port {
  public:
    std::size_t BytesWaiting() override { return rx_.size(); }
    std::size_t Read(std::span<std::uint8_t> dst) override;
    std::size_t DiscardInput() override;
    void WriteAndDrain(std::span<const std::uint8_t> data) override;
    bool Lost() const override { return lost_; }

    // Queues bytes for the tool to read.
    void Feed(std::span<const std::uint8_t> data) {
        rx_.insert(rx_.end(), data.begin(), data.end());
    }
    // Everything written so far.
    const std::vector<std::uint8_t>& Written() const { return written_; }
    void ClearWritten() { written_.clear(); }
    // Called with each write; may Feed an answer.
    std::function<void(std::span<const std::uint8_t>)> on_write;
    void SetLost(bool lost) { lost_ = lost; }

  private:
    std::deque<std::uint8_t> rx_;
    std::vector<std::uint8_t> written_;
    bool lost_ = false;
};

}  // namespace fenrola
