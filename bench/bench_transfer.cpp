// Wall time of a clean read and a clean program on a pseudo-terminal, against the simulated unit
// pacing its bytes like a 57600-baud line, beside what the line itself needs (22 frames of 102
// bytes at 5760 bytes/s): from the window, and from fenrola04-cli as a whole process (its start
// included) on the paced line. Prints the figures; run by hand.
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/form_hlav.h"
#include "tool_on_sim.h"

namespace {

using namespace fenrola;

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Milliseconds of one run of the command-line tool; negative when it failed.
double TimeCli(const QStringList& args) {
    QProcess cli;
    QElapsedTimer clock;
    clock.start();
    cli.start(QStringLiteral(FENROLA_CLI_EXE), args);
    if (!cli.waitForFinished(20000) || cli.exitStatus() != QProcess::NormalExit ||
        cli.exitCode() != 0) {
        std::printf("fenrola04-cli %s failed: %s\n", qPrintable(args.join(' ')),
                    cli.readAllStandardError().constData());
        return -1;
    }
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

// fenrola04-cli read and program on the paced line.
bool BenchCli(int runs) {
    QProcess sim;
    sim.start(QStringLiteral(FENROLA_SIM_EXE), {"--pace"});
    if (!sim.waitForStarted(5000) || !sim.waitForReadyRead(5000)) return false;
    const QString device = QString::fromLocal8Bit(sim.readLine().trimmed());
    QTemporaryDir dir;
    const QString set = dir.filePath("set.ign");
    if (TimeCli({"defaults", "--type", "12", "-o", set}) < 0) return false;
    std::vector<double> read_ms, program_ms, backup_ms;
    for (int i = 0; i < runs; ++i) {
        const double read = TimeCli({"read", "--port", device, "-o", dir.filePath("back.ign")});
        const double program = TimeCli({"program", "--no-backup", "--port", device, set});
        // The default program reads the unit first and keeps its set as a restore point.
        const double backup = TimeCli({"program", "--port", device, set});
        if (read < 0 || program < 0 || backup < 0) return false;
        read_ms.push_back(read);
        program_ms.push_back(program);
        backup_ms.push_back(backup);
    }
    std::printf(
        "fenrola04-cli on the paced line: read %.0f ms, program %.0f ms, program with its "
        "restore point %.0f ms (median of %d, process start included)\n",
        Median(read_ms), Median(program_ms), Median(backup_ms), runs);
    sim.terminate();
    sim.waitForFinished(3000);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The command line's history goes to a folder of the benchmark's own.
    QTemporaryDir data;
    qputenv("FENROLA04_DATA_DIR", data.path().toLocal8Bit());
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    for (const bool pace : {true, false}) {
        QStringList args;
        if (pace) args << "--pace";
        ToolOnSim tool(args);
        if (!tool.Started()) return 1;
        TFormHlav& form = tool.Form();
        QTest::qWait(300);
        std::vector<double> read_ms, program_ms;
        std::vector<int> read_ticks, program_ticks;
        for (int i = 0; i < runs; ++i) {
            for (const bool program : {false, true}) {
                QTest::qWait(400);  // let a pending monitor answer pass
                QElapsedTimer clock;
                clock.start();
                program ? form.MenuProgramClick() : form.MenuReadClick();
                while (form.SessionPart().Transfer().Running() && clock.elapsed() < 10000)
                    QTest::qWait(1);
                const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
                const QString result = form.findChild<QLabel*>("LabelHlaseni")->text();
                if (result.contains("error", Qt::CaseInsensitive))
                    std::printf("run %d ended in %s\n", i, qPrintable(result));
                (program ? program_ms : read_ms).push_back(ms);
            }
        }
        std::printf(
            "%s line: read %.0f ms, program %.0f ms (median of %d); the line alone needs %.0f ms\n",
            pace ? "paced 57600-baud" : "unpaced pty", Median(read_ms), Median(program_ms), runs,
            22.0 * 102.0 / 5760.0 * 1000.0);
    }
    return BenchCli(runs) ? 0 : 1;
}
