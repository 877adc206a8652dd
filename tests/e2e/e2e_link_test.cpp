// End to end over a pseudo-terminal: the simulated unit runs as its own process, the tool opens the
// device through the real serial port code and ticks on its real timer. The tool keeps the link
// alive with monitor requests, shows no "No Connection" while the unit answers, shows it after the
// unit stops, and the tool executable itself stops cleanly on SIGTERM, even while its start-up box
// is open, writing its settings and snapshot.
#include <gtest/gtest.h>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "app/form_hlav.h"
#include "editor/dialogs.h"
#include "session/ride_log_reader.h"
#include "sim_process.h"

namespace fenrola {
namespace {

using testing::SimProcess;

bool Shown(TFormHlav& form, const char* name) {
    auto* w = form.findChild<QWidget*>(QLatin1String(name));
    return w && w->isVisibleTo(&form);
}

// The rows of the ride logs in a data folder: the monitor answers a tool got.
std::size_t LoggedRows(const QString& data_dir) {
    std::size_t rows = 0;
    QDirIterator logs(QDir(data_dir).filePath("logs"), {"*.csv"}, QDir::Files);
    while (logs.hasNext()) rows += ReadRideLog(logs.next().toStdString()).RowCount();
    return rows;
}

// A tool executable that logs its window's debugging lines on its standard error.
void LogToStandardError(QProcessEnvironment& env) {
    env.insert("QT_LOGGING_RULES", "fenrola.app.debug=true");
    env.insert("QT_FORCE_STDERR_LOGGING", "1");
}

// Waits until the tool has said `line` on its standard error; what it said so far.
QByteArray WaitForLine(QProcess& tool, const char* line) {
    QByteArray said;
    const bool ended = QTest::qWaitFor(
        [&] {
            said += tool.readAllStandardError();
            return said.contains(line) || tool.state() != QProcess::Running;
        },
        15000);
    return ended ? said : said + "\n(waited 15 s)";
}

// Said by the window as it queues the box that the port could not be opened: the box opens on the
// first turn of the event loop, which a signal is handled in.
constexpr const char* kOpeningErrorBox = "opening error box for";

TEST(EndToEnd, toolTalksToSimulatedUnit_thenShowsNoConnectionWhenItStops) {
    SimProcess sim({"--rpm", "3456"});
    ASSERT_FALSE(sim.Device().isEmpty()) << sim.Diagnostics().toStdString();
    const QByteArray device = sim.Device().toLocal8Bit();

    QTemporaryDir config;
    RecordingDialogs dialogs;
    FormOptions options;
    options.dialogs = &dialogs;
    options.config_dir = config.path();
    options.data_dir = config.filePath("logs");
    options.environment = [&device](const char* name) -> const char* {
        return std::string_view(name) == "FENROLA04_COM1" ? device.constData() : nullptr;
    };
    TFormHlav form(options);
    ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('\n').toStdString();

    // Six answers of talking (two seconds at the monitor's pace): connected throughout after the
    // first answer.
    ASSERT_TRUE(QTest::qWaitFor([&form] { return form.Live().rpm == 3456; }, 10000));
    const auto rows = [&form] {
        form.RideLog().Drain();
        return ReadRideLog(form.RideLog().FilePath().toStdString()).RowCount();
    };
    const std::size_t first = rows();
    int disconnected_seen = 0;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            if (Shown(form, "LabelSpojeni") || !Shown(form, "LabelVersion")) ++disconnected_seen;
            return rows() >= first + 6;
        },
        15000));
    EXPECT_EQ(disconnected_seen, 0);
    EXPECT_FALSE(form.findChild<QLabel*>("LabelVersion")->text().isEmpty());

    // The unit goes away: "No Connection" follows. That it comes after 18 ticks without a frame
    // is counted in ticks by the session's and the window's tests; the wait only bounds a hang.
    EXPECT_EQ(sim.Stop(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Shown(form, "LabelSpojeni"); }, 10000));
    EXPECT_FALSE(Shown(form, "LabelVersion"));
}

TEST(EndToEnd, toolExecutable_pollsTheUnitAndStopsOnSigterm) {
    SimProcess sim;
    ASSERT_FALSE(sim.Device().isEmpty());
    QTemporaryDir config;
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("FENROLA04_COM1", sim.Device());
    env.insert("FENROLA04_CONFIG_DIR", config.path());
    env.insert("FENROLA04_DATA_DIR", config.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral(FENROLA_TOOL_EXE), {"ENGLISH"});
    ASSERT_TRUE(tool.waitForStarted(5000));
    // Until the unit answered a monitor request: a row in the ride log.
    EXPECT_TRUE(QTest::qWaitFor([&config] { return LoggedRows(config.path()) >= 1; }, 15000));
    tool.terminate();
    ASSERT_TRUE(tool.waitForFinished(5000)) << "the tool did not stop on SIGTERM";
    EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(tool.exitCode(), 0);

    EXPECT_EQ(sim.Stop(), 0);
    // The unit reports what it was asked. How many requests fit in the wait depends on the
    // machine, so only that the executable asked at all is checked here; the pace, one request
    // every sixth tick, is counted in ticks by the session's and the window's tests.
    const QString report = sim.Diagnostics();
    const auto match = QRegularExpression(QStringLiteral("monitor requests (\\d+)")).match(report);
    ASSERT_TRUE(match.hasMatch()) << report.toStdString();
    EXPECT_GE(match.captured(1).toInt(), 1) << report.toStdString();
}

TEST(EndToEnd, toolExecutable_sigtermDuringComOpeningBox_closesAsExitDoes) {
    QTemporaryDir config;
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("FENROLA04_COM1", config.filePath("no-such-device"));
    env.insert("FENROLA04_CONFIG_DIR", config.path());
    env.insert("FENROLA04_DATA_DIR", config.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    LogToStandardError(env);
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral(FENROLA_TOOL_EXE), {"ENGLISH"});
    ASSERT_TRUE(tool.waitForStarted(5000));
    const QByteArray said = WaitForLine(tool, kOpeningErrorBox);  // the box is on its way
    ASSERT_TRUE(said.contains(kOpeningErrorBox)) << said.toStdString();
    ASSERT_EQ(tool.state(), QProcess::Running) << said.toStdString();
    tool.terminate();
    ASSERT_TRUE(tool.waitForFinished(5000)) << "the tool did not stop on SIGTERM";
    EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(tool.exitCode(), 0);
    EXPECT_TRUE(QFile::exists(QDir(config.path()).filePath("Fenrola04.ini")));
    EXPECT_TRUE(QFile::exists(QDir(config.path()).filePath("_Fenrola04.ini")));
}

// On a laptop screen the window comes up with its title bar and menu on the screen, whether it
// was centred at the first start or placed from absurd stored values; what it saves at the end
// is where it stood.
TEST(EndToEnd, toolExecutable_onALowScreen_staysWithinTheScreen) {
    QTemporaryDir screens;
    QFile json(screens.filePath("screens.json"));
    ASSERT_TRUE(json.open(QIODevice::WriteOnly));
    json.write(R"({"screens": [{"name": "Laptop", "x": 0, "y": 0, "width": 1366, "height": 768,
                  "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    json.close();
    const char* stored[] = {
        nullptr,  // the first start
        "[FORM_HLAV]\nLeft=-3000000\nTop=2147483647\nWidth=2147483647\nHeight=-858\n",
    };
    for (const char* settings : stored) {
        SCOPED_TRACE(settings ? settings : "first start");
        QTemporaryDir config;
        QFile ini(QDir(config.path()).filePath("Fenrola04.ini"));
        if (settings) {
            ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
            ini.write(settings);
            ini.close();
        }
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("FENROLA04_COM1", config.filePath("no-such-device"));
        env.insert("FENROLA04_CONFIG_DIR", config.path());
        env.insert("FENROLA04_DATA_DIR", config.path());
        env.insert("FENROLA04_DATA_DIR", config.path());
        env.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + json.fileName());
        LogToStandardError(env);
        tool.setProcessEnvironment(env);
        tool.start(QStringLiteral(FENROLA_TOOL_EXE), {"ENGLISH"});
        ASSERT_TRUE(tool.waitForStarted(5000));
        // Placed and shown once the window is made, before its port's box opens.
        const QByteArray said = WaitForLine(tool, kOpeningErrorBox);
        ASSERT_TRUE(said.contains(kOpeningErrorBox)) << said.toStdString();
        tool.terminate();
        ASSERT_TRUE(tool.waitForFinished(5000));
        ASSERT_EQ(tool.exitStatus(), QProcess::NormalExit);
        ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
        const QString text = QString::fromLatin1(ini.readAll());
        ini.close();
        const auto value = [&text](const char* key) {
            const QRegularExpression re(QStringLiteral("(?m)^%1=(-?\\d+)").arg(key));
            const auto match = re.match(text);
            EXPECT_TRUE(match.hasMatch()) << key;
            return match.captured(1).toInt();
        };
        const QRect saved(value("Left"), value("Top"), value("Width"), value("Height"));
        EXPECT_TRUE(QRect(0, 0, 1366, 768).contains(saved)) << text.toStdString();
    }
}

}  // namespace
}  // namespace fenrola
