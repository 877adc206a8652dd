// Another program holds the unit's port by a UUCP lock file in /run/lock that is older than the
// half minute after which the serial port's own locking would take it over: fenrola04-cli refuses
// the port with status 1, names the process, and leaves the lock as it was; once that program has
// ended, the read goes through.
#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <string>

#include "cli_process.h"
#include "sim_process.h"

namespace fenrola {
namespace {

using testing::Cli;
using testing::CliResult;
using testing::SimProcess;

// The whole file with its modification time, to tell whether anything touched it.
std::string Snapshot(const QString& path) {
    struct stat st {};
    if (stat(QFile::encodeName(path).constData(), &st) != 0) return "missing";
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return "unreadable";
    return file.readAll().toStdString() + "@" + std::to_string(st.st_mtim.tv_sec) + "." +
           std::to_string(st.st_mtim.tv_nsec);
}

TEST(PortLockedByAnotherProgram, oldLockOfARunningProgram_refusedNamedAndKept) {
    const QString folder = QStringLiteral("/run/lock");
    if (!QFileInfo(folder).isDir() || access("/run/lock", W_OK) != 0)
        GTEST_SKIP() << "/run/lock cannot be written here";
    SimProcess sim;
    ASSERT_TRUE(sim.Device().startsWith(QStringLiteral("/dev/pts/"))) << sim.Device().toStdString();
    const QString lock =
        folder + "/LCK.." + sim.Device().mid(5).replace(QLatin1Char('/'), QLatin1Char('_'));
    ASSERT_FALSE(QFile::exists(lock)) << lock.toStdString();

    const pid_t holder = fork();
    if (holder == 0) {
        execlp("sleep", "sleep", "600", static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(holder, 0);
    struct Cleanup {
        pid_t pid;
        QString lock;
        ~Cleanup() {
            if (pid > 0) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
            QFile::remove(lock);
        }
    } cleanup{holder, lock};
    {
        QFile file(lock);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        char text[16];
        std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(holder));
        file.write(text);
    }
    timeval then{};
    gettimeofday(&then, nullptr);
    then.tv_sec -= 120;
    const timeval times[2] = {then, then};
    ASSERT_EQ(utimes(QFile::encodeName(lock).constData(), times), 0);
    const std::string before = Snapshot(lock);

    QTemporaryDir dir;
    const QString out = dir.filePath("out.ign");
    const CliResult refused = Cli({"read", "--port", sim.Device(), "-o", out});
    EXPECT_EQ(refused.status, 1);
    const QString said = sim.Device() + " cannot be opened: in use by process " +
                         QString::number(holder) + " (sleep)";
    EXPECT_TRUE(refused.err.contains(said)) << refused.err.toStdString();
    EXPECT_FALSE(QFile::exists(out));
    EXPECT_EQ(Snapshot(lock), before) << "the other program's lock was touched";

    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    cleanup.pid = -1;
    const CliResult read = Cli({"read", "--port", sim.Device(), "-o", out});
    EXPECT_EQ(read.status, 0) << read.err.toStdString();
    EXPECT_TRUE(QFile::exists(out));
}

}  // namespace
}  // namespace fenrola
