#pragma once
// The real serial port: QSerialPort at 57600 baud (the unit's line; another speed where asked, as
// for a wideband controller), 8 data bits, no parity, 1 stop bit, no flow control; writes wait
// until the line has sent them.

#include <QSerialPort>

#include <string>
#include <utility>
#include <vector>

#include "link/port.h"
#include "link/port_lock.h"

namespace fenrola {

// The unit's line speed.
inline constexpr int kUnitBaud = 57600;

class QtSerialPort : public Port {
  public:
    QtSerialPort();
    ~QtSerialPort() override;
    // A device that a running program holds by its lock file in one of lock_folders is refused
    // before the port is tried, its lock left as it is.
    bool Open(const std::string& device, OpenError* error,
              const std::vector<std::string>& lock_folders = DefaultLockFolders(),
              int baud = kUnitBaud);

    std::size_t BytesWaiting() override;
    std::size_t Read(std::span<std::uint8_t> dst) override;
    std::size_t DiscardInput() override;
    void WriteAndDrain(std::span<const std::uint8_t> data) override;
    bool Lost() const override { return lost_; }

  private:
    QSerialPort port_;
    bool lost_ = false;
};

// Opens QtSerialPorts at a line speed, looking for other programs' lock files in the folders
// given.
class QtSerialPortOpener : public PortOpener {
  public:
    explicit QtSerialPortOpener(std::vector<std::string> lock_folders = DefaultLockFolders(),
                                int baud = kUnitBaud)
        : lock_folders_(std::move(lock_folders)), baud_(baud) {}
    std::unique_ptr<Port> Open(const std::string& device, OpenError* error) override;
    // For the ports opened from now on (a controller's speed changed in its settings).
    void SetBaud(int baud) { baud_ = baud; }
    int Baud() const { return baud_; }

  private:
    std::vector<std::string> lock_folders_;
    int baud_;
};

// What a failed QSerialPort::open means. Qt reports a device held by another program as a
// permission error too, so whether the user may read and write the device tells the two apart.
OpenError::Kind ClassifyOpenError(QSerialPort::SerialPortError error, bool exists, bool accessible);

}  // namespace fenrola
