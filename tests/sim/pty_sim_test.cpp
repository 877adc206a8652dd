// The simulated unit's executable on a real pseudo-terminal: it announces the device as its only
// stdout line, answers a monitor request written to that device with a correct monitor frame, keeps
// the --link symlink while running, paces its answer like the line when asked, and removes it on
// SIGTERM, exits 0 on SIGTERM, exits 2 on a bad option, reports a held engine point, and sends
// its lambda on the wideband controller's own terminal. Built only when the build names the
// executable in FENROLA_SIM_EXE.
#ifdef FENROLA_SIM_EXE

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "link/frame.h"
#include "link/qt_serial_port.h"
#include "monitor/monitor_frame.h"
#include "sim/fuel_cell.h"
#include "sim/sim_unit.h"
#include "wideband/mts_decoder.h"
#include "wideband/text_line_decoder.h"
#include "wideband/wideband_input.h"

namespace fenrola {
namespace {

// A running simulator process with its stdout pipe; killed if a test ends early.
class SimProcess {
  public:
    explicit SimProcess(std::vector<std::string> args) {
        int out[2];
        if (pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            std::vector<char*> argv;
            std::string exe = FENROLA_SIM_EXE;
            argv.push_back(exe.data());
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(exe.c_str(), argv.data());
            _exit(127);
        }
        close(out[1]);
        stdout_ = out[0];
    }
    ~SimProcess() {
        if (stdout_ >= 0) close(stdout_);
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    // The first stdout line, waiting up to timeoutMs for it.
    std::string ReadLine(int timeoutMs) {
        std::string line;
        char c;
        while (WaitReadable(stdout_, timeoutMs) && read(stdout_, &c, 1) == 1) {
            if (c == '\n') return line;
            line += c;
        }
        return line;
    }

    // Exit code after the signal, or -1 when it does not exit normally in time.
    int StopWith(int sig, int timeoutMs) {
        kill(pid_, sig);
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        int status = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            usleep(5000);
        }
        return -1;
    }

    int WaitExit(int timeoutMs) { return StopWith(0, timeoutMs); }

    static bool WaitReadable(int fd, int timeoutMs) {
        pollfd p{fd, POLLIN, 0};
        return poll(&p, 1, timeoutMs) > 0 && (p.revents & (POLLIN | POLLHUP));
    }

  private:
    pid_t pid_ = -1;
    int stdout_ = -1;
};

int OpenRaw(const std::string& device) {
    const int fd = open(device.c_str(), O_RDWR | O_NOCTTY);
    if (fd < 0) return fd;
    termios t{};
    tcgetattr(fd, &t);
    cfmakeraw(&t);
    tcsetattr(fd, TCSANOW, &t);
    return fd;
}

// Reads one whole frame, waiting up to timeoutMs in all.
std::vector<std::uint8_t> ReadFrame(int fd, int timeoutMs) {
    std::vector<std::uint8_t> bytes;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (bytes.size() < kFrameSize && std::chrono::steady_clock::now() < deadline) {
        if (!SimProcess::WaitReadable(fd, 50)) continue;
        std::uint8_t buf[kFrameSize];
        const ssize_t n = read(fd, buf, kFrameSize - bytes.size());
        if (n > 0) bytes.insert(bytes.end(), buf, buf + n);
    }
    return bytes;
}

TEST(PtySim, answersAMonitorRequestAndStopsCleanlyOnSigterm) {
    const std::string link = testing::TempDir() + "fenrola04_sim_test_link";
    SimProcess sim({"--rpm", "3456", "--pace", "--link", link});
    const std::string device = sim.ReadLine(5000);
    ASSERT_EQ(device.rfind("/dev/pts/", 0), 0u) << "first line: " << device;

    char target[256];
    const ssize_t n = readlink(link.c_str(), target, sizeof target);
    ASSERT_GT(n, 0);
    EXPECT_EQ(std::string(target, static_cast<std::size_t>(n)), device);

    const int fd = OpenRaw(link);
    ASSERT_GE(fd, 0);
    const Frame request = MonitorRequest();
    const auto sent = std::chrono::steady_clock::now();
    ASSERT_EQ(write(fd, request.data(), request.size()), static_cast<ssize_t>(kFrameSize));
    const auto bytes = ReadFrame(fd, 2000);
    const auto took = std::chrono::steady_clock::now() - sent;
    close(fd);
    ASSERT_EQ(bytes.size(), kFrameSize);
    // The pty itself is instantaneous; --pace must stretch the frame to the line's 17.7 ms.
    EXPECT_GE(took, std::chrono::milliseconds(16));
    Frame answer;
    std::copy(bytes.begin(), bytes.end(), answer.begin());
    EXPECT_EQ(answer[0], 0xB0);
    EXPECT_TRUE(FrameIsCorrect(answer));
    EXPECT_EQ(ParseMonitorFrame(answer).rpm, 3456);
    EXPECT_EQ(answer[100], 38);

    EXPECT_EQ(sim.StopWith(SIGTERM, 3000), 0);
    struct stat st {};
    EXPECT_NE(lstat(link.c_str(), &st), 0) << "the link is removed at exit";
}

TEST(PtySim, keepsAnsweringAfterTheToolReopensTheDevice) {
    SimProcess sim({});
    const std::string device = sim.ReadLine(5000);
    ASSERT_FALSE(device.empty());
    for (int round = 0; round < 2; ++round) {
        const int fd = OpenRaw(device);
        ASSERT_GE(fd, 0);
        const Frame request = MakeFrame(command::kReadPage + 1);
        ASSERT_EQ(write(fd, request.data(), request.size()), static_cast<ssize_t>(kFrameSize));
        const auto bytes = ReadFrame(fd, 2000);
        close(fd);
        ASSERT_EQ(bytes.size(), kFrameSize) << "round " << round;
        EXPECT_EQ(bytes[0], 0xC1);
    }
    EXPECT_EQ(sim.StopWith(SIGINT, 3000), 0);
}

TEST(PtySim, heldEnginePoint_isReportedWithTheMapInUse) {
    SimProcess sim({"--hold", "3000:20:40", "--iap-map"});
    const std::string device = sim.ReadLine(5000);
    ASSERT_FALSE(device.empty());
    const int fd = OpenRaw(device);
    ASSERT_GE(fd, 0);
    const Frame request = MonitorRequest();
    ASSERT_EQ(write(fd, request.data(), request.size()), static_cast<ssize_t>(kFrameSize));
    const auto bytes = ReadFrame(fd, 2000);
    close(fd);
    ASSERT_EQ(bytes.size(), kFrameSize);
    Frame answer;
    std::copy(bytes.begin(), bytes.end(), answer.begin());
    ASSERT_TRUE(FrameIsCorrect(answer));
    const MonitorValues v = ParseMonitorFrame(answer);
    EXPECT_EQ(v.rpm, 3000);
    EXPECT_EQ(v.tpPercent, 20);
    EXPECT_EQ(v.iapPercent, 40);
    EXPECT_EQ(v.mapInactive, 0);
    EXPECT_EQ(v.tpLoad, 0);
    EXPECT_EQ(sim.StopWith(SIGTERM, 3000), 0);
}

// The wideband controller's terminal behind its link: a held cell's lambda, the need over the
// cell's value, read back by the tool's decoders as lambda and as AFR lines and as MTS packets.
TEST(PtySim, widebandLink_sendsTheHeldCellsLambdaInEachFormat) {
    // The factory cell the held point runs on, as the simulator's own unit has it.
    sim::SimUnit reference;
    reference.engine().Hold(3000, 20, 40);
    reference.Update(0);
    const int cell = sim::CellValue(reference.memory(), reference.engine().state().probeCell);
    const double lambda = 130.0 / cell;
    ASSERT_TRUE(LambdaInRange(lambda)) << cell;

    const struct {
        std::vector<std::string> options;
        bool mts, afr;
    } cases[] = {
        {{}, false, false},
        {{"--wideband-afr"}, false, true},
        {{"--wideband-format", "mts"}, true, false},
    };
    for (const auto& c : cases) {
        char folder[] = "/tmp/fenrola-wideband-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        const std::string link = std::string(folder) + "/wideband";
        std::vector<std::string> args = {"--hold",         "3000:20:40", "--need",     "130",
                                         "--lambda-noise", "0",          "--wideband", link};
        args.insert(args.end(), c.options.begin(), c.options.end());
        SimProcess sim(args);
        ASSERT_FALSE(sim.ReadLine(5000).empty());
        const int fd = OpenRaw(link);
        ASSERT_GE(fd, 0) << link;
        tcflush(fd, TCIFLUSH);  // what came while nobody read, as the real port drops it

        std::unique_ptr<WidebandDecoder> decoder;
        if (c.mts) {
            decoder = std::make_unique<MtsDecoder>();
        } else {
            decoder = std::make_unique<TextLineDecoder>(c.afr, 14.7);
        }
        std::vector<WidebandSample> out;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(3000);
        while (out.size() < 5 && std::chrono::steady_clock::now() < deadline) {
            if (!SimProcess::WaitReadable(fd, 50)) continue;
            std::uint8_t buf[256];
            const ssize_t n = read(fd, buf, sizeof buf);
            if (n > 0) decoder->Feed(std::span(buf, static_cast<std::size_t>(n)), out);
        }
        close(fd);
        ASSERT_GE(out.size(), 5u) << "mts " << c.mts << " afr " << c.afr;
        for (const WidebandSample& s : out) {
            EXPECT_EQ(s.status, WidebandStatus::kLambda);
            EXPECT_NEAR(s.lambda, lambda, c.afr ? 0.001 : 0.0006) << "mts " << c.mts;
        }
        EXPECT_EQ(sim.StopWith(SIGTERM, 3000), 0);
        struct stat st {};
        EXPECT_NE(lstat(link.c_str(), &st), 0) << "the link is removed at exit";
        rmdir(folder);
    }
}

// The tool's side on the real port: the input reads the controller on its tick, goes stale when
// the simulator stops (its terminal hangs up and the link goes away), tries the name again every
// second, and reads the next simulator's controller under the same name.
TEST(PtySim, widebandInput_readsTheRealPortAndFindsTheControllerAgainAfterARestart) {
    int argc = 1;
    char name[] = "test_sim";
    char* argv[] = {name, nullptr};
    std::unique_ptr<QCoreApplication> app;
    if (!QCoreApplication::instance()) app = std::make_unique<QCoreApplication>(argc, argv);
    char folder[] = "/tmp/fenrola-wideband-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string link = std::string(folder) + "/wideband";
    const std::vector<std::string> args = {"--hold", "3000:20:40",        "--wideband",
                                           link,     "--wideband-format", "mts"};
    QtSerialPortOpener opener({}, 19200);
    WidebandInput input(opener);
    QElapsedTimer clock;
    clock.start();
    // Ticks of 20 ms until the condition holds or the time is up.
    const auto tickUntil = [&](auto done, std::int64_t forMs) {
        const std::int64_t end = clock.elapsed() + forMs;
        while (!done() && clock.elapsed() < end) {
            QCoreApplication::processEvents();
            input.Tick(clock.elapsed());
            usleep(20000);
        }
        return done();
    };
    const auto lambdaFresh = [&] { return input.Reading(clock.elapsed()).Lambda().has_value(); };

    auto sim = std::make_unique<SimProcess>(args);
    ASSERT_FALSE(sim->ReadLine(5000).empty());
    ASSERT_TRUE(input.Open(link, std::make_unique<MtsDecoder>(), clock.elapsed()));
    ASSERT_TRUE(tickUntil(lambdaFresh, 3000));

    EXPECT_EQ(sim->StopWith(SIGTERM, 3000), 0);
    sim.reset();
    EXPECT_TRUE(tickUntil([&] { return !input.IsOpen(); }, 3000)) << "the hang-up is noticed";
    EXPECT_TRUE(input.Awaited());
    EXPECT_TRUE(tickUntil([&] { return !input.Reading(clock.elapsed()).fresh; }, 2000));

    sim = std::make_unique<SimProcess>(args);
    ASSERT_FALSE(sim->ReadLine(5000).empty());
    EXPECT_TRUE(tickUntil(lambdaFresh, 4000)) << "found again under the same name";
    EXPECT_TRUE(input.IsOpen());
    input.Close();
    EXPECT_EQ(sim->StopWith(SIGTERM, 3000), 0);
    rmdir(folder);
}

TEST(PtySim, badOption_exitsWith2AndPrintsNothing) {
    SimProcess sim({"--drop", "2"});
    EXPECT_EQ(sim.ReadLine(5000), "");
    EXPECT_EQ(sim.WaitExit(5000), 2);
}

}  // namespace
}  // namespace fenrola

#endif  // FENROLA_SIM_EXE
