// Fuzz target for the receive path: bytes from the unit arrive in chunks through the link rules
// into the session while a transfer, a tuning run or plain monitoring goes on. The first bytes
// choose the scene; a chunk may be fixed up to carry a correct check byte, so that the transfer
// answers, monitor frames and tuning echoes behind the check are reached.
#include <algorithm>
#include <cstdint>
#include <memory>

#include "link/frame.h"
#include "link/memory_port_opener.h"
#include "link/serial_link.h"
#include "model/bike_types.h"
#include "session/session.h"

namespace {

// Consumes input bytes; zeros once it runs dry.
class Input {
  public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    bool Done() const { return pos_ >= size_; }
    std::size_t Take(std::uint8_t* out, std::size_t want) {
        const std::size_t n = std::min(want, size_ - pos_);
        std::copy_n(data_ + pos_, n, out);
        pos_ += n;
        return n;
    }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace fenrola;
    Input in(data, size);
    PortMap ports;
    ports.SetEnvironment([](const char*) -> const char* { return nullptr; });
    MemoryPortOpener opener;
    SerialLink link(opener, ports);
    if (!link.Open(1)) return 0;
    MemoryPort* port = opener.last;

    ParameterImage image;
    image[kBike] = static_cast<std::uint8_t>(in.Byte() % 30);
    LoadDefaults(image);
    Session session(image);
    const std::uint8_t scene = in.Byte();
    session.SetExtMonitor(scene & 0x10);
    // The two top bits pick a map page in front, or (3) another page.
    const int page = (scene >> 6) & 3;
    TickInputs inputs{(scene & 0x20) != 0,
                      page < 3 ? std::optional(static_cast<FuelMap>(page)) : std::nullopt};
    switch (scene & 0x03) {
        case 1:
            session.StartRead();
            break;
        case 2:
            session.StartVerify();
            break;
        case 3:
            session.StartProgram();
            break;
        default:
            break;
    }

    for (int tick = 0; tick < 400 && !in.Done(); ++tick) {
        const std::uint8_t control = in.Byte();
        if (control & 0x01) {
            // A chunk of raw bytes, or a whole frame with its check byte made correct.
            std::uint8_t chunk[kFrameSize * 2];
            const std::size_t n = in.Take(chunk, control & 0x02 ? kFrameSize : (control >> 2) * 3);
            if (control & 0x02 && n == kFrameSize) {
                Frame frame;
                std::copy_n(chunk, kFrameSize, frame.begin());
                frame[kFrameSize - 1] = CheckByte(frame);
                port->Feed(frame);
            } else {
                port->Feed(std::span<const std::uint8_t>(chunk, n));
            }
        }
        if (control == 0xFF) session.ProgramOnChange(true);
        const ReceiveEffects r = session.Receive(link.Poll());
        if (r.transfer.send) link.Send(*r.transfer.send);
        const StepEffects s = session.Step(inputs);
        if (s.step.send) link.Send(*s.step.send);
        port->ClearWritten();
    }
    return 0;
}
