// Why the real port could not be opened: Qt's error together with what the file system says,
// and the real opener on devices that are missing, forbidden or already in use; a line that
// hangs up is found lost by itself; stale input is dropped on demand.
#include "link/qt_serial_port.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <array>
#include <memory>

namespace fenrola {
namespace {

using Kind = OpenError::Kind;

TEST(ClassifyOpenError, qtErrorAndDeviceState) {
    struct Case {
        QSerialPort::SerialPortError error;
        bool exists, accessible;
        Kind kind;
    };
    const Case cases[] = {
        {QSerialPort::DeviceNotFoundError, false, false, Kind::NoSuchDevice},
        {QSerialPort::DeviceNotFoundError, true, true, Kind::NoSuchDevice},
        // A dangling link under /dev/serial/by-id is a missing device whatever Qt says.
        {QSerialPort::UnknownError, false, false, Kind::NoSuchDevice},
        {QSerialPort::PermissionError, true, false, Kind::PermissionDenied},
        // Qt says permission when another program holds the device or its lock file.
        {QSerialPort::PermissionError, true, true, Kind::Busy},
        {QSerialPort::OpenError, true, true, Kind::Busy},
        {QSerialPort::ResourceError, true, true, Kind::Other},
        {QSerialPort::UnsupportedOperationError, true, true, Kind::Other},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ClassifyOpenError(c.error, c.exists, c.accessible), c.kind)
            << c.error << " exists " << c.exists << " accessible " << c.accessible;
    }
}

// An open port watches its descriptor, which wants an application object.
class QtSerialPortOpenerTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (!QCoreApplication::instance()) app_ = std::make_unique<QCoreApplication>(argc_, argv_);
    }
    static void TearDownTestSuite() { app_.reset(); }

  private:
    static inline int argc_ = 1;
    static inline char name_[] = "test_link";
    static inline char* argv_[] = {name_, nullptr};
    static inline std::unique_ptr<QCoreApplication> app_;
};

TEST_F(QtSerialPortOpenerTest, missingDevice_noSuchDevice) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string device = dir.filePath("ttyUSB9").toStdString();
    QtSerialPortOpener opener;
    OpenError error;
    EXPECT_EQ(opener.Open(device, &error), nullptr);
    EXPECT_EQ(error.kind, Kind::NoSuchDevice);
    EXPECT_EQ(error.device, device);
    EXPECT_FALSE(error.detail.empty());
}

TEST_F(QtSerialPortOpenerTest, unreadableDevice_permissionDenied) {
    if (geteuid() == 0) GTEST_SKIP() << "root opens any file, whatever its mode";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string device = dir.filePath("ttyS9").toStdString();
    const int fd = open(device.c_str(), O_CREAT | O_WRONLY, 0);
    ASSERT_GE(fd, 0);
    close(fd);
    QtSerialPortOpener opener;
    OpenError error;
    EXPECT_EQ(opener.Open(device, &error), nullptr);
    EXPECT_EQ(error.kind, Kind::PermissionDenied) << error.detail;
    EXPECT_EQ(error.device, device);
}

// A pseudo-terminal stands in for a serial adapter.
class Pty {
  public:
    Pty() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
        char name[256];
        if (ptsname_r(master_, name, sizeof name) == 0) slave_ = name;
    }
    ~Pty() { HangUp(); }
    const std::string& slave() const { return slave_; }
    int master() const { return master_; }
    // The far end goes away, as when an adapter is pulled.
    void HangUp() {
        if (master_ >= 0) close(master_);
        master_ = -1;
    }

  private:
    int master_ = -1;
    std::string slave_;
};

TEST_F(QtSerialPortOpenerTest, deviceHeldByAnotherPort_busy) {
    Pty pty;
    ASSERT_FALSE(pty.slave().empty());
    QtSerialPortOpener opener;
    OpenError error;
    auto first = opener.Open(pty.slave(), &error);
    ASSERT_NE(first, nullptr) << error.detail;
    EXPECT_EQ(opener.Open(pty.slave(), &error), nullptr);
    EXPECT_EQ(error.kind, Kind::Busy) << error.detail;
    EXPECT_EQ(error.device, pty.slave());
}

// Nothing polls the port (a replay runs), yet the hung-up line must not keep the event loop busy
// with its errors: the port is found lost and closed by its own error report.
TEST_F(QtSerialPortOpenerTest, hungUpLine_foundLostWithoutBeingPolled) {
    Pty pty;
    ASSERT_FALSE(pty.slave().empty());
    QtSerialPortOpener opener;
    OpenError error;
    auto port = opener.Open(pty.slave(), &error);
    ASSERT_NE(port, nullptr) << error.detail;
    QCoreApplication::processEvents();
    EXPECT_FALSE(port->Lost());
    pty.HangUp();
    QElapsedTimer clock;
    clock.start();
    while (!port->Lost() && clock.elapsed() < 2000) QCoreApplication::processEvents();
    EXPECT_TRUE(port->Lost());
    EXPECT_EQ(port->BytesWaiting(), 0u);
}

TEST_F(QtSerialPortOpenerTest, discardInput_dropsWhatTheLineDelivered) {
    Pty pty;
    ASSERT_FALSE(pty.slave().empty());
    QtSerialPortOpener opener;
    OpenError error;
    auto port = opener.Open(pty.slave(), &error);
    ASSERT_NE(port, nullptr) << error.detail;
    const char stale[] = "stale bytes of an earlier answer";
    ASSERT_EQ(write(pty.master(), stale, sizeof stale), static_cast<ssize_t>(sizeof stale));
    QElapsedTimer clock;
    clock.start();
    while (port->BytesWaiting() < sizeof stale && clock.elapsed() < 2000) {
    }
    ASSERT_EQ(port->BytesWaiting(), sizeof stale);
    port->DiscardInput();
    EXPECT_EQ(port->BytesWaiting(), 0u);
    const char fresh[] = "fresh";
    ASSERT_EQ(write(pty.master(), fresh, sizeof fresh), static_cast<ssize_t>(sizeof fresh));
    clock.restart();
    while (port->BytesWaiting() < sizeof fresh && clock.elapsed() < 2000) {
    }
    std::array<std::uint8_t, 64> got{};
    ASSERT_EQ(port->Read(got), sizeof fresh);
    EXPECT_STREQ(reinterpret_cast<const char*>(got.data()), fresh);
}

}  // namespace
}  // namespace fenrola
