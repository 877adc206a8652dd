// The present serial devices as the Com menu shows them: the adapter's description, maker and
// serial number in each language with the device node beside them, the node alone where the
// system names nothing; and the stable link under which an adapter is kept.
#include "link/serial_devices.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>

namespace fenrola {
namespace {

namespace fs = std::filesystem;

TEST(SerialDeviceMenuText, describesTheAdapterBesideItsNode) {
    struct Case {
        const char* name;
        int language;
        SerialDevice device;
        const char* text;
    };
    const SerialDevice ftdi{"/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0",
                            "/dev/ttyUSB0", "FT232R USB UART", "FTDI", "A50285BI"};
    const Case cases[] = {
        {"english", 1, ftdi, "FT232R USB UART (FTDI, serial no. A50285BI)\t/dev/ttyUSB0"},
        {"czech", 0, ftdi, "FT232R USB UART (FTDI, výr. č. A50285BI)\t/dev/ttyUSB0"},
        {"german", 2, ftdi, "FT232R USB UART (FTDI, Seriennr. A50285BI)\t/dev/ttyUSB0"},
        {"outsideTheThree", 7, ftdi, "FT232R USB UART (FTDI, serial no. A50285BI)\t/dev/ttyUSB0"},
        {"noSerialNumber",
         1,
         {"/dev/ttyACM0", "/dev/ttyACM0", "USB Serial", "Prolific", ""},
         "USB Serial (Prolific)\t/dev/ttyACM0"},
        {"descriptionOnly",
         1,
         {"/dev/ttyUSB1", "/dev/ttyUSB1", "CP2102 USB to UART", "", ""},
         "CP2102 USB to UART\t/dev/ttyUSB1"},
        {"makerOnly",
         1,
         {"/dev/ttyUSB2", "/dev/ttyUSB2", "", "Silicon Labs", ""},
         "Silicon Labs\t/dev/ttyUSB2"},
        // A built-in port: nothing to say but its node.
        {"nothingKnown", 1, {"/dev/ttyS0", "/dev/ttyS0", "", "", ""}, "/dev/ttyS0"},
        {"noNodeTheLink", 1, {"/dev/x", "", "", "", ""}, "/dev/x"},
        // An ampersand of the adapter's own stays an ampersand, not a mnemonic.
        {"ampersand",
         1,
         {"/dev/ttyUSB3", "/dev/ttyUSB3", "Rx&Tx cable", "", ""},
         "Rx&&Tx cable\t/dev/ttyUSB3"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SerialDeviceMenuText(c.language, c.device), QString::fromUtf8(c.text)) << c.name;
    }
}

TEST(StableDevicePath, theLinkThatLeadsToTheNode) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const fs::path root = dir.path().toStdString();
    const fs::path by_id = root / "by-id";
    fs::create_directories(by_id);
    for (const char* node : {"ttyUSB0", "ttyUSB1"}) std::ofstream(root / node) << "";
    fs::create_symlink(root / "ttyUSB1", by_id / "usb-Maker_Cable_B-if00-port0");
    fs::create_symlink(root / "ttyUSB0", by_id / "usb-Maker_Cable_A-if00-port0");
    fs::create_symlink(root / "gone", by_id / "usb-dangling");
    std::ofstream(by_id / "a-file") << "";

    struct Case {
        fs::path location, by_id, expected;
    };
    const Case cases[] = {
        {root / "ttyUSB0", by_id, by_id / "usb-Maker_Cable_A-if00-port0"},
        {root / "ttyUSB1", by_id, by_id / "usb-Maker_Cable_B-if00-port0"},
        // No link leads to it, or no folder of links: the node itself.
        {root / "a-file-elsewhere", by_id, root / "a-file-elsewhere"},
        {root / "ttyUSB0", root / "no-such-folder", root / "ttyUSB0"},
    };
    std::ofstream(root / "a-file-elsewhere") << "";
    for (const Case& c : cases) {
        EXPECT_EQ(StableDevicePath(c.location.string(), c.by_id), c.expected.string())
            << c.location;
    }
}

}  // namespace
}  // namespace fenrola
