#include "link/qt_serial_port.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <QFileInfo>

#include <optional>

#include "link/log.h"

namespace fenrola {

namespace {

// Whether the descriptor reports a hang-up: the far end of a pseudo-terminal or a pulled adapter.
bool HungUp(qintptr handle) {
    pollfd fd{static_cast<int>(handle), POLLIN, 0};
    return poll(&fd, 1, 0) == 1 && (fd.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

}  // namespace

QtSerialPort::QtSerialPort() {
    // A vanished device makes QSerialPort report an error in a tight loop until closed: a
    // ResourceError for a pulled adapter, a ReadError (a read of nothing) for a hung-up line.
    QObject::connect(&port_, &QSerialPort::errorOccurred, [this](QSerialPort::SerialPortError e) {
        const bool gone = e == QSerialPort::ResourceError || e == QSerialPort::PermissionError ||
                          (e == QSerialPort::ReadError && port_.isOpen() && HungUp(port_.handle()));
        if (!gone) return;
        lost_ = true;
        if (port_.isOpen()) {
            // After a read of nothing Qt's text is that of an unrelated earlier call.
            const QString why = e == QSerialPort::ReadError ? QStringLiteral("the line hung up")
                                                            : port_.errorString();
            qCWarning(lcLink).noquote() << port_.portName() << "-" << why << "- closing it";
            port_.close();
        }
    });
}

QtSerialPort::~QtSerialPort() {
    if (port_.isOpen()) {
        port_.clear(QSerialPort::Input);
        port_.close();  // puts back the line settings found at open
    }
}

OpenError::Kind ClassifyOpenError(QSerialPort::SerialPortError error, bool exists,
                                  bool accessible) {
    if (!exists) return OpenError::Kind::NoSuchDevice;
    switch (error) {
        case QSerialPort::DeviceNotFoundError:
            return OpenError::Kind::NoSuchDevice;
        case QSerialPort::PermissionError:
            return accessible ? OpenError::Kind::Busy : OpenError::Kind::PermissionDenied;
        case QSerialPort::OpenError:
            return OpenError::Kind::Busy;  // already open here
        default:
            return OpenError::Kind::Other;
    }
}

bool QtSerialPort::Open(const std::string& device, OpenError* error,
                        const std::vector<std::string>& lock_folders, int baud) {
    // Before QSerialPort's own lock, which would take over a running program's lock by its age.
    if (const std::optional<LockHolder> holder = FindLockHolder(device, lock_folders)) {
        if (error) {
            *error = OpenError{OpenError::Kind::Busy, device, {}, holder->pid, holder->name};
            error->detail = holder->file + " is held by process " + HolderText(*error);
        }
        return false;
    }
    port_.setPortName(QString::fromStdString(device));
    if (!port_.open(QIODevice::ReadWrite)) {
        if (error) {
            // QSerialPort takes a bare name as one under /dev.
            const std::string path = device.starts_with('/') ? device : "/dev/" + device;
            const bool exists = QFileInfo::exists(QString::fromStdString(path));
            const bool accessible = access(path.c_str(), R_OK | W_OK) == 0;
            *error = OpenError{ClassifyOpenError(port_.error(), exists, accessible), device,
                               port_.errorString().toStdString()};
        }
        return false;
    }
    const bool configured = port_.setBaudRate(baud) && port_.setDataBits(QSerialPort::Data8) &&
                            port_.setParity(QSerialPort::NoParity) &&
                            port_.setStopBits(QSerialPort::OneStop) &&
                            port_.setFlowControl(QSerialPort::NoFlowControl);
    if (!configured) {
        if (error) {
            *error = OpenError{OpenError::Kind::Other, device, port_.errorString().toStdString()};
        }
        port_.close();
        return false;
    }
    port_.setReadBufferSize(0);
    port_.clear(QSerialPort::AllDirections);
    lost_ = false;
    return true;
}

std::size_t QtSerialPort::BytesWaiting() {
    if (!port_.isOpen()) return 0;
    // Take in what the driver holds even when no event loop ran since the last tick.
    port_.waitForReadyRead(0);
    if (!port_.isOpen()) return 0;
    return static_cast<std::size_t>(port_.bytesAvailable());
}

std::size_t QtSerialPort::Read(std::span<std::uint8_t> dst) {
    if (!port_.isOpen()) return 0;
    const qint64 n =
        port_.read(reinterpret_cast<char*>(dst.data()), static_cast<qint64>(dst.size()));
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

std::size_t QtSerialPort::DiscardInput() {
    if (!port_.isOpen()) return 0;
    const auto buffered = static_cast<std::size_t>(port_.bytesAvailable());
    port_.clear(QSerialPort::Input);  // Qt's buffer and the driver's queue
    return buffered;
}

void QtSerialPort::WriteAndDrain(std::span<const std::uint8_t> data) {
    if (!port_.isOpen()) return;
    port_.write(reinterpret_cast<const char*>(data.data()), static_cast<qint64>(data.size()));
    // Send errors are not checked: a frame that does not arrive shows up as a missing answer.
    while (port_.isOpen() && port_.bytesToWrite() > 0) {
        if (!port_.waitForBytesWritten(100)) break;
    }
    if (port_.isOpen()) tcdrain(static_cast<int>(port_.handle()));
}

std::unique_ptr<Port> QtSerialPortOpener::Open(const std::string& device, OpenError* error) {
    auto port = std::make_unique<QtSerialPort>();
    if (!port->Open(device, error, lock_folders_, baud_)) return nullptr;
    return port;
}

}  // namespace fenrola
