#pragma once
// The serial port as the link logic sees it; the real port and the in-memory port implement it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace fenrola {

class Port {
  public:
    virtual ~Port() = default;
    // Bytes queued for reading; also clears any line error.
    virtual std::size_t BytesWaiting() = 0;
    // Reads up to dst.size() queued bytes; returns how many were read.
    virtual std::size_t Read(std::span<std::uint8_t> dst) = 0;
    // Throws away what waits to be read; returns how many bytes that was, as far as known.
    virtual std::size_t DiscardInput() = 0;
    // Writes the bytes and returns once the line has sent them.
    virtual void WriteAndDrain(std::span<const std::uint8_t> data) = 0;
    // True once the device has gone away (an adapter pulled out); the link then closes the port.
    virtual bool Lost() const = 0;
};

// Why a device could not be opened.
struct OpenError {
    enum class Kind {
        NoSuchDevice,      // nothing at that path (an adapter not plugged in)
        PermissionDenied,  // the user may not open it (not in the dialout group)
        Busy,              // another program holds it
        Other,
    };
    Kind kind = Kind::Other;
    std::string device;
    std::string detail;  // the system's own words
    // The running process whose lock file holds the device (Busy); 0 when none is known.
    int holder_pid = 0;
    std::string holder_name{};  // its command name; empty where it cannot be read

    bool operator==(const OpenError&) const = default;
};

// A short English name of the kind, for logs.
const char* KindName(OpenError::Kind kind);

// The process holding the device, as "1234 (serialmon)" or "1234"; empty when none is known.
std::string HolderText(const OpenError& error);

// Opens the device behind a port name; nullptr with a reason when it cannot.
class PortOpener {
  public:
    virtual ~PortOpener() = default;
    virtual std::unique_ptr<Port> Open(const std::string& device, OpenError* error) = 0;
};

}  // namespace fenrola
