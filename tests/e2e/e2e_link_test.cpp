// End to end over a pseudo-terminal: the simulated unit runs as its own process, the tool opens the
// device through the real serial port code and ticks on its real timer. The tool keeps the link
// alive with monitor requests every sixth tick, shows no "No Connection" while the unit answers,
// shows it within about a second after the unit stops, and the tool executable itself stops
// cleanly on SIGTERM, even while its start-up box is open, writing its settings and snapshot.
#include <gtest/gtest.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "app/form_hlav.h"
#include "editor/dialogs.h"
#include "sim_process.h"

namespace fenrola {
namespace {

using testing::SimProcess;

bool Shown(TFormHlav& form, const char* name) {
    auto* w = form.findChild<QWidget*>(QLatin1String(name));
    return w && w->isVisibleTo(&form);
}

TEST(EndToEnd, toolTalksToSimulatedUnit_thenShowsNoConnectionWhenItStops) {
    SimProcess sim({"--rpm", "3456"});
    ASSERT_FALSE(sim.Device().isEmpty()) << sim.Diagnostics().toStdString();
    const QByteArray device = sim.Device().toLocal8Bit();

    QTemporaryDir config;
    RecordingDialogs dialogs;
    FormOptions options;
    options.dialogs = &dialogs;
    options.config_dir = config.path();
    options.environment = [&device](const char* name) -> const char* {
        return std::string_view(name) == "FENROLA04_COM1" ? device.constData() : nullptr;
    };
    TFormHlav form(options);
    ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('\n').toStdString();

    // Two seconds of talking: connected throughout after the first answer.
    QElapsedTimer clock;
    clock.start();
    bool answered = false;
    while (clock.elapsed() < 2000) {
        QTest::qWait(20);
        if (form.Live().rpm == 3456) answered = true;
        if (answered) {
            ASSERT_FALSE(Shown(form, "LabelSpojeni")) << clock.elapsed();
            ASSERT_TRUE(Shown(form, "LabelVersion")) << clock.elapsed();
        }
    }
    EXPECT_TRUE(answered);
    EXPECT_FALSE(form.findChild<QLabel*>("LabelVersion")->text().isEmpty());

    // The unit goes away: "No Connection" after 18 ticks without a frame (about one second).
    EXPECT_EQ(sim.Stop(), 0);
    clock.restart();
    while (!Shown(form, "LabelSpojeni") && clock.elapsed() < 3000) QTest::qWait(10);
    EXPECT_TRUE(Shown(form, "LabelSpojeni"));
    // 18 ticks (990 ms) after the last frame, which came up to one poll (330 ms) before the stop.
    EXPECT_GT(clock.elapsed(), 500);
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_FALSE(Shown(form, "LabelVersion"));
}

TEST(EndToEnd, toolExecutable_pollsEverySixthTickAndStopsOnSigterm) {
    SimProcess sim;
    ASSERT_FALSE(sim.Device().isEmpty());
    QTemporaryDir config;
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("FENROLA04_COM1", sim.Device());
    env.insert("FENROLA04_CONFIG_DIR", config.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral(FENROLA_TOOL_EXE), {"ENGLISH"});
    ASSERT_TRUE(tool.waitForStarted(5000));
    QTest::qWait(3300);
    tool.terminate();
    ASSERT_TRUE(tool.waitForFinished(5000)) << "the tool did not stop on SIGTERM";
    EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(tool.exitCode(), 0);

    EXPECT_EQ(sim.Stop(), 0);
    // The unit reports what it was asked: about 3.3 s / 330 ms monitor requests.
    const QString report = sim.Diagnostics();
    const auto match = QRegularExpression(QStringLiteral("monitor requests (\\d+)")).match(report);
    ASSERT_TRUE(match.hasMatch()) << report.toStdString();
    const int requests = match.captured(1).toInt();
    EXPECT_GE(requests, 7) << report.toStdString();
    EXPECT_LE(requests, 11) << report.toStdString();
}

TEST(EndToEnd, toolExecutable_sigtermDuringComOpeningBox_closesAsExitDoes) {
    QTemporaryDir config;
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("FENROLA04_COM1", config.filePath("no-such-device"));
    env.insert("FENROLA04_CONFIG_DIR", config.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral(FENROLA_TOOL_EXE), {"ENGLISH"});
    ASSERT_TRUE(tool.waitForStarted(5000));
    QTest::qWait(1500);  // the "Com opening error" box is up by now
    ASSERT_EQ(tool.state(), QProcess::Running) << tool.readAllStandardError().toStdString();
    tool.terminate();
    ASSERT_TRUE(tool.waitForFinished(5000)) << "the tool did not stop on SIGTERM";
    EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(tool.exitCode(), 0);
    EXPECT_TRUE(QFile::exists(QDir(config.path()).filePath("Fenrola04.ini")));
    EXPECT_TRUE(QFile::exists(QDir(config.path()).filePath("_Fenrola04.ini")));
}

}  // namespace
}  // namespace fenrola
