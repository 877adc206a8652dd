// The tests' own server: a test process killed with SIGKILL leaves its server running and its
// folder behind, and the next start stops that server and removes the folder; a folder whose
// owner still runs, or that names no owner, is left alone.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "pg_server.h"

namespace fenrola {
namespace {

constexpr int kWaitMs = 120000;

// Whether a process runs (a zombie does not count).
bool Running(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return false;
    const QByteArray text = stat.readAll();
    const char state = text.at(text.lastIndexOf(')') + 2);
    return state != 'Z' && state != 'X';
}

qint64 Postmaster(const QString& folder) {
    QFile file(folder + QStringLiteral("/data/postmaster.pid"));
    if (!file.open(QIODevice::ReadOnly)) return 0;
    return file.readLine().trimmed().toLongLong();
}

// Starts a test process with a server of its own; its server's folder, once it runs.
QString StartChild(QProcess& child) {
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QStringLiteral(PG_SERVER_CHILD_EXE), {});
    while (!child.canReadLine() && child.state() != QProcess::NotRunning)
        child.waitForReadyRead(kWaitMs);
    const QString line = QString::fromLocal8Bit(child.readLine()).trimmed();
    EXPECT_TRUE(line.startsWith(QStringLiteral("folder "))) << line.toStdString();
    return line.mid(7);
}

TEST(PgServerTest, killedTestProcess_itsServerAndFolderAreRemovedByTheNextStart) {
    FENROLA_PG_SERVER_OR_SKIP(server);
    // A folder of the same name that names no owner: not ours to remove.
    QByteArray foreign_pattern("/tmp/fenrola-pg-XXXXXX");
    ASSERT_NE(::mkdtemp(foreign_pattern.data()), nullptr);
    const QString foreign = QString::fromLocal8Bit(foreign_pattern);

    QProcess killed;
    const QString left = StartChild(killed);
    ASSERT_FALSE(left.isEmpty());
    const qint64 postmaster = Postmaster(left);
    ASSERT_GT(postmaster, 0);
    killed.kill();  // SIGKILL: no chance to stop its server
    ASSERT_TRUE(killed.waitForFinished(kWaitMs));
    ASSERT_TRUE(QDir(left).exists());
    ASSERT_TRUE(Running(postmaster)) << "the killed process's server runs on";

    QProcess next;
    const QString started = StartChild(next);
    EXPECT_FALSE(started.isEmpty());
    EXPECT_NE(started, left);
    EXPECT_FALSE(QDir(left).exists()) << left.toStdString();
    EXPECT_FALSE(Running(postmaster));
    // This process's server runs on, and the folder without an owner stays.
    EXPECT_TRUE(QDir(server->Folder()).exists());
    EXPECT_GT(Postmaster(server->Folder()), 0);
    EXPECT_TRUE(Running(Postmaster(server->Folder())));
    EXPECT_TRUE(QDir(foreign).exists());
    QDir(foreign).removeRecursively();

    // A process that ends as tests do removes its own.
    next.write("\n");
    next.closeWriteChannel();
    ASSERT_TRUE(next.waitForFinished(kWaitMs));
    EXPECT_EQ(next.exitCode(), 0);
    EXPECT_FALSE(QDir(started).exists());
}

}  // namespace
}  // namespace fenrola
