// Why the real port could not be opened: Qt's error together with what the file system says,
// and the real opener on devices that are missing, forbidden or already in use.
#include "link/qt_serial_port.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>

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
    ~Pty() {
        if (master_ >= 0) close(master_);
    }
    const std::string& slave() const { return slave_; }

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

}  // namespace
}  // namespace fenrola
