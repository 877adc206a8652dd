// The link's poll rules (nothing below one frame, the 1000-byte cap above 1024 waiting bytes, the
// answer found however its bytes arrive: in pieces, behind the tail of a late answer, together
// with another; what waits dropped when a request goes out), opening by COM number and why an
// open failed, a vanished device, what the link logs, and the mapping of COM numbers to devices.
#include "link/serial_link.h"

#include <gtest/gtest.h>

#include <QLoggingCategory>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <functional>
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

// A monitor answer whose payload starts with the given byte, so that answers can be told apart.
Frame Answer(std::uint8_t first_payload, std::uint8_t command = 0xB0) {
    const std::uint8_t payload[] = {first_payload, 0x5A, 0xC3};
    return MakeFrame(command, payload);
}

std::vector<std::uint8_t> Bytes(const Frame& frame, std::size_t from = 0,
                                std::size_t to = kFrameSize) {
    return {frame.begin() + static_cast<std::ptrdiff_t>(from),
            frame.begin() + static_cast<std::ptrdiff_t>(to)};
}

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
        SCOPED_TRACE(c.waiting);
        SerialLink fresh{opener, ports};
        ASSERT_TRUE(fresh.Open(1));
        // An answer followed by filler that holds no frame.
        std::vector<std::uint8_t> bytes = Bytes(Answer(1));
        bytes.resize(c.waiting);
        opener.last->Feed(bytes);
        const auto frame = fresh.Poll();
        EXPECT_EQ(frame.has_value(), c.frame);
        EXPECT_EQ(fresh.LastReadCount(), c.read);
        EXPECT_EQ(opener.last->BytesWaiting(), c.left);
    }
}

// Bytes as an adapter delivers them, one batch before each poll, and the frame each poll takes
// (the payload's first byte; 0 for none). A: the answer waited for, S: a late answer before it.
TEST_F(SerialLinkTest, poll_findsTheAnswerHoweverTheBytesArrive) {
    const Frame s = Answer(0x51), a = Answer(0xA1, 0xC3);
    Frame damaged = Answer(0xD1);
    damaged[40] ^= 0x08;
    const Frame echo = MakeFrame(0x43);  // a request the line gave back
    auto join = [](std::initializer_list<std::vector<std::uint8_t>> parts) {
        std::vector<std::uint8_t> all;
        for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    struct Case {
        const char* name;
        std::vector<std::vector<std::uint8_t>> batches;
        std::vector<std::uint8_t> taken;
    };
    const Case cases[] = {
        {"whole", {Bytes(a)}, {0xA1}},
        {"in three pieces", {Bytes(a, 0, 40), Bytes(a, 40, 80), Bytes(a, 80)}, {0, 0, 0xA1}},
        {"101 bytes, then the last", {Bytes(a, 0, 101), Bytes(a, 101)}, {0, 0xA1}},
        {"tail of a late answer in front", {join({Bytes(s, 48), Bytes(a)})}, {0xA1}},
        {"tail in front, the answer in pieces",
         {join({Bytes(s, 60), Bytes(a, 0, 30)}), Bytes(a, 30, 90), Bytes(a, 90)},
         {0, 0, 0xA1}},
        {"a late answer and the answer in one read", {join({Bytes(s), Bytes(a)})}, {0x51}},
        {"both in one read, the second on the next tick",
         {join({Bytes(s), Bytes(a)}), {}},
         {0x51, 0xA1}},
        {"damaged answer, then a good one", {join({Bytes(damaged), Bytes(a)})}, {0xA1}},
        {"echo of the request in front", {join({Bytes(echo), Bytes(a)})}, {0xA1}},
        {"noise, then the answer in the next read",
         {std::vector<std::uint8_t>(300, 0xB0), Bytes(a)},
         {0, 0xA1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SerialLink fresh{opener, ports};
        ASSERT_TRUE(fresh.Open(1));
        ASSERT_EQ(c.batches.size(), c.taken.size());
        for (std::size_t i = 0; i < c.batches.size(); ++i) {
            opener.last->Feed(c.batches[i]);
            const auto frame = fresh.Poll();
            EXPECT_EQ(frame ? Payload(*frame)[0] : 0, c.taken[i]) << "poll " << i;
            if (frame) {
                EXPECT_TRUE(FrameIsCorrect(*frame));
            }
        }
    }
}

TEST_F(SerialLinkTest, send_dropsWhatWaitsSoThatOnlyLaterBytesCount) {
    const Frame s = Answer(0x51), a = Answer(0xA1);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> before_send;
        bool poll_before;  // whether a poll took part of it into the link first
    };
    const Case cases[] = {
        {"part of a late answer at the port", Bytes(s, 0, 70), false},
        {"a whole late answer at the port", Bytes(s), false},
        {"a second answer kept by the link",
         [&] {
             auto b = Bytes(s);
             auto more = Bytes(s);
             b.insert(b.end(), more.begin(), more.end());
             return b;
         }(),
         true},
        {"part of an answer kept by the link",
         [&] {
             auto b = Bytes(s, 0, 60);
             auto more = Bytes(s, 0, 50);
             b.insert(b.end(), more.begin(), more.end());
             return b;
         }(),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SerialLink fresh{opener, ports};
        ASSERT_TRUE(fresh.Open(1));
        opener.last->Feed(c.before_send);
        if (c.poll_before) fresh.Poll();
        fresh.Send(MonitorRequest());
        EXPECT_EQ(fresh.Kept(), 0u);
        EXPECT_EQ(opener.last->BytesWaiting(), 0u);
        opener.last->Feed(Bytes(a, 0, 50));
        EXPECT_FALSE(fresh.Poll());
        opener.last->Feed(Bytes(a, 50));
        const auto frame = fresh.Poll();
        ASSERT_TRUE(frame);
        EXPECT_EQ(*frame, a);
    }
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

// A vanished device is tried again every kReopenTicks ticks until it opens; the bytes of the old
// port are not taken for the new one, and a failed try is no open error of the user's choosing.
TEST_F(SerialLinkTest, vanishedDevice_triedAgainAboutOnceASecondUntilBack) {
    Feed(160, 0x11);  // no frame; its tail is kept as the start of one
    EXPECT_FALSE(link.Poll());
    ASSERT_EQ(link.Kept(), kFrameSize - 1);
    port->SetLost(true);
    EXPECT_FALSE(link.Poll());
    ASSERT_FALSE(link.IsOpen());
    EXPECT_EQ(link.Awaited(), "/dev/ttyUSB0");
    opener.missing = {"/dev/ttyUSB0"};
    std::vector<int> tries;  // the ticks after the loss on which the device was tried
    for (int tick = 1; tick <= 3 * SerialLink::kReopenTicks; ++tick) {
        const std::size_t asked = opener.opened.size();
        EXPECT_FALSE(link.Reopen());
        if (opener.opened.size() > asked) tries.push_back(tick);
    }
    const int every = SerialLink::kReopenTicks;
    EXPECT_EQ(tries, (std::vector<int>{every, 2 * every, 3 * every}));
    EXPECT_FALSE(link.LastOpenError());  // waiting is not a failure to report
    EXPECT_EQ(link.Awaited(), "/dev/ttyUSB0");

    opener.missing.clear();
    int opened_after = 0;
    while (!link.Reopen() && opened_after < 2 * every) ++opened_after;
    EXPECT_EQ(opened_after, every - 1);
    ASSERT_TRUE(link.IsOpen());
    EXPECT_EQ(opener.opened.back(), "/dev/ttyUSB0");
    EXPECT_TRUE(link.Awaited().empty());
    EXPECT_EQ(link.Kept(), 0u);
    EXPECT_FALSE(link.Reopen());  // nothing more to wait for

    // The new port carries answers as the first did.
    opener.last->Feed(Bytes(Answer(7)));
    const auto frame = link.Poll();
    ASSERT_TRUE(frame);
    EXPECT_EQ(*frame, Answer(7));
}

// Waiting ends when the technician closes the port or opens another; a device that could not be
// opened in the first place is not waited for.
TEST_F(SerialLinkTest, reopen_stopsOnCloseOrAnotherOpen) {
    struct Case {
        const char* name;
        std::function<void(SerialLink&)> act;
        std::size_t opens_after;  // opens asked for after the act
    };
    const Case cases[] = {
        {"closed", [](SerialLink& l) { l.Close(); }, 0},
        {"anotherCom", [](SerialLink& l) { l.Open(2); }, 1},
        {"aDevice", [](SerialLink& l) { l.OpenDevice("/dev/ttyACM0"); }, 1},
        {"aFailedOpen", [](SerialLink& l) { l.Open(3); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SerialLink fresh{opener, ports};
        ASSERT_TRUE(fresh.Open(1));
        opener.last->SetLost(true);
        fresh.Poll();
        ASSERT_EQ(fresh.Awaited(), "/dev/ttyUSB0");
        opener.missing = {"/dev/ttyUSB2"};
        const std::size_t before = opener.opened.size();
        c.act(fresh);
        EXPECT_TRUE(fresh.Awaited().empty());
        for (int i = 0; i < 3 * SerialLink::kReopenTicks; ++i) EXPECT_FALSE(fresh.Reopen());
        EXPECT_EQ(opener.opened.size() - before, c.opens_after);
        opener.missing.clear();
    }
    opener.missing = {"/dev/ttyUSB0"};
    SerialLink never{opener, ports};
    EXPECT_FALSE(never.Open(1));
    const std::size_t before = opener.opened.size();
    for (int i = 0; i < 3 * SerialLink::kReopenTicks; ++i) EXPECT_FALSE(never.Reopen());
    EXPECT_EQ(opener.opened.size(), before);
    EXPECT_TRUE(never.Awaited().empty());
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
    for (int i = 0; i < SerialLink::kReopenTicks; ++i) link.Reopen();
    ASSERT_TRUE(link.IsOpen());

    struct Expected {
        QtMsgType type;
        const char* text;
    };
    const Expected expected[] = {
        {QtInfoMsg, "closed /dev/ttyUSB0"},
        {QtWarningMsg, "/dev/ttyUSB1 - busy - Device or resource busy"},
        {QtInfoMsg, "opened COM 2 at /dev/ttyUSB1"},
        {QtWarningMsg, "/dev/ttyUSB1 went away"},
        {QtInfoMsg, "/dev/ttyUSB1 is back"},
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
        SerialLink fresh{opener, ports};
        ASSERT_TRUE(fresh.Open(1));
        LogCapture log(debug ? "fenrola.link.debug=true" : "");
        opener.last->Feed(surplus);
        opener.last->Feed(MakeFrame(0xB0));
        opener.last->Feed(bad);
        ASSERT_TRUE(fresh.Poll());
        EXPECT_FALSE(fresh.Poll());  // the damaged one is no frame
        fresh.Send(MonitorRequest());
        const QString all = log.Texts("fenrola.link").join('\n');
        EXPECT_EQ(all.contains("dropped 3 bytes before a frame"), debug) << all.toStdString();
        EXPECT_EQ(all.contains("dropped 1 bytes that hold no frame"), debug) << all.toStdString();
        EXPECT_EQ(all.contains("dropped 101 stale bytes"), debug) << all.toStdString();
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
