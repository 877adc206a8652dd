// The window on a pseudo-terminal whose simulated unit hands its answers on as a USB-serial
// adapter does: in pieces of 1..62 bytes 1..20 ms apart, some answers held back and handed on
// together with the next one. Reads and programs on the clean unit all end in "Verify OK" with the
// unit's pages; monitoring loses no more answers than the line held back and never shows
// "No Connection".
#include <gtest/gtest.h>

#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "app/form_hlav.h"
#include "editor/dialogs.h"
#include "editor/editor.h"
#include "model/image_layout.h"
#include "session/ride_log_reader.h"
#include "sim_process.h"

namespace fenrola {
namespace {

using testing::SimProcess;

// A window on the unit's terminal, its ride logs in a folder of its own.
struct Window {
    explicit Window(const QString& device) : device_(device.toLocal8Bit()) {
        FormOptions options;
        options.dialogs = &dialogs;
        options.config_dir = dirs.filePath("config");
        options.data_dir = dirs.filePath("logs");
        options.arguments = {"ENGLISH"};
        options.environment = [this](const char* name) -> const char* {
            return std::string_view(name) == "FENROLA04_COM1" ? device_.constData() : nullptr;
        };
        form = std::make_unique<TFormHlav>(options);
    }
    bool NoConnectionShown() const { return !form->findChild<QLabel*>("LabelSpojeni")->isHidden(); }
    // Runs the transfer to its end; how it ended. It starts once the last monitor request is
    // answered, so that no monitor answer is on its way to meet the transfer's first.
    std::optional<Msg> Transfer(bool program) {
        const Session& session = form->SessionPart();
        EXPECT_TRUE(QTest::qWaitFor(
            [&session] { return session.NoFrameTicks() <= session.PaceTicks(); }, 5000));
        program ? form->MenuProgramClick() : form->MenuReadClick();
        EXPECT_TRUE(QTest::qWaitFor([&session] { return !session.Transfer().Running(); }, 10000));
        return session.Transfer().Outcome();
    }

    QByteArray device_;
    QTemporaryDir dirs;
    RecordingDialogs dialogs;
    std::unique_ptr<TFormHlav> form;
};

// A number from the simulated unit's report at its stop: the first capture of the pattern.
int Reported(const QString& report, const char* pattern) {
    const QRegularExpressionMatch m = QRegularExpression(QLatin1String(pattern)).match(report);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

constexpr const char* kMonitorRequests = "monitor requests (\\d+)";
constexpr const char* kHeld = "(\\d+) held back";
constexpr const char* kHeldMonitor = "held back \\((\\d+) monitor\\)";

TEST(EndToEndBurstLine, readsAndProgramsOnACleanUnitAllEndInVerifyOk) {
    SimProcess sim({"--burst", "0.3", "--seed", "3"});
    ASSERT_FALSE(sim.Device().isEmpty());
    Window window(sim.Device());
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        window.form->Image()[kLimiter1] = static_cast<std::uint8_t>(90 + run);
        window.form->EditorPart().ShowImage();
        EXPECT_EQ(window.Transfer(true), Msg::VerifyOk);
        const ParameterImage programmed = window.form->Image();
        window.form->Image()[kLimiter1] = 0;
        EXPECT_EQ(window.Transfer(false), Msg::VerifyOk);
        for (int i = kPageSize; i < kImageSize; ++i)
            ASSERT_EQ(window.form->Image()[i], programmed[i]) << i;
    }
    EXPECT_EQ(sim.Stop(), 0);
    EXPECT_GT(Reported(sim.Diagnostics(), kHeld), 0);
}

TEST(EndToEndBurstLine, monitoringLosesNoMoreThanTheHeldAnswersAndStaysConnected) {
    SimProcess sim({"--burst", "0.3", "--seed", "4"});
    ASSERT_FALSE(sim.Device().isEmpty());
    Window window(sim.Device());
    ASSERT_TRUE(QTest::qWaitFor([&window] { return !window.NoConnectionShown(); }, 3000));
    // Watched for a count of rows, not for a time: a slow machine only takes longer to make them.
    const auto rows = [&] {
        window.form->RideLog().Drain();
        return ReadRideLog(window.form->RideLog().FilePath().toStdString()).RowCount();
    };
    int no_connection_seen = 0, looks = 0;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            if (window.NoConnectionShown()) ++no_connection_seen;
            return ++looks % 20 == 0 && rows() >= 16;  // the log read now and then
        },
        60000));
    EXPECT_EQ(sim.Stop(), 0);
    window.form->RideLog().Drain();
    const RideLogTable log = ReadRideLog(window.form->RideLog().FilePath().toStdString());
    const QString report = sim.Diagnostics();
    const int requests = Reported(report, kMonitorRequests);
    const int held = Reported(report, kHeldMonitor);
    ASSERT_GT(requests, 15) << report.toStdString();
    // Each held answer may be lost (it came late), and the last may be on the line at the stop.
    EXPECT_GE(static_cast<int>(log.RowCount()), requests - held - 1) << report.toStdString();
    EXPECT_EQ(no_connection_seen, 0);
}

}  // namespace
}  // namespace fenrola
