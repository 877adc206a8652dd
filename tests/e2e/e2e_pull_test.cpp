// The adapter pulled: the unit's pseudo-terminal goes away in the middle of a read, of a program
// and of plain monitoring. The tool neither hangs nor crashes, shows "No Connection" and the
// transfer's error, and opens the port again from the Com menu once a device is back behind the
// same name (a link the test re-points, as udev re-creates a by-id link). Pulled while a replay
// runs, the port is let go all the same. Pulled and plugged in again, the port is taken again by
// itself within a second of ticks and the unit answers as before.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include "app/form_hlav.h"
#include "app/ride_replay.h"
#include "editor/dialogs.h"
#include "link/frame.h"
#include "session/ride_log_reader.h"
#include "sim_process.h"

namespace fenrola {
namespace {

using testing::SimProcess;

bool Shown(TFormHlav& form, const char* name) {
    auto* w = form.findChild<QWidget*>(QLatin1String(name));
    return w && !w->isHidden();
}

// Waits up to limit_ms for a condition while the window's own timer runs.
template <typename Condition>
bool WaitFor(Condition done, int limit_ms) {
    return QTest::qWaitFor(done, limit_ms);
}

enum class Pulled { WhileMonitoring, DuringRead, DuringProgram };

struct PullCase {
    const char* name;
    Pulled when;
    QStringList errors;  // the texts the transfer may end in; empty: no transfer
};

class AdapterPulled : public ::testing::TestWithParam<PullCase> {};

TEST_P(AdapterPulled, noHangNoConnectionTheModesErrorThenReopensFromTheComMenu) {
    const PullCase& c = GetParam();
    QTemporaryDir links;
    const QString device = links.filePath("unit");
    auto sim = std::make_unique<SimProcess>(QStringList{"--pace"});
    ASSERT_FALSE(sim->Device().isEmpty());
    ASSERT_TRUE(QFile::link(sim->Device(), device));

    QTemporaryDir config;
    RecordingDialogs dialogs;
    const QByteArray device_name = device.toLocal8Bit();
    FormOptions options;
    options.dialogs = &dialogs;
    options.config_dir = config.path();
    options.arguments = {"ENGLISH"};
    options.environment = [&](const char* name) -> const char* {
        return std::string_view(name) == "FENROLA04_COM1" ? device_name.constData() : nullptr;
    };
    TFormHlav form(options);
    ASSERT_TRUE(WaitFor([&] { return !Shown(form, "LabelSpojeni"); }, 3000));

    if (c.when == Pulled::DuringRead) form.MenuReadClick();
    if (c.when == Pulled::DuringProgram) {
        // The specified Program, pulled part way; no restore point read before it.
        form.findChild<QAction*>("MenuRestorePoint")->setChecked(false);
        form.MenuProgramClick();
    }
    // Pulled past page 0 of the transfer.
    if (!c.errors.isEmpty()) {
        const TransferMachine& transfer = form.SessionPart().Transfer();
        ASSERT_TRUE(WaitFor(
            [&transfer] {
                return !transfer.Running() || (transfer.CurrentCommand() & command::kPageMask) >= 1;
            },
            5000));
    }
    ASSERT_EQ(form.SessionPart().Transfer().Running(), !c.errors.isEmpty());
    sim.reset();  // the adapter is gone, and its name with it, as udev removes a by-id link
    ASSERT_TRUE(QFile::remove(device));

    EXPECT_TRUE(WaitFor([&] { return !form.SessionPart().Transfer().Running(); }, 3000))
        << "the transfer hangs";
    EXPECT_TRUE(WaitFor([&] { return Shown(form, "LabelSpojeni"); }, 3000));
    EXPECT_FALSE(form.LinkOpen());
    auto* message = form.findChild<QLabel*>("LabelHlaseni");
    if (c.errors.isEmpty()) {
        EXPECT_FALSE(Shown(form, "LabelHlaseni")) << message->text().toStdString();
    } else {
        EXPECT_TRUE(c.errors.contains(message->text())) << message->text().toStdString();
        EXPECT_TRUE(Shown(form, "LabelHlaseni"));
    }

    // A device is back behind the same name: the Com menu opens it and frames flow again.
    SimProcess again;
    ASSERT_FALSE(again.Device().isEmpty());
    ASSERT_TRUE(QFile::link(again.Device(), device));
    form.MenuCom1Click(1);
    EXPECT_TRUE(form.LinkOpen());
    EXPECT_TRUE(WaitFor([&] { return !Shown(form, "LabelSpojeni"); }, 3000));
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('|').toStdString();
}

// A replay reads nothing from the port, so the pulled adapter is not seen through a read; it must
// still be let go while the replay runs, instead of keeping the window busy with the line's errors.
TEST(AdapterPulledDuringReplay, portLetGoWhileTheReplayRunsNoConnectionAfterIt) {
    auto sim = std::make_unique<SimProcess>(QStringList{"--pace"});
    ASSERT_FALSE(sim->Device().isEmpty());
    QTemporaryDir dirs;
    RecordingDialogs dialogs;
    const QByteArray device_name = sim->Device().toLocal8Bit();
    FormOptions options;
    options.dialogs = &dialogs;
    options.config_dir = dirs.filePath("config");
    options.data_dir = dirs.filePath("logs");
    options.arguments = {"ENGLISH"};
    options.environment = [&](const char* name) -> const char* {
        return std::string_view(name) == "FENROLA04_COM1" ? device_name.constData() : nullptr;
    };
    TFormHlav form(options);
    ASSERT_TRUE(WaitFor([&] { return !Shown(form, "LabelSpojeni"); }, 3000));
    // A few rows to replay, however long the machine takes to make them.
    ASSERT_TRUE(WaitFor(
        [&] {
            form.RideLog().Drain();
            QFile file(form.RideLog().FilePath());
            return file.open(QIODevice::ReadOnly) &&
                   ReadRideLogText(file.readAll().toStdString()).RowCount() >= 3;
        },
        10000));
    const QString log = form.RideLog().FilePath();

    ASSERT_TRUE(form.StartReplay(log));
    form.findChild<QAction*>("MenuReplayPause")->setChecked(true);  // it lasts while we look
    sim.reset();                                                    // the adapter is gone
    EXPECT_TRUE(WaitFor([&] { return !form.LinkOpen(); }, 2000));
    EXPECT_TRUE(form.Replay() != nullptr);

    form.Replaying().Stop();
    EXPECT_TRUE(WaitFor([&] { return Shown(form, "LabelSpojeni"); }, 3000));
    EXPECT_FALSE(form.LinkOpen());
}

struct BackCase {
    const char* name;
    QStringList unit;  // how the simulated unit answers
};

class AdapterBack : public ::testing::TestWithParam<BackCase> {};

// The test ticks the window itself, letting the unit's process answer between two ticks. The
// ticks it took until the condition held; -1 when it did not within the limit.
int TicksUntil(TFormHlav& form, int limit, const std::function<bool()>& done) {
    for (int ticks = 0; ticks <= limit; ++ticks) {
        if (done()) return ticks;
        QTest::qWait(TFormHlav::kTickMs);
        form.Tick();
    }
    return -1;
}

TEST_P(AdapterBack, takenAgainUnderTheSameNameAndTheUnitAnswersAsBefore) {
    const BackCase& c = GetParam();
    QTemporaryDir dirs;
    const QString device = dirs.filePath("unit");  // the unit's process makes the link itself
    const QStringList unit = c.unit + QStringList{"--link", device};
    auto sim = std::make_unique<SimProcess>(unit);
    ASSERT_FALSE(sim->Device().isEmpty());
    RecordingDialogs dialogs;
    const QByteArray device_name = device.toLocal8Bit();
    FormOptions options;
    options.dialogs = &dialogs;
    options.config_dir = dirs.filePath("config");
    options.data_dir = dirs.filePath("logs");
    options.history_dir = dirs.filePath("history");
    options.arguments = {"ENGLISH"};
    options.start_timer = false;
    options.serial_devices = [] { return std::vector<SerialDevice>{}; };
    options.environment = [&](const char* name) -> const char* {
        return std::string_view(name) == "FENROLA04_COM1" ? device_name.constData() : nullptr;
    };
    TFormHlav form(options);
    auto* status = form.findChild<QLabel*>("LabelConnection");
    const auto connected = [&] { return !Shown(form, "LabelSpojeni"); };
    ASSERT_GE(TicksUntil(form, 100, connected), 0);

    sim.reset();  // pulled: the terminal hangs up and its name goes
    ASSERT_FALSE(QFileInfo(device).isSymLink());
    ASSERT_GE(TicksUntil(form, 40, [&] { return !form.LinkOpen(); }), 0);
    EXPECT_EQ(status->text(), "COM 1 (" + device + "): device gone, trying it again every second");
    TicksUntil(form, 2 * SerialLink::kReopenTicks, [] { return false; });
    EXPECT_FALSE(form.LinkOpen());

    // Plugged in again: a new terminal under the same name.
    SimProcess again(unit);
    ASSERT_FALSE(again.Device().isEmpty());
    ASSERT_TRUE(QFileInfo(device).isSymLink());
    const int reopened = TicksUntil(form, 40, [&] { return form.LinkOpen(); });
    ASSERT_GE(reopened, 0);
    EXPECT_LE(reopened, SerialLink::kReopenTicks);
    EXPECT_EQ(form.Result(), "COM 1 (" + device + "): the device is back, the port is open again.");
    ASSERT_GE(TicksUntil(form, 40, connected), 0);
    EXPECT_EQ(status->text(), "COM 1 (" + device + "): connected");

    form.MenuReadClick();
    ASSERT_GE(TicksUntil(form, 400, [&] { return !form.SessionPart().Transfer().Running(); }), 0);
    EXPECT_EQ(form.findChild<QLabel*>("LabelHlaseni")->text(), "Verify OK");
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Lines, AdapterBack,
    ::testing::Values(BackCase{"paced", {"--pace"}},
                      // Answers in pieces, some held back and handed on with the next.
                      BackCase{"inPieces", {"--burst", "0.3", "--seed", "5"}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

INSTANTIATE_TEST_SUITE_P(Moments, AdapterPulled,
                         ::testing::Values(PullCase{"whileMonitoring", Pulled::WhileMonitoring, {}},
                                           PullCase{
                                               "duringRead", Pulled::DuringRead, {"Read error!"}},
                                           PullCase{"duringProgram",
                                                    Pulled::DuringProgram,
                                                    {"Program error!", "Verify error!"}}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace fenrola
