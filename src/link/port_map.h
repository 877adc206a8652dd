#pragma once
// Which device stands behind "COM n": an environment variable FENROLA04_COM<n> wins, otherwise
// the technician's ports file, otherwise a built-in default that reaches USB-serial adapters.

#include <array>
#include <functional>
#include <string>
#include <string_view>

namespace fenrola {

class PortMap {
  public:
    static constexpr int kPortCount = 10;
    using Environment = std::function<const char*(const char*)>;

    // Defaults: COM1..COM4 /dev/ttyUSB0..3, COM5..COM6 /dev/ttyACM0..1, COM7..COM10 /dev/ttyS0..3.
    PortMap();

    // Reads "COMn=device" lines of a ports file; other lines and bad numbers are ignored.
    void Load(std::string_view text);
    // The ports file text for the current mapping (environment overrides not included).
    std::string Save() const;

    void SetEnvironment(Environment env) { env_ = std::move(env); }

    // The device for COM n (1..10), empty for any other n.
    std::string Device(int n) const;
    // True when the device of COM n comes from the environment.
    bool FromEnvironment(int n) const;

    static std::string DefaultDevice(int n);

  private:
    std::array<std::string, kPortCount> devices_;
    Environment env_;
};

}  // namespace fenrola
