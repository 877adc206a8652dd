// The link's poll rules (nothing below one frame, the 1000-byte cap above 1024 waiting bytes, only
// the first frame of a read interpreted), opening by COM number and why an open failed, a
// vanished device, what the link logs, and the mapping of COM numbers to devices.
#include "link/serial_link.h"

#include <gtest/gtest.h>

#include <QLoggingCategory>
#include <QString>
#include <QStringList>

#include <cstdio>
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
        {0, 0, 0, false},       {101, 0, 101, false},    {102, 102, 0, true},
        {204, 204, 0, true},    {1001, 1001, 0, true},   {1024, 1024, 0, true},
        {1025, 1000, 25, true}, {1500, 1000, 500, true},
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
    ASSERT_TRUE(link.LastOpenError());
    EXPECT_EQ(link.LastOpenError()->kind, OpenError::Kind::NoSuchDevice);
    EXPECT_EQ(link.LastOpenError()->detail, error);
}

TEST_F(SerialLinkTest, open_failure_keepsKindAndDeviceUntilNextSuccess) {
    using Kind = OpenError::Kind;
    for (Kind kind : {Kind::NoSuchDevice, Kind::PermissionDenied, Kind::Busy, Kind::Other}) {
        SCOPED_TRACE(KindName(kind));
        opener.refused = {{"/dev/ttyUSB3", kind}};
        std::string error;
        EXPECT_FALSE(link.Open(4, &error));
        EXPECT_FALSE(link.IsOpen());
        const OpenError expected{kind, "/dev/ttyUSB3", MemoryPortOpener::Detail(kind)};
        ASSERT_TRUE(link.LastOpenError());
        EXPECT_EQ(*link.LastOpenError(), expected);
        EXPECT_EQ(error, expected.detail);

        EXPECT_TRUE(link.Open(0));  // nothing attempted, nothing forgotten
        EXPECT_EQ(link.LastOpenError(), expected);

        opener.refused.clear();
        EXPECT_TRUE(link.Open(4));
        EXPECT_FALSE(link.LastOpenError());
    }
}

// Takes every message while it lives, under the given logging rules.
class LogCapture {
  public:
    struct Line {
        QtMsgType type;
        QString category;
        QString text;
    };

    explicit LogCapture(const char* rules) {
        QLoggingCategory::setFilterRules(QString::fromLatin1(rules));
        current_ = this;
        previous_ = qInstallMessageHandler(&LogCapture::Handle);
    }
    ~LogCapture() {
        qInstallMessageHandler(previous_);
        current_ = nullptr;
        QLoggingCategory::setFilterRules(QString());
    }

    QStringList Texts(const char* category) const {
        QStringList texts;
        for (const Line& l : lines) {
            if (l.category == QLatin1String(category)) texts << l.text;
        }
        return texts;
    }
    // The first line of the category that contains the text.
    const Line* Find(const char* category, const QString& text) const {
        for (const Line& l : lines) {
            if (l.category == QLatin1String(category) && l.text.contains(text)) return &l;
        }
        return nullptr;
    }

    std::vector<Line> lines;

  private:
    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        current_->lines.push_back({type, QString::fromLatin1(context.category), text});
    }

    static inline LogCapture* current_ = nullptr;
    QtMessageHandler previous_ = nullptr;
};

// Lower-case hex bytes separated by spaces, made here rather than by the code under test.
QString Hex(const Frame& frame) {
    QStringList bytes;
    for (std::uint8_t b : frame) {
        char text[3];
        std::snprintf(text, sizeof text, "%02x", b);
        bytes << QString::fromLatin1(text);
    }
    return bytes.join(QLatin1Char(' '));
}

TEST_F(SerialLinkTest, frameTrace_showsEachFrameWithDirectionAndTick) {
    Frame answer = MakeFrame(0xB0);
    answer[7] = 0x5A;
    answer[kFrameSize - 1] = CheckByte(answer);
    {
        LogCapture log("fenrola.link.frames.debug=true");
        link.AdvanceTick();
        link.AdvanceTick();
        link.Send(MonitorRequest());
        port->Feed(answer);
        link.AdvanceTick();
        EXPECT_TRUE(link.Poll());
        EXPECT_EQ(log.Texts("fenrola.link.frames"),
                  QStringList(
                      {"tick 2 sent " + Hex(MonitorRequest()), "tick 3 received " + Hex(answer)}));
    }
    if (qEnvironmentVariableIsSet("QT_LOGGING_RULES")) {
        GTEST_SKIP() << "the trace's default cannot be seen under QT_LOGGING_RULES";
    }
    {
        LogCapture log("");  // the trace's own default
        link.Send(MonitorRequest());
        port->Feed(answer);
        EXPECT_TRUE(link.Poll());
        EXPECT_TRUE(log.Texts("fenrola.link.frames").isEmpty());
    }
}

TEST_F(SerialLinkTest, portEvents_loggedWithDeviceAndReason) {
    LogCapture log("fenrola.link.debug=true");
    opener.refused = {{"/dev/ttyUSB1", OpenError::Kind::Busy}};
    EXPECT_FALSE(link.Open(2));  // closes COM1 first
    opener.refused.clear();
    ASSERT_TRUE(link.Open(2));
    opener.last->SetLost(true);
    link.Poll();

    struct Expected {
        QtMsgType type;
        const char* text;
    };
    const Expected expected[] = {
        {QtInfoMsg, "closed /dev/ttyUSB0"},
        {QtWarningMsg, "/dev/ttyUSB1 - busy - Device or resource busy"},
        {QtInfoMsg, "opened COM 2 at /dev/ttyUSB1"},
        {QtWarningMsg, "/dev/ttyUSB1 went away"},
    };
    for (const Expected& e : expected) {
        const LogCapture::Line* line = log.Find("fenrola.link", QString::fromLatin1(e.text));
        ASSERT_NE(line, nullptr) << e.text << "\n"
                                 << log.Texts("fenrola.link").join('\n').toStdString();
        EXPECT_EQ(line->type, e.type) << e.text;
    }
}

TEST_F(SerialLinkTest, droppedBytes_loggedAtDebugOnly) {
    Frame bad = MakeFrame(0xB0);
    bad[kFrameSize - 1] ^= 0x01;
    const std::uint8_t surplus[] = {1, 2, 3};
    for (bool debug : {false, true}) {
        SCOPED_TRACE(debug);
        LogCapture log(debug ? "fenrola.link.debug=true" : "");
        port->Feed(bad);
        port->Feed(surplus);
        ASSERT_TRUE(link.Poll());  // still handed on: the caller decides what a bad frame means
        const QString all = log.Texts("fenrola.link").join('\n');
        EXPECT_EQ(all.contains("bad check byte"), debug) << all.toStdString();
        EXPECT_EQ(all.contains("dropped 3 bytes after the frame"), debug) << all.toStdString();
    }
}

TEST(PortMap, defaultsEnvironmentAndFile) {
    std::map<std::string, std::string> env = {{"FENROLA04_COM2", "/dev/pts/7"},
                                              {"FENROLA04_COM5", ""}};
    PortMap map;
    map.SetEnvironment([&env](const char* name) -> const char* {
        auto it = env.find(name);
        return it == env.end() ? nullptr : it->second.c_str();
    });
    map.Load(
        "# comment\nCOM3 = /dev/ttyUSB9\nCOM2=/dev/ttyS9\nCOM11=/dev/x\nCOMx=/dev/y\nCOM4\n"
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
