// The link's poll rules (nothing below one frame, the 1000-byte cap above 1024 waiting bytes, only
// the first frame of a read interpreted), opening by COM number, a vanished device, and the
// mapping of COM numbers to devices.
#include "link/serial_link.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "link/memory_port_opener.h"

namespace fenrola {
namespace {

class SerialLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        ports.SetEnvironment([](const char*) -> const char* { return nullptr; });
        ASSERT_TRUE(link.Open(1));
        port = opener.last;
        ASSERT_NE(port, nullptr);
    }
    void Feed(std::size_t n, std::uint8_t first = 0xB0) {
        std::vector<std::uint8_t> bytes(n, 0x11);
        if (n > 0) bytes[0] = first;
        port->Feed(bytes);
    }

    PortMap ports;
    MemoryPortOpener opener;
    SerialLink link{opener, ports};
    MemoryPort* port = nullptr;
};

TEST_F(SerialLinkTest, poll_readsByWaitingCount) {
    struct Case {
        std::size_t waiting, read, left;
        bool frame;
    };
    const Case cases[] = {
        {0, 0, 0, false},      {101, 0, 101, false},  {102, 102, 0, true},  {204, 204, 0, true},
        {1001, 1001, 0, true}, {1024, 1024, 0, true}, {1025, 1000, 25, true}, {1500, 1000, 500, true},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> drain(4096);
        port->Read(drain);
        Feed(c.waiting);
        const auto frame = link.Poll();
        EXPECT_EQ(frame.has_value(), c.frame) << c.waiting;
        EXPECT_EQ(link.LastReadCount(), c.read) << c.waiting;
        EXPECT_EQ(port->BytesWaiting(), c.left) << c.waiting;
    }
}

TEST_F(SerialLinkTest, poll_101ThenMore_takesThemTogetherNextTick) {
    Feed(101, 0x7E);
    EXPECT_FALSE(link.Poll());
    const std::uint8_t tail[] = {0x22, 0x33};
    port->Feed(tail);
    const auto frame = link.Poll();
    ASSERT_TRUE(frame);
    EXPECT_EQ((*frame)[0], 0x7E);
    EXPECT_EQ((*frame)[101], 0x22);
    EXPECT_EQ(link.LastReadCount(), 103u);
}

TEST_F(SerialLinkTest, poll_twoFrames_onlyFirstReturned) {
    const Frame a = MakeFrame(0xB0), b = MakeFrame(0xC1);
    port->Feed(a);
    port->Feed(b);
    const auto frame = link.Poll();
    ASSERT_TRUE(frame);
    EXPECT_EQ(*frame, a);
    EXPECT_FALSE(link.Poll());  // the second was read and dropped with the first
}

TEST_F(SerialLinkTest, send_writesWholeFrame) {
    link.Send(MonitorRequest());
    const Frame expected = MonitorRequest();
    EXPECT_EQ(port->Written(), std::vector<std::uint8_t>(expected.begin(), expected.end()));
}

TEST_F(SerialLinkTest, vanishedDevice_closesLinkAndReopensOnDemand) {
    port->SetLost(true);
    EXPECT_FALSE(link.Poll());
    EXPECT_TRUE(link.LostOnLastPoll());
    EXPECT_FALSE(link.IsOpen());
    link.Send(MonitorRequest());  // harmless while closed
    EXPECT_FALSE(link.Poll());
    ASSERT_TRUE(link.Open(1));
    EXPECT_TRUE(link.IsOpen());
    EXPECT_EQ(opener.opened.size(), 2u);
}

TEST_F(SerialLinkTest, open_outOfRangeNumber_attemptsNothingAndKeepsPort) {
    for (int n : {0, 11, 255, -1}) {
        EXPECT_TRUE(link.Open(n));
        EXPECT_TRUE(link.IsOpen());
    }
    EXPECT_EQ(opener.opened.size(), 1u);
}

TEST_F(SerialLinkTest, open_missingDevice_failsWithReasonAndLeavesLinkClosed) {
    opener.missing.push_back("/dev/ttyUSB2");
    std::string error;
    EXPECT_FALSE(link.Open(3, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(link.IsOpen());
    EXPECT_FALSE(link.Poll());
}

TEST(PortMap, defaultsEnvironmentAndFile) {
    std::map<std::string, std::string> env = {{"FENROLA04_COM2", "/dev/pts/7"},
                                              {"FENROLA04_COM5", ""}};
    PortMap map;
    map.SetEnvironment([&env](const char* name) -> const char* {
        auto it = env.find(name);
        return it == env.end() ? nullptr : it->second.c_str();
    });
    map.Load("# comment\nCOM3 = /dev/ttyUSB9\nCOM2=/dev/ttyS9\nCOM11=/dev/x\nCOMx=/dev/y\nCOM4\n"
             "COM6=\nCOM7=/dev/serial/by-id/usb-adapter\r\n");
    EXPECT_EQ(map.Device(1), "/dev/ttyUSB0");
    EXPECT_EQ(map.Device(2), "/dev/pts/7");  // environment wins over the file
    EXPECT_TRUE(map.FromEnvironment(2));
    EXPECT_EQ(map.Device(3), "/dev/ttyUSB9");
    EXPECT_EQ(map.Device(4), "/dev/ttyUSB3");
    EXPECT_EQ(map.Device(5), "/dev/ttyACM0");  // an empty variable does not count
    EXPECT_FALSE(map.FromEnvironment(5));
    EXPECT_EQ(map.Device(6), "/dev/ttyACM1");
    EXPECT_EQ(map.Device(7), "/dev/serial/by-id/usb-adapter");
    EXPECT_EQ(map.Device(10), "/dev/ttyS3");
    EXPECT_EQ(map.Device(0), "");
    EXPECT_EQ(map.Device(11), "");
}

TEST(PortMap, saveThenLoad_keepsMapping) {
    PortMap a;
    a.Load("COM1=/dev/ttyUSB5\nCOM10=/dev/ttyAMA0\n");
    PortMap b;
    b.SetEnvironment([](const char*) -> const char* { return nullptr; });
    b.Load(a.Save());
    EXPECT_EQ(b.Device(1), "/dev/ttyUSB5");
    EXPECT_EQ(b.Device(10), "/dev/ttyAMA0");
    EXPECT_EQ(b.Device(2), "/dev/ttyUSB1");
}

}  // namespace
}  // namespace fenrola
