#include "sim/pty_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

#include "sim/log.h"
#include "sim/wideband_sender.h"

namespace fenrola::sim {
namespace {

// Short enough that paced bytes leave within about a millisecond of their time.
constexpr int kPollTimeoutMs = 1;

int g_wakeWrite = -1;

void OnStopSignal(int) {
    const int saved = errno;
    const char b = 's';
    [[maybe_unused]] const ssize_t n = write(g_wakeWrite, &b, 1);
    errno = saved;
}

// Reports a failed system call; returns false for the caller to pass on.
bool Fail(const char* what) {
    std::fprintf(stderr, "fenrola04-sim: %s: %s\n", what, std::strerror(errno));
    return false;
}

bool MakeRaw(int fd) {
    termios t{};
    if (tcgetattr(fd, &t) != 0) return false;
    cfmakeraw(&t);
    cfsetispeed(&t, B57600);
    cfsetospeed(&t, B57600);
    return tcsetattr(fd, TCSANOW, &t) == 0;
}

// The wake pipe and the signal dispositions held for the run, released in reverse order.
class StopSignals {
  public:
    ~StopSignals() {
        for (int sig : {SIGTERM, SIGINT}) sigaction(sig, &saved_[sig == SIGTERM ? 0 : 1], nullptr);
        g_wakeWrite = -1;
        for (int fd : {wake_[0], wake_[1]}) {
            if (fd >= 0) close(fd);
        }
    }

    bool Open() {
        if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) return Fail("pipe");
        g_wakeWrite = wake_[1];
        struct sigaction sa {};
        sa.sa_handler = OnStopSignal;
        sigemptyset(&sa.sa_mask);
        sigaction(SIGTERM, &sa, &saved_[0]);
        sigaction(SIGINT, &sa, &saved_[1]);
        return true;
    }

    int wake() const { return wake_[0]; }

  private:
    int wake_[2] = {-1, -1};
    struct sigaction saved_[2]{};
};

// One pseudo-terminal and the symlink to it, held for the run.
class PtyDevice {
  public:
    PtyDevice() = default;
    PtyDevice(const PtyDevice&) = delete;
    PtyDevice& operator=(const PtyDevice&) = delete;
    ~PtyDevice() {
        if (!linkPath_.empty()) RemoveLink();
        for (int fd : {slave_, master_}) {
            if (fd >= 0) close(fd);
        }
    }

    bool Open() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0) return Fail("posix_openpt");
        if (grantpt(master_) != 0 || unlockpt(master_) != 0) return Fail("grantpt");
        char name[256];
        if (ptsname_r(master_, name, sizeof name) != 0) return Fail("ptsname");
        slaveName_ = name;
        // Held open for the whole run so that the tool closing its end does not hang up the pty.
        slave_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (slave_ < 0) return Fail("open slave");
        if (!MakeRaw(slave_) || !MakeRaw(master_)) return Fail("raw mode");
        const int flags = fcntl(master_, F_GETFL);
        if (flags < 0 || fcntl(master_, F_SETFL, flags | O_NONBLOCK) != 0) {
            return Fail("non-blocking");
        }
        return true;
    }

    bool MakeLink(const std::string& path) {
        struct stat st {};
        // A link left behind by an earlier run that did not end cleanly is replaced.
        if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) unlink(path.c_str());
        if (symlink(slaveName_.c_str(), path.c_str()) != 0) return Fail(path.c_str());
        linkPath_ = path;
        return true;
    }

    int master() const { return master_; }
    const std::string& slaveName() const { return slaveName_; }

  private:
    void RemoveLink() {
        char target[256];
        const ssize_t n = readlink(linkPath_.c_str(), target, sizeof target - 1);
        // Only our own link: another run may have taken the name meanwhile.
        if (n >= 0 && std::string(target, static_cast<std::size_t>(n)) == slaveName_) {
            unlink(linkPath_.c_str());
        }
    }

    int master_ = -1;
    int slave_ = -1;
    std::string slaveName_;
    std::string linkPath_;
};

// The simulated wideband controller on its own pty: the sender's readings, written as the line
// takes them. Nobody may be reading: what the line does not take is dropped after a while, as a
// controller sends on whether anyone listens.
class WidebandLine {
  public:
    WidebandLine(const PtyDevice& pty, WidebandFormat format, bool afr)
        : pty_(pty), sender_(format, afr) {}

    void Serve(SimUnit& unit, std::int64_t nowMs) {
        if (sender_.IsDue(nowMs)) {
            unit.Update(nowMs);
            const std::vector<std::uint8_t> reading = sender_.Due(nowMs, unit.engine());
            constexpr std::size_t kMostPending = 1024;
            if (out_.size() + reading.size() > kMostPending) out_.clear();
            out_.insert(out_.end(), reading.begin(), reading.end());
        }
        if (out_.empty()) return;
        const ssize_t n = write(pty_.master(), out_.data(), out_.size());
        if (n > 0) out_.erase(out_.begin(), out_.begin() + n);
    }

  private:
    const PtyDevice& pty_;
    WidebandSender sender_;
    std::vector<std::uint8_t> out_;
};

// Says which faults the unit injected, and which bad requests it saw, since the last look.
class FaultLog {
  public:
    void Check(const SimCounters& c, std::int64_t nowMs) {
        Note(c.dropped, dropped_, "answers dropped", nowMs);
        Note(c.corrupted, corrupted_, "answers corrupted", nowMs);
        Note(c.badCheck, badCheck_, "requests ignored for their check byte", nowMs);
        Note(c.resyncs, resyncs_, "partial requests dropped after idle time", nowMs);
    }

  private:
    static void Note(std::uint32_t count, std::uint32_t& seen, const char* what,
                     std::int64_t nowMs) {
        if (count == seen) return;
        qCDebug(lcSim).nospace() << nowMs << " ms: " << count - seen << " " << what;
        seen = count;
    }

    std::uint32_t dropped_ = 0;
    std::uint32_t corrupted_ = 0;
    std::uint32_t badCheck_ = 0;
    std::uint32_t resyncs_ = 0;
};

// Serves the unit (and the wideband controller, when there is one) until a stop signal arrives.
void Serve(SimUnit& unit, const PtyDevice& pty, const StopSignals& stop, WidebandLine* wideband) {
    const auto start = std::chrono::steady_clock::now();
    const auto nowMs = [start] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now() - start)
            .count();
    };
    // The engine's ride and warm-up start with the process, not with the tool's first request.
    unit.Update(nowMs());
    std::vector<std::uint8_t> out;  // taken from the unit, not yet accepted by the pty
    FaultLog faults;
    std::uint8_t buf[4096];
    while (true) {
        pollfd fds[2] = {{pty.master(), POLLIN, 0}, {stop.wake(), POLLIN, 0}};
        if (poll(fds, 2, kPollTimeoutMs) < 0 && errno != EINTR) {
            Fail("poll");
            return;
        }
        if (fds[1].revents & POLLIN) return;
        if (fds[0].revents & POLLIN) {
            ssize_t n;
            while ((n = read(pty.master(), buf, sizeof buf)) > 0) {
                unit.Receive(std::span<const std::uint8_t>(buf, static_cast<std::size_t>(n)),
                             nowMs());
            }
        } else if (fds[0].revents & (POLLHUP | POLLERR)) {
            // A hang-up would repeat at once; wait instead of spinning on it.
            std::this_thread::sleep_for(std::chrono::milliseconds(kPollTimeoutMs));
        }
        if (out.empty()) {
            out.resize(unit.Available(nowMs()));
            out.resize(unit.Take(out, nowMs()));
        }
        if (!out.empty()) {
            const ssize_t n = write(pty.master(), out.data(), out.size());
            if (n > 0) out.erase(out.begin(), out.begin() + n);
        }
        if (wideband) wideband->Serve(unit, nowMs());
        faults.Check(unit.counters(), nowMs());
    }
}

std::uint32_t PageRequests(const SimCounters& c, std::uint8_t base) {
    std::uint32_t n = 0;
    for (int p = 0; p < kPageCount; ++p) n += c.requests[static_cast<std::size_t>(base + p)];
    return n;
}

}  // namespace

int RunOnPty(SimUnit& unit, const SimOptions& options) {
    const std::string& linkPath = options.linkPath;
    std::signal(SIGPIPE, SIG_IGN);
    StopSignals stop;
    if (!stop.Open()) return 1;
    PtyDevice pty;
    if (!pty.Open()) return 1;
    if (!linkPath.empty() && !pty.MakeLink(linkPath)) return 1;
    PtyDevice widebandPty;
    std::optional<WidebandLine> wideband;
    if (!options.widebandLink.empty()) {
        if (!widebandPty.Open() || !widebandPty.MakeLink(options.widebandLink)) return 1;
        wideband.emplace(widebandPty, options.widebandFormat, options.widebandAfr);
    }

    std::printf("%s\n", pty.slaveName().c_str());
    std::fflush(stdout);
    std::fprintf(stderr, "fenrola04-sim: serving on %s\n", pty.slaveName().c_str());
    qCDebug(lcSim).nospace() << "pty " << pty.slaveName().c_str() << ", raw at 57600 baud"
                             << (linkPath.empty() ? "" : ", linked as ") << linkPath.c_str();

    if (wideband) {
        std::fprintf(stderr, "fenrola04-sim: wideband controller (%s) on %s\n",
                     std::string(FormatName(options.widebandFormat)).c_str(),
                     widebandPty.slaveName().c_str());
    }

    Serve(unit, pty, stop, wideband ? &*wideband : nullptr);

    const SimCounters& c = unit.counters();
    std::fprintf(stderr,
                 "fenrola04-sim: stopped; monitor requests %u, page reads %u, page writes %u; "
                 "%u answers sent, %u dropped, %u corrupted, %u bad requests; %u held back "
                 "(%u monitor)\n",
                 c.requests[command::kMonitor], PageRequests(c, command::kReadPage),
                 PageRequests(c, command::kWritePage), c.answersSent, c.dropped, c.corrupted,
                 c.badCheck, c.held, c.heldMonitor);
    return 0;
}

}  // namespace fenrola::sim
