// fenrola04-cli monitor on a link to the simulated unit's pseudo-terminal, the unit's process ended
// and the link taken away part way (an adapter pulled out), then a new unit behind the same name:
// the command goes on to its --seconds and ends with status 0, says that the device went away and
// came back, and its rows go on after one pause row.
#include <gtest/gtest.h>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

#include "cli_process.h"
#include "session/ride_log_reader.h"
#include "sim_process.h"

namespace fenrola {
namespace {

using testing::SimProcess;

// Reads what the command writes until its rows reach `rows`, or five seconds pass.
void ReadRows(QProcess& p, QByteArray& out, std::size_t rows) {
    testing::ReadUntil(p, QProcess::StandardOutput, out, [rows](const QByteArray& text) {
        return ReadRideLogText(text.toStdString()).RowCount() >= rows;
    });
}

TEST(MonitorAdapterPulled, waitedForUntilBackThenRowsGoOnToTheEnd) {
    QTemporaryDir links;
    ASSERT_TRUE(links.isValid());
    const QString device = links.filePath("unit");
    auto first = std::make_unique<SimProcess>(QStringList{"--rpm", "2500"});
    ASSERT_FALSE(first->Device().isEmpty());
    ASSERT_TRUE(QFile::link(first->Device(), device));

    QProcess p;
    p.start(QStringLiteral(FENROLA_CLI_EXE), {"monitor", "--port", device, "--seconds", "8"});
    ASSERT_TRUE(p.waitForStarted(5000));
    QByteArray out;
    ReadRows(p, out, 2);
    const std::size_t rows_before = ReadRideLogText(out.toStdString()).RowCount();
    ASSERT_GE(rows_before, 2U);

    first.reset();  // hung up
    ASSERT_TRUE(QFile::remove(device));
    // Away until the command has seen it go; it goes on meanwhile.
    QByteArray said;
    const QByteArray gone = (device + ": the device went away").toLocal8Bit();
    EXPECT_TRUE(
        testing::ReadUntil(p, QProcess::StandardError, said,
                           [&gone](const QByteArray& text) { return text.contains(gone); }));
    ASSERT_EQ(p.state(), QProcess::Running) << said.toStdString();

    SimProcess second({"--rpm", "3100"});
    ASSERT_FALSE(second.Device().isEmpty());
    ASSERT_TRUE(QFile::link(second.Device(), device));
    ASSERT_TRUE(p.waitForFinished(15000));
    out += p.readAllStandardOutput();
    const QString err = QString::fromLocal8Bit(said + p.readAllStandardError());
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << err.toStdString();
    EXPECT_TRUE(err.contains(device + ": the device went away")) << err.toStdString();
    EXPECT_TRUE(err.contains(device + ": the device is back")) << err.toStdString();

    const RideLogTable log = ReadRideLogText(out.toStdString());
    EXPECT_TRUE(log.Complete()) << log.problem;
    ASSERT_EQ(log.gaps.size(), 1U);
    EXPECT_GE(log.gaps[0], rows_before);
    ASSERT_GT(log.RowCount(), log.gaps[0] + 2) << "rows after the pause";
    EXPECT_EQ(log.Number(log.gaps[0] - 1, log.Column("rpm")), 2500);
    EXPECT_EQ(log.Number(log.RowCount() - 1, log.Column("rpm")), 3100);
}

}  // namespace
}  // namespace fenrola
