// Other programs' lock files on a serial device: the lock file names a device may have, the PID
// read from each form a lock is written in, and the real opener on a pseudo-terminal whose lock
// file (in a lock folder of the test's own) is of a running process, of one that is gone, or names
// none. A running process's lock refuses the device whatever its age, names the process, and is
// left byte for byte and time for time as it was; any other lock lets the port open.
#include "link/port_lock.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include "link/qt_serial_port.h"
#include "pty.h"

namespace fenrola {
namespace {

using testing::Pty;

std::string Binary(std::int32_t pid) {
    std::string bytes(sizeof pid, '\0');
    std::memcpy(bytes.data(), &pid, sizeof pid);
    return bytes;
}

TEST(LockFilePid, eachFormOfTheLock) {
    struct Case {
        const char* name;
        std::string content;
        std::optional<int> pid;
    };
    const Case cases[] = {
        {"textPaddedToTen", "      4321\n", 4321},
        {"textBare", "4321", 4321},
        {"textWithBlanksAndCarriageReturn", "\t 4321 \r\n", 4321},
        {"qtForm", "4321\nserialmon\nbench-pc\n", 4321},
        {"binary", Binary(4321), 4321},
        {"binaryWithANewlineByte", Binary(10), 10},
        {"garbage", "locked by somebody\n", std::nullopt},
        {"empty", "", std::nullopt},
        {"zero", "         0\n", std::nullopt},
        {"negativeText", "-4321\n", std::nullopt},
        {"negativeBinary", Binary(-2), std::nullopt},
        {"beyondAnInt", "99999999999\n", std::nullopt},
        {"digitsThenWords", "4321 serialmon\n", std::nullopt},
        {"fiveBinaryBytes", Binary(4321) + "x", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LockFilePid(c.content), c.pid) << c.name;
    }
}

TEST(LockFileNames, withoutDevAndSlashesAsUnderscores) {
    EXPECT_EQ(LockFileNames("/dev/ttyUSB7"), std::vector<std::string>{"LCK..ttyUSB7"});
    EXPECT_EQ(LockFileNames("ttyUSB7"), std::vector<std::string>{"LCK..ttyUSB7"});
    EXPECT_EQ(LockFileNames("/dev/pts/93"), std::vector<std::string>{"LCK..pts_93"});
}

// A child process that runs until the test ends, as another program holding the port.
class Sleeper {
  public:
    Sleeper() {
        pid_ = fork();
        if (pid_ == 0) {
            execlp("sleep", "sleep", "600", static_cast<char*>(nullptr));
            _exit(127);
        }
        // Until the child has become sleep it still bears the test's name.
        for (int i = 0; i < 5000 && pid_ > 0 && ProcessName(pid_) != "sleep"; ++i) usleep(1000);
    }
    ~Sleeper() { Stop(); }
    Sleeper(const Sleeper&) = delete;
    Sleeper& operator=(const Sleeper&) = delete;
    pid_t pid() const { return pid_; }
    // Ends and reaps it: its PID then names no process.
    void Stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

  private:
    pid_t pid_ = -1;
};

// A PID whose process has ended and been reaped.
pid_t GonePid() {
    const pid_t pid = fork();
    if (pid == 0) _exit(0);
    waitpid(pid, nullptr, 0);
    return pid;
}

std::string Padded(int pid) {
    std::ostringstream text;
    text.width(10);
    text << pid;
    return text.str() + "\n";
}

struct FileState {
    std::string bytes;
    timespec mtime{};
    bool operator==(const FileState& o) const {
        return bytes == o.bytes && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec;
    }
};

std::optional<FileState> State(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return FileState{bytes.str(), st.st_mtim};
}

void Write(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Sets the file's times the given number of seconds back.
void Age(const std::string& path, int seconds) {
    timeval now{};
    gettimeofday(&now, nullptr);
    now.tv_sec -= seconds;
    const timeval times[2] = {now, now};
    ASSERT_EQ(utimes(path.c_str(), times), 0);
}

// The opener on a pseudo-terminal, looking for lock files in a folder of the test's own.
class OtherProgramsLock : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (!QCoreApplication::instance()) app_ = std::make_unique<QCoreApplication>(argc_, argv_);
    }
    static void TearDownTestSuite() { app_.reset(); }

    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        ASSERT_FALSE(pty_.slave().empty());
        ASSERT_GT(sleeper_.pid(), 0);
    }
    std::string LockPath() const {
        return folder_.filePath(QString::fromStdString(LockFileNames(pty_.slave()).front()))
            .toStdString();
    }
    std::unique_ptr<Port> Open(OpenError* error) {
        QtSerialPortOpener opener({folder_.path().toStdString()});
        return opener.Open(pty_.slave(), error);
    }

    QTemporaryDir folder_;
    Pty pty_;
    Sleeper sleeper_;

  private:
    static inline int argc_ = 1;
    static inline char name_[] = "test_link";
    static inline char* argv_[] = {name_, nullptr};
    static inline std::unique_ptr<QCoreApplication> app_;
};

TEST_F(OtherProgramsLock, runningProcessRefusesAndIsNamed_anyOtherLockLetsThePortOpen) {
    const int sleeping = sleeper_.pid();
    struct Case {
        const char* name;
        std::string content;
        int holder;  // 0: the port opens
    };
    const Case cases[] = {
        {"textPadded", Padded(sleeping), sleeping},
        {"textBare", std::to_string(sleeping), sleeping},
        {"binary", Binary(sleeping), sleeping},
        {"qtForm", std::to_string(sleeping) + "\nsleep\nbench-pc\n", sleeping},
        // Another user's process as well (init), which this one may not signal unless root.
        {"initProcess", Padded(1), 1},
        {"goneText", Padded(GonePid()), 0},
        {"goneBinary", Binary(GonePid()), 0},
        {"garbage", "in use\n", 0},
        {"empty", "", 0},
        // This process's own lock is not another program's.
        {"thisProcess", Padded(getpid()), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(LockPath(), c.content);
        Age(LockPath(), 5);
        const std::optional<FileState> before = State(LockPath());
        ASSERT_TRUE(before);
        OpenError error;
        std::unique_ptr<Port> port = Open(&error);
        if (c.holder == 0) {
            EXPECT_NE(port, nullptr) << error.detail;
        } else {
            EXPECT_EQ(port, nullptr);
            EXPECT_EQ(error.kind, OpenError::Kind::Busy);
            EXPECT_EQ(error.device, pty_.slave());
            EXPECT_EQ(error.holder_pid, c.holder);
            if (c.holder == sleeping) {
                EXPECT_EQ(error.holder_name, "sleep");
                EXPECT_EQ(HolderText(error), std::to_string(sleeping) + " (sleep)");
            }
            EXPECT_NE(error.detail.find(LockPath()), std::string::npos) << error.detail;
        }
        EXPECT_EQ(State(LockPath()), before) << "the lock was changed";
    }
}

// Qt's own lock gives way to a lock older than 30 s; a running program's lock does not.
TEST_F(OtherProgramsLock, lockOlderThanHalfAMinute_ofARunningProcess_stillRefuses) {
    Write(LockPath(), Padded(sleeper_.pid()));
    Age(LockPath(), 3600);
    const std::optional<FileState> before = State(LockPath());
    OpenError error;
    EXPECT_EQ(Open(&error), nullptr);
    EXPECT_EQ(error.kind, OpenError::Kind::Busy);
    EXPECT_EQ(error.holder_pid, sleeper_.pid());
    EXPECT_EQ(State(LockPath()), before);

    // The program ends: its lock is stale now and the port opens beside it, the lock kept.
    sleeper_.Stop();
    EXPECT_NE(Open(&error), nullptr) << error.detail;
    EXPECT_EQ(State(LockPath()), before);
}

// Opened by a link (as under /dev/serial/by-id), the device is held by the lock of its node.
TEST_F(OtherProgramsLock, deviceOpenedByALink_lockOfTheNodeItLeadsToRefuses) {
    const QString link = folder_.filePath("adapter");
    ASSERT_TRUE(QFile::link(QString::fromStdString(pty_.slave()), link));
    Write(LockPath(), Padded(sleeper_.pid()));
    QtSerialPortOpener opener({folder_.path().toStdString()});
    OpenError error;
    EXPECT_EQ(opener.Open(link.toStdString(), &error), nullptr);
    EXPECT_EQ(error.holder_pid, sleeper_.pid());
    EXPECT_EQ(error.device, link.toStdString());
}

}  // namespace
}  // namespace fenrola
