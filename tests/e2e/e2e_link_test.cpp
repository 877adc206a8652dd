// End to end over a pseudo-terminal: the simulated unit runs as its own process, the tool opens the
// device through the real serial port code and ticks on its real timer. The tool keeps the link
// alive with monitor requests, shows no "No Connection" while the unit answers, shows it after the
// unit stops, and the tool executable itself stops cleanly on SIGTERM, even while its start-up box
// is open, writing its settings and snapshot.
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
    QTest::qWait(3300);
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
        tool.setProcessEnvironment(env);
        tool.start(QStringLiteral(FENROLA_TOOL_EXE), {"ENGLISH"});
        ASSERT_TRUE(tool.waitForStarted(5000));
        QTest::qWait(1500);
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
