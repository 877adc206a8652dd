// Soak on a burst line: the simulated unit on a pseudo-terminal hands its answers on as a
// USB-serial adapter does (pieces of 1..62 bytes 1..20 ms apart, a fraction of the answers held
// back and handed on with the next), on a clean unit otherwise. Counts, for each held fraction:
// window reads and programs attempted and failed; fenrola04-cli reads and programs attempted,
// failed, and programs whose storing was not confirmed; monitor answers asked for, answered as
// ride log rows, held back by the line, and "No Connection" episodes, for the window and for
// fenrola04-cli monitor. Prints the counts; run by hand:
//   bench_burst [window cycles, default 18] [cli runs, default 30] [monitor seconds, default 40]
//               [held fractions, default 0.1,0.3]
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <memory>
#include <string_view>

#include "app/form_hlav.h"
#include "editor/dialogs.h"
#include "editor/editor.h"
#include "model/image_layout.h"
#include "session/ride_log_reader.h"

namespace {

using namespace fenrola;

// The simulated unit as its own process, and what it reported at its stop.
class Sim {
  public:
    Sim(double held, int seed) {
        process_.start(QStringLiteral(FENROLA_SIM_EXE),
                       {"--burst", QString::number(held), "--seed", QString::number(seed)});
        if (process_.waitForStarted(5000) && process_.waitForReadyRead(5000))
            device_ = QString::fromLocal8Bit(process_.readLine().trimmed());
    }
    ~Sim() { Stop(); }
    const QString& Device() const { return device_; }
    void Stop() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.terminate();
        process_.waitForFinished(5000);
        report_ = QString::fromLocal8Bit(process_.readAllStandardError());
    }
    // A number of the report: the first capture of the pattern.
    int Reported(const char* pattern) const {
        const auto m = QRegularExpression(QLatin1String(pattern)).match(report_);
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }

  private:
    QProcess process_;
    QString device_;
    QString report_;
};

// A window on the simulated unit, its ride logs in a folder of its own.
class Window {
  public:
    explicit Window(const QString& device) : device_(device.toLocal8Bit()) {
        FormOptions options;
        options.dialogs = &dialogs_;
        options.config_dir = dirs_.filePath("config");
        options.data_dir = dirs_.filePath("logs");
        options.arguments = {"ENGLISH"};
        options.environment = [this](const char* name) -> const char* {
            return std::string_view(name) == "FENROLA04_COM1" ? device_.constData() : nullptr;
        };
        form_ = std::make_unique<TFormHlav>(options);
    }
    TFormHlav& Form() { return *form_; }
    bool NoConnection() const { return !form_->findChild<QLabel*>("LabelSpojeni")->isHidden(); }
    bool Transfer(bool program) {
        QTest::qWait(400);  // let a pending monitor answer pass
        program ? form_->MenuProgramClick() : form_->MenuReadClick();
        QElapsedTimer clock;
        clock.start();
        while (form_->SessionPart().Transfer().Running() && clock.elapsed() < 20000)
            QTest::qWait(5);
        return form_->SessionPart().Transfer().Outcome() == Msg::VerifyOk;
    }

  private:
    QByteArray device_;
    QTemporaryDir dirs_;
    RecordingDialogs dialogs_;
    std::unique_ptr<TFormHlav> form_;
};

constexpr const char* kMonitorRequests = "monitor requests (\\d+)";
constexpr const char* kHeld = "(\\d+) held back";
constexpr const char* kHeldMonitor = "held back \\((\\d+) monitor\\)";

void WindowTransfers(double held, int cycles) {
    Sim sim(held, 31);
    Window window(sim.Device());
    QTest::qWait(300);
    int attempted = 0, failed = 0;
    for (int cycle = 0; cycle < cycles; ++cycle) {
        window.Form().Image()[kLimiter1] = static_cast<std::uint8_t>(80 + cycle % 20);
        window.Form().EditorPart().ShowImage();
        for (const bool program : {true, false}) {
            ++attempted;
            if (!window.Transfer(program)) ++failed;
        }
    }
    sim.Stop();
    std::printf("  window transfers: %d attempted, %d failed (%d answers held back)\n", attempted,
                failed, sim.Reported(kHeld));
}

void WindowMonitor(double held, int seconds) {
    Sim sim(held, 32);
    Window window(sim.Device());
    QElapsedTimer clock;
    clock.start();
    while (window.NoConnection() && clock.elapsed() < 3000) QTest::qWait(5);
    int episodes = 0;
    bool shown = false;
    clock.restart();
    while (clock.elapsed() < seconds * 1000) {
        QTest::qWait(10);
        if (window.NoConnection() && !shown) ++episodes;
        shown = window.NoConnection();
    }
    sim.Stop();
    window.Form().RideLog().Drain();
    const RideLogTable log = ReadRideLog(window.Form().RideLog().FilePath().toStdString());
    const int requests = sim.Reported(kMonitorRequests);
    const int rows = static_cast<int>(log.RowCount());
    std::printf(
        "  window monitor, %d s: %d requests, %d rows, %d lost (%.1f %%), %d held back, "
        "%d No Connection\n",
        seconds, requests, rows, requests - rows, 100.0 * (requests - rows) / requests,
        sim.Reported(kHeldMonitor), episodes);
}

int RunCli(const QStringList& args, QString* out, QString* err) {
    QProcess cli;
    cli.start(QStringLiteral(FENROLA_CLI_EXE), args);
    if (!cli.waitForFinished(60000)) {
        cli.kill();
        cli.waitForFinished(2000);
        return -1;
    }
    if (out) *out = QString::fromLocal8Bit(cli.readAllStandardOutput());
    if (err) *err = QString::fromLocal8Bit(cli.readAllStandardError());
    return cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
}

void CliTransfers(double held, int runs) {
    Sim sim(held, 33);
    QTemporaryDir dir;
    const QString set = dir.filePath("set.ign");
    RunCli({"defaults", "--type", "12", "-o", set}, nullptr, nullptr);
    int attempted = 0, failed = 0, unconfirmed = 0;
    for (int run = 0; run < runs; ++run) {
        const bool program = run % 2 == 0;
        QString err;
        const int status =
            program ? RunCli({"program", "--no-backup", "--port", sim.Device(), set}, nullptr, &err)
                    : RunCli({"read", "--port", sim.Device(), "-o", dir.filePath("back.ign")},
                             nullptr, &err);
        ++attempted;
        if (status == 3) {
            ++unconfirmed;
        } else if (status != 0) {
            ++failed;
            std::printf("    %s failed: %s", program ? "program" : "read", qPrintable(err));
        }
    }
    sim.Stop();
    std::printf(
        "  fenrola04-cli transfers: %d attempted, %d failed, %d programs storing not confirmed "
        "(%d answers held back)\n",
        attempted, failed, unconfirmed, sim.Reported(kHeld));
}

void CliMonitor(double held, int seconds) {
    Sim sim(held, 34);
    QString out, err;
    RunCli({"monitor", "--port", sim.Device(), "--seconds", QString::number(seconds)}, &out, &err);
    sim.Stop();
    const RideLogTable log = ReadRideLogText(out.toStdString());
    const int requests = sim.Reported(kMonitorRequests);
    const int rows = static_cast<int>(log.RowCount());
    std::printf(
        "  fenrola04-cli monitor, %d s: %d requests, %d rows, %d lost (%.1f %%), %d held back, "
        "%d No Connection\n",
        seconds, requests, rows, requests - rows, 100.0 * (requests - rows) / requests,
        sim.Reported(kHeldMonitor), static_cast<int>(err.count(QStringLiteral("no connection"))));
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "fenrola.*.info=false\nfenrola.*.warning=false");
    QTemporaryDir data;  // the command line's history, kept apart from the user's
    qputenv("FENROLA04_DATA_DIR", data.path().toLocal8Bit());
    QApplication app(argc, argv);
    const int cycles = argc > 1 ? std::atoi(argv[1]) : 18;
    const int cli_runs = argc > 2 ? std::atoi(argv[2]) : 30;
    const int seconds = argc > 3 ? std::atoi(argv[3]) : 40;
    const QStringList fractions =
        QString::fromLocal8Bit(argc > 4 ? argv[4] : "0.1,0.3").split(QLatin1Char(','));
    for (const QString& f : fractions) {
        const double held = f.toDouble();
        std::printf("burst line, %.0f %% of answers held back:\n", held * 100);
        std::fflush(stdout);
        WindowTransfers(held, cycles);
        std::fflush(stdout);
        WindowMonitor(held, seconds);
        std::fflush(stdout);
        CliTransfers(held, cli_runs);
        std::fflush(stdout);
        CliMonitor(held, seconds);
        std::fflush(stdout);
    }
    return 0;
}
