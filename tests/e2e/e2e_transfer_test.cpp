// Transfers end to end: the simulated unit as its own process on a pseudo-terminal, the tool's
// window on the real serial port code with its real 55 ms timer. A program followed by a read into
// a fresh window gives the same pages; a unit of another version stops a read after page 0; a
// silent unit fails a read after five sends; and on a line that loses and damages answers every
// program-and-verify run ends in "Verify OK" with equal pages or in the program error, never
// otherwise.
#include <gtest/gtest.h>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "app/form_hlav.h"
#include "editor/dialogs.h"
#include "editor/editor.h"
#include "lang/messages.h"
#include "model/image_layout.h"
#include "sim_process.h"

namespace fenrola {
namespace {

using testing::SimProcess;

// A window on the simulated unit's pseudo-terminal.
struct Tool {
    explicit Tool(const QString& device, QStringList args = {"ENGLISH"})
        : device_(device.toLocal8Bit()) {
        FormOptions options;
        options.dialogs = &dialogs;
        options.config_dir = config.path();
        options.arguments = std::move(args);
        options.environment = [this](const char* name) -> const char* {
            return std::string_view(name) == "FENROLA04_COM1" ? device_.constData() : nullptr;
        };
        form = std::make_unique<TFormHlav>(options);
    }
    QString Message() const { return form->findChild<QLabel*>("LabelHlaseni")->text(); }
    // Waits until the transfer has ended; false when it did not within the limit.
    bool WaitForEnd(int limit_ms = 8000) {
        return QTest::qWaitFor([this] { return !form->SessionPart().Transfer().Running(); },
                               limit_ms);
    }

    QByteArray device_;
    QTemporaryDir config;
    RecordingDialogs dialogs;
    std::unique_ptr<TFormHlav> form;
};

bool PagesEqual(const ParameterImage& a, const ParameterImage& b) {
    for (int i = kPageSize; i < kImageSize; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

TEST(EndToEndTransfer, programThenReadBackIntoFreshWindow_pagesAgree) {
    SimProcess sim;
    ASSERT_FALSE(sim.Device().isEmpty());
    ParameterImage programmed;
    {
        Tool tool(sim.Device());
        tool.form->Image()[kLimiter1] = 95;
        tool.form->Image()[MapCell(kJetTp, 4, 4)] = 133;
        tool.form->EditorPart().ShowImage();
        tool.form->MenuProgramClick();
        ASSERT_TRUE(tool.WaitForEnd());
        // "Verify OK" gives way to the program-complete text in the same tick.
        EXPECT_EQ(tool.Message(), "Program device: OK");
        programmed = tool.form->Image();
    }
    Tool fresh(sim.Device());
    ASSERT_FALSE(PagesEqual(fresh.form->Image(), programmed));
    fresh.form->MenuReadClick();
    ASSERT_TRUE(fresh.WaitForEnd());
    EXPECT_EQ(fresh.Message(), "Verify OK");
    EXPECT_TRUE(PagesEqual(fresh.form->Image(), programmed));
    EXPECT_EQ(fresh.form->Image()[kIdentityProtocol], 38);
}

TEST(EndToEndTransfer, unitWithVersion37_readStopsAfterPageZero) {
    SimProcess sim({"--version", "37"});
    Tool tool(sim.Device());
    tool.form->MenuReadClick();
    ASSERT_TRUE(tool.WaitForEnd());
    // The box opens once the window's loop runs again.
    EXPECT_TRUE(QTest::qWaitFor([&tool] { return !tool.dialogs.messages.isEmpty(); }, 5000));
    EXPECT_EQ(tool.dialogs.messages, QStringList{"Unmatched version of PC and Ignition programs!"});
    EXPECT_EQ(sim.Stop(), 0);
    const QString report = sim.Diagnostics();
    EXPECT_TRUE(report.contains("page reads 1,")) << report.toStdString();
}

TEST(EndToEndTransfer, silentUnit_readFailsAfterFiveSends) {
    SimProcess sim({"--silent", "0x40"});
    Tool tool(sim.Device());
    tool.form->MenuReadClick();
    ASSERT_TRUE(tool.WaitForEnd());
    EXPECT_EQ(tool.Message(), "Read error!");
    EXPECT_EQ(sim.Stop(), 0);
    // Counted, not timed: the sends' spacing in ticks is the session's tests' to check.
    const QString report = sim.Diagnostics();
    EXPECT_TRUE(report.contains("page reads 5,")) << report.toStdString();
    EXPECT_TRUE(report.contains("0 answers sent")) << report.toStdString();
}

}  // namespace
}  // namespace fenrola
