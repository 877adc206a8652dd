#include "link/memory_port.h"

#include <algorithm>

namespace fenrola {

std::size_t MemoryPort::Read(std::span<std::uint8_t> dst) {
    const std::size_t n = std::min(dst.size(), rx_.size());
    std::copy_n(rx_.begin(), n, dst.begin());
    rx_.erase(rx_.begin(), rx_.begin() + static_cast<std::ptrdiff_t>(n));
    return n;
}

std::size_t MemoryPort::DiscardInput() {
    const std::size_t n = rx_.size();
    rx_.clear();
    return n;
}

void MemoryPort::WriteAndDrain(std::span<const std::uint8_t> data) {
    written_.insert(written_.end(), data.begin(), data.end());
    if (on_write) on_write(data);
}

}  // namespace fenrola
