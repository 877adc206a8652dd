// Why the real port could not be opened: Qt's error together with what the file system says,
// and the real opener on devices that are missing, forbidden or already in use; a line that
// hangs up is found lost by itself; stale input is dropped on demand; the link takes a device
// that went away again once a new one stands under its name.
#include "link/qt_serial_port.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <array>
#include <memory>
#include <optional>

#include "link/serial_link.h"
#include "pty.h"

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

using testing::Pty;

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

// The unit's line keeps 57600 baud; a wideband controller's port is opened at its own speed.
TEST_F(QtSerialPortOpenerTest, lineSpeed_theUnitsByDefaultAndAControllersWhenAsked) {
    const struct {
        std::optional<int> baud;
        speed_t speed;
    } cases[] = {{std::nullopt, B57600}, {9600, B9600}, {19200, B19200}, {115200, B115200}};
    for (const auto& c : cases) {
        Pty pty;
        ASSERT_FALSE(pty.slave().empty());
        QtSerialPortOpener opener;
        if (c.baud) opener.SetBaud(*c.baud);
        OpenError error;
        auto port = opener.Open(pty.slave(), &error);
        ASSERT_NE(port, nullptr) << error.detail;
        // The speed belongs to the terminal, whoever looks at it.
        const int fd = open(pty.slave().c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(fd, 0);
        termios t{};
        ASSERT_EQ(tcgetattr(fd, &t), 0);
        EXPECT_EQ(cfgetispeed(&t), c.speed) << c.baud.value_or(0);
        EXPECT_EQ(cfgetospeed(&t), c.speed) << c.baud.value_or(0);
        close(fd);
    }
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

// The adapter pulled and plugged in again: the far end of the pseudo-terminal hangs up and the
// name (a link, as udev keeps one under /dev/serial/by-id) is taken away, then a new terminal
// stands under the same name. The link tries it again on its own and reads answers from it,
// also when they come in pieces.
TEST_F(QtSerialPortOpenerTest, linkedTerminalGoneAndBack_reopenedUnderTheSameName) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = dir.filePath("adapter");
    const QByteArray name_bytes = name.toLocal8Bit();
    auto first = std::make_unique<Pty>();
    ASSERT_FALSE(first->slave().empty());
    ASSERT_TRUE(QFile::link(QString::fromStdString(first->slave()), name));

    PortMap ports;
    ports.SetEnvironment([&](const char* variable) -> const char* {
        return std::string_view(variable) == "FENROLA04_COM1" ? name_bytes.constData() : nullptr;
    });
    QtSerialPortOpener opener;
    SerialLink link(opener, ports);
    ASSERT_TRUE(link.Open(1));

    first.reset();  // hung up
    ASSERT_TRUE(QFile::remove(name));
    QElapsedTimer clock;
    clock.start();
    while (link.IsOpen() && clock.elapsed() < 2000) {
        QCoreApplication::processEvents();
        link.Poll();
    }
    ASSERT_FALSE(link.IsOpen());
    ASSERT_EQ(link.Awaited(), name.toStdString());
    // Gone for a while: the tries find nothing under the name.
    for (int i = 0; i < 2 * SerialLink::kReopenTicks; ++i) EXPECT_FALSE(link.Reopen());

    Pty second;
    ASSERT_FALSE(second.slave().empty());
    ASSERT_TRUE(QFile::link(QString::fromStdString(second.slave()), name));
    int ticks = 0;
    while (!link.Reopen() && ticks < 2 * SerialLink::kReopenTicks) ++ticks;
    ASSERT_TRUE(link.IsOpen());
    EXPECT_LT(ticks, SerialLink::kReopenTicks);

    // An answer in three pieces, each read as it comes.
    const Frame answer = MakeFrame(0xB0, std::array<std::uint8_t, 2>{0x12, 0x34});
    std::optional<Frame> got;
    for (const auto& [from, to] : {std::pair{0, 40}, std::pair{40, 41}, std::pair{41, 102}}) {
        ASSERT_EQ(write(second.master(), answer.data() + from, static_cast<std::size_t>(to - from)),
                  to - from);
        clock.restart();
        while (!got && clock.elapsed() < 100) got = link.Poll();
        if (to < 102) {
            EXPECT_FALSE(got) << "a frame before its last piece";
        }
    }
    clock.restart();
    while (!got && clock.elapsed() < 2000) got = link.Poll();
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, answer);
}

}  // namespace
}  // namespace fenrola
