// fenrola04-cli end to end against the simulated unit as its own process on a pseudo-terminal:
// a program (which waits until the unit has stored the set) followed by a read into another file
// gives the same file byte for byte, also on a line that hands answers on in bursts; a program
// whose storing the unit never confirms ends with status 3 and says why; verify succeeds, then
// fails once a value in the file changes, and diff lists exactly the changed keys; a silent unit
// fails a read with status 1 within the resend time and leaves an existing output file as it was;
// a unit of protocol version 37 fails read and program with status 1 and its version; a missing
// device fails with 1 and its name; a usage error gives 2 (a near command suggested), help and
// --version 0. monitor writes the ride log's header and a row about every 330 ms with the values
// the unit sends, ends with 0 after --seconds or on SIGINT and SIGTERM with every row written,
// reports a silent unit as "no connection" and still ends with 0, and fails a missing device with
// 1 and its name. The shipped unit's set read into a file verifies against it; a unit programmed
// with other type settings is warned of at the read and named in words by the failing verify.
// monitor reads the unit's set first, so the advance is the unit's; with --no-read it is left out.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>
#include <csignal>
#include <fstream>
#include <sstream>

#include "changed_set.h"
#include "cli_process.h"
#include "model/image_layout.h"
#include "model/parameter_file.h"
#include "model/version.h"
#include "session/ride_log.h"
#include "session/ride_log_reader.h"
#include "sim_process.h"

namespace fenrola {
namespace {

using testing::Bytes;
using testing::Cli;
using testing::CliResult;
using testing::SimProcess;

using testing::WriteChanged;

// A scratch folder for the files of one test.
class CliOnSim : public ::testing::Test {
  protected:
    QString Path(const QString& name) const { return dir_.filePath(name); }
    QTemporaryDir dir_;
};

// A unit whose monitor answers never come: the set is programmed and verified, but its storing
// cannot be confirmed, which the status and the messages say instead of a plain success.
TEST_F(CliOnSim, programWithoutStoringConfirmed_status3AndWhy) {
    SimProcess sim({"--silent", "0x30"});
    ASSERT_FALSE(sim.Device().isEmpty());
    ASSERT_EQ(Cli({"defaults", "--type", "12", "-o", Path("set.ign")}).status, 0);
    const CliResult program = Cli({"program", "--port", sim.Device(), Path("set.ign")});
    EXPECT_EQ(program.status, 3) << program.err.toStdString();
    EXPECT_EQ(program.out, Path("set.ign") + ": programmed into " + sim.Device() +
                               ", Verify OK, storing not confirmed\n");
    EXPECT_TRUE(program.err.startsWith("fenrola04-cli: " + sim.Device() +
                                       ": storing the set not confirmed: the unit did not answer "
                                       "a monitor request in 5 s;"))
        << program.err.toStdString();
}

// Answers in bursts as a USB-serial adapter hands them on, three in ten held back and handed on
// with the next: every transfer on the clean unit succeeds and the set is confirmed stored.
TEST_F(CliOnSim, burstLine_programAndReadSucceed) {
    SimProcess sim({"--burst", "0.3", "--seed", "5"});
    ASSERT_FALSE(sim.Device().isEmpty());
    ASSERT_EQ(Cli({"defaults", "--type", "18", "-o", Path("set.ign")}).status, 0);
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        const CliResult program = Cli({"program", "--port", sim.Device(), Path("set.ign")});
        EXPECT_EQ(program.status, 0) << program.err.toStdString();
        EXPECT_TRUE(program.out.contains("Verify OK, saved")) << program.out.toStdString();
        const CliResult read = Cli({"read", "--port", sim.Device(), "-o", Path("back.ign")});
        EXPECT_EQ(read.status, 0) << read.err.toStdString();
        EXPECT_EQ(Bytes(Path("back.ign")), Bytes(Path("set.ign")));
    }
}

TEST_F(CliOnSim, programReadBackVerifyAndDiff) {
    SimProcess sim({"--pace"});
    ASSERT_FALSE(sim.Device().isEmpty());
    ASSERT_EQ(Cli({"defaults", "--type", "18", "-o", Path("base.ign")}).status, 0);
    WriteChanged(Path("base.ign"), Path("set.ign"),
                 {{kLimiter1, 97}, {MapCell(kJetTp, 5, 6), 140}});

    const CliResult program = Cli({"program", "--port", sim.Device(), Path("set.ign")});
    ASSERT_EQ(program.status, 0) << program.err.toStdString();
    // The unit has also reported the end of storing the set.
    EXPECT_TRUE(program.out.contains("Verify OK, saved")) << program.out.toStdString();
    EXPECT_TRUE(program.err.isEmpty()) << program.err.toStdString();
    const CliResult read = Cli({"read", "--port", sim.Device(), "-o", Path("back.ign")});
    ASSERT_EQ(read.status, 0) << read.err.toStdString();
    EXPECT_FALSE(Bytes(Path("back.ign")).isEmpty());
    EXPECT_EQ(Bytes(Path("back.ign")), Bytes(Path("set.ign")));

    const CliResult same = Cli({"verify", "--port", sim.Device(), Path("set.ign")});
    EXPECT_EQ(same.status, 0) << same.err.toStdString();
    WriteChanged(Path("set.ign"), Path("changed.ign"), {{MapCell(kJetIap, 9, 0), 77}});
    const CliResult changed = Cli({"verify", "--port", sim.Device(), Path("changed.ign")});
    EXPECT_EQ(changed.status, 1);
    EXPECT_TRUE(changed.err.contains(sim.Device() + ": Verify error! (page 5 of the unit differs"))
        << changed.err.toStdString();

    const CliResult diff = Cli({"diff", Path("base.ign"), Path("back.ign")});
    EXPECT_EQ(diff.status, 1);
    QStringList listed;
    for (const QString& line : diff.out.section("\n\n", 0, 0).split('\n', Qt::SkipEmptyParts))
        listed << line.section(':', 0, 0);
    EXPECT_EQ(listed, (QStringList{"LIMITER1", "TP Map 14, 30 %, 8,000 rpm"}))
        << diff.out.toStdString();
    EXPECT_EQ(sim.Stop(), 0);
}

// The shipped unit read into a file and verified against it, as a technician would check a
// backup; a unit programmed otherwise is told at the read which setting the file cannot keep,
// and its verify fails saying so in words.
TEST_F(CliOnSim, readThenVerify_ofTheShippedUnitAndOfOneProgrammedOtherwise) {
    {
        SimProcess sim;
        ASSERT_FALSE(sim.Device().isEmpty());
        const CliResult read = Cli({"read", "--port", sim.Device(), "-o", Path("unit.ign")});
        ASSERT_EQ(read.status, 0) << read.err.toStdString();
        EXPECT_TRUE(read.err.isEmpty()) << read.err.toStdString();
        const CliResult verify = Cli({"verify", "--port", sim.Device(), Path("unit.ign")});
        EXPECT_EQ(verify.status, 0) << verify.err.toStdString();
        EXPECT_EQ(sim.Stop(), 0);
    }
    SimProcess sim({"--reference-angle", "60"});
    ASSERT_FALSE(sim.Device().isEmpty());
    const CliResult read = Cli({"read", "--port", sim.Device(), "-o", Path("other.ign")});
    ASSERT_EQ(read.status, 0) << read.err.toStdString();
    EXPECT_TRUE(read.err.contains("warning: " + Path("other.ign") +
                                  " does not keep the unit's type settings (type Suzuki GSX-R600 "
                                  "01-03): reference angle 60° instead of 100°."))
        << read.err.toStdString();
    const CliResult verify = Cli({"verify", "--port", sim.Device(), Path("other.ign")});
    EXPECT_EQ(verify.status, 1);
    EXPECT_TRUE(
        verify.err.contains("Page 1 of the unit differs from the set (type Suzuki "
                            "GSX-R600 01-03) only in type settings: reference angle 60° "
                            "instead of 100°. A parameter file does not carry type "
                            "settings"))
        << verify.err.toStdString();
    EXPECT_EQ(sim.Stop(), 0);
}

TEST_F(CliOnSim, silentUnit_readFailsWithin5SendsAndKeepsTheEarlierFile) {
    SimProcess sim({"--silent", "0x40"});
    ASSERT_FALSE(sim.Device().isEmpty());
    {
        QFile earlier(Path("out.ign"));
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
    }
    const CliResult r = Cli({"read", "--port", sim.Device(), "-o", Path("out.ign")});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(sim.Device() + ": Read error! (the unit does not answer"))
        << r.err.toStdString();
    EXPECT_EQ(Bytes(Path("out.ign")), "earlier");
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{"out.ign"});
    EXPECT_EQ(sim.Stop(), 0);
    // Counted, not timed: five sends; their spacing in ticks is the command's own tests' to check.
    const QString report = sim.Diagnostics();
    EXPECT_TRUE(report.contains("page reads 5,")) << report.toStdString();
}

// program without --no-backup reads first, and fails at that read: the unit is never written.
TEST_F(CliOnSim, unitOfVersion37_readAndProgramFailWithItsVersion) {
    SimProcess sim({"--version", "37"});
    ASSERT_FALSE(sim.Device().isEmpty());
    ASSERT_EQ(Cli({"defaults", "--type", "3", "-o", Path("set.ign")}).status, 0);
    const CliResult read = Cli({"read", "--port", sim.Device(), "-o", Path("out.ign")});
    const CliResult program =
        Cli({"program", "--port", sim.Device(), "--no-backup", Path("set.ign")});
    const CliResult backed_up = Cli({"program", "--port", sim.Device(), Path("set.ign")});
    EXPECT_TRUE(backed_up.err.contains("nothing was programmed (--no-backup programs without one)"))
        << backed_up.err.toStdString();
    for (const CliResult& r : {read, program, backed_up}) {
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.err.contains(sim.Device() +
                                   ": Unmatched version of PC and Ignition programs! (the unit "
                                   "speaks protocol version 37, this tool 38)"))
            << r.err.toStdString();
    }
    EXPECT_FALSE(QFile::exists(Path("out.ign")));
    EXPECT_EQ(sim.Stop(), 0);
    // Each stopped at page 0 instead of going on or retrying: the read after one page read, the
    // program after one page write, the program with its restore point after one page read.
    const QString report = sim.Diagnostics();
    EXPECT_TRUE(report.contains("page reads 2, page writes 1;")) << report.toStdString();
}

TEST_F(CliOnSim, missingDevice_status1NamingIt) {
    const QString device = Path("ttyUSB7");
    const CliResult r = Cli({"read", "--port", device, "-o", Path("out.ign")});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(device + " cannot be opened: no such device"))
        << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(Path("out.ign")));
}

TEST_F(CliOnSim, usageErrorGives2HelpGives0) {
    const CliResult wrong = Cli({"read", "-o", Path("out.ign")});
    EXPECT_EQ(wrong.status, 2);
    EXPECT_TRUE(wrong.err.contains("read needs --port DEVICE")) << wrong.err.toStdString();
    EXPECT_TRUE(wrong.out.isEmpty());
    const CliResult unknown = Cli({"monitr"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_TRUE(unknown.err.contains("Usage: fenrola04-cli")) << unknown.err.toStdString();
    EXPECT_TRUE(unknown.err.contains("did you mean 'monitor'?")) << unknown.err.toStdString();
    const CliResult help = Cli({"program", "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(
        help.out.startsWith("Usage: fenrola04-cli program --port DEVICE [--no-backup] FILE"))
        << help.out.toStdString();
    EXPECT_TRUE(help.err.isEmpty());
    const CliResult version = Cli({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.toStdString(), "fenrola04-cli " + std::string(ToolVersion()) + "\n");
}

TEST_F(CliOnSim, monitor_rowsWithTheUnitsValuesForTheGivenSeconds) {
    SimProcess sim({"--rpm", "4321", "--tp", "37", "--iap", "55", "--lambda-mv", "620", "--coolant",
                    "71", "--air", "19", "--voltage-mv", "13200"});
    ASSERT_FALSE(sim.Device().isEmpty());
    const CliResult r = Cli({"monitor", "--port", sim.Device(), "--seconds", "3"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    // Not before the seconds asked for; a busy machine may take longer, never shorter.
    EXPECT_GE(r.ms, 3000);
    const std::string text = r.out.toStdString();
    EXPECT_TRUE(text.starts_with(RideLogHeader())) << text;
    const RideLogTable log = ReadRideLogText(text);
    ASSERT_TRUE(log.Complete()) << log.problem;
    // The unit's set read first (about 0.6 s), then a request every sixth tick: at most ten rows,
    // fewer when ticks are late. How many ticks give a row is counted by the command's own tests.
    EXPECT_GE(log.RowCount(), 1U);
    EXPECT_LE(log.RowCount(), 10U);
    struct Expected {
        const char* column;
        double value;
    };
    double previous_ms = -1;
    for (std::size_t row = 0; row < log.RowCount(); ++row) {
        for (const Expected& e :
             {Expected{"rpm", 4321}, Expected{"tp_pct", 37}, Expected{"iap_pct", 55},
              Expected{"lambda_mV", 620}, Expected{"coolant_C", 71}, Expected{"air_C", 19},
              Expected{"supply_V", 13.2}, Expected{"tuning", 0},
              // The shipped unit's curve at 4321 rpm below its own reference angle.
              Expected{"advance_deg", 31}})
            EXPECT_NEAR(log.Number(row, log.Column(e.column)), e.value, 0.051) << e.column;
        const double ms = log.Number(row, log.Column("time_ms"));
        EXPECT_GT(ms, previous_ms);
        EXPECT_LE(ms, static_cast<double>(r.ms));  // made before the command ended
        previous_ms = ms;
    }
    EXPECT_EQ(sim.Stop(), 0);
}

TEST_F(CliOnSim, monitorUntilASignal_endsWith0AfterItsRows) {
    for (const int signal : {SIGINT, SIGTERM}) {
        SimProcess sim({"--rpm", "2500"});
        ASSERT_FALSE(sim.Device().isEmpty());
        QProcess p;
        p.start(QStringLiteral(FENROLA_CLI_EXE), {"monitor", "--port", sim.Device()});
        ASSERT_TRUE(p.waitForStarted(5000));
        // Rows come as they are made, not when the command ends.
        QByteArray out;
        testing::ReadUntil(p, QProcess::StandardOutput, out, [](const QByteArray& text) {
            return ReadRideLogText(text.toStdString()).RowCount() >= 2;
        });
        ASSERT_GE(ReadRideLogText(out.toStdString()).RowCount(), 2U) << signal;
        ::kill(static_cast<pid_t>(p.processId()), signal);
        ASSERT_TRUE(p.waitForFinished(5000)) << signal;
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << signal;
        EXPECT_EQ(p.exitCode(), 0) << signal;
        out += p.readAllStandardOutput();
        const RideLogTable log = ReadRideLogText(out.toStdString());
        EXPECT_TRUE(log.Complete()) << log.problem;
        EXPECT_EQ(log.Number(log.RowCount() - 1, log.Column("rpm")), 2500);
        EXPECT_EQ(sim.Stop(), 0);
    }
}

TEST_F(CliOnSim, monitorOfASilentUnit_saysNoConnectionOnceAndEndsWith0) {
    SimProcess sim({"--silent", "0x30"});
    ASSERT_FALSE(sim.Device().isEmpty());
    const CliResult r = Cli({"monitor", "--port", sim.Device(), "--seconds", "2"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "fenrola04-cli: " + sim.Device() + ": no connection\n");
    EXPECT_EQ(r.out.toStdString(), RideLogHeader());
    EXPECT_EQ(sim.Stop(), 0);
}

// Told not to read the unit's set, the advance stays empty, and the command says why.
TEST_F(CliOnSim, monitorWithoutReading_leavesTheAdvanceOutAndSaysSo) {
    SimProcess sim({"--rpm", "4321"});
    ASSERT_FALSE(sim.Device().isEmpty());
    const CliResult r = Cli({"monitor", "--port", sim.Device(), "--seconds", "1", "--no-read"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.err,
              "fenrola04-cli: advance_deg stays empty: the unit's set is not read (--no-read)\n");
    const RideLogTable log = ReadRideLogText(r.out.toStdString());
    ASSERT_GE(log.RowCount(), 2U);
    for (std::size_t row = 0; row < log.RowCount(); ++row) {
        EXPECT_EQ(log.Number(row, log.Column("rpm")), 4321);
        EXPECT_TRUE(std::isnan(log.Number(row, log.Column("advance_deg"))));
    }
    EXPECT_EQ(sim.Stop(), 0);
}

TEST_F(CliOnSim, monitorOfAMissingDevice_status1NamingIt) {
    const QString device = Path("ttyUSB8");
    const CliResult r = Cli({"monitor", "--port", device, "--seconds", "1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(device + " cannot be opened: no such device"))
        << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
}

}  // namespace
}  // namespace fenrola
