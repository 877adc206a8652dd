// Transfers as the technician sees them on the window: the buttons and keys start them, the
// message area shows phase, progress and result in the chosen language, the identity labels fill
// from the unit's answer, a program ends in the program-complete and saving display, a unit of
// another version raises the version message without stopping the ticks, and programming after a
// change starts on its own. The shipped unit's set read, saved, opened and verified is "Verify
// OK"; a unit whose type settings are not its type's gets them named in words after "Verify
// error!". Program and programming after a change send the unit their specified frames, the
// restore point's read before them; a device pulled while the unit stores the set leaves "storing
// not confirmed", not "Saving:".
#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "editor/colours.h"
#include "editor/editor.h"
#include "editor/gauge.h"
#include "form_fixture.h"
#include "link/frame.h"
#include "model/image_layout.h"

namespace fenrola {
namespace {

class TransferWindow : public testing::FormFixture {
  protected:
    QString Message() { return Control<QLabel>("LabelHlaseni")->text(); }
    int Progress() { return Control<Gauge>("CGaugeProgram")->Progress(); }
    // Ticks until the message area shows the text; returns the ticks taken, or -1.
    int TicksUntil(const QString& text, int limit = 60) {
        for (int i = 1; i <= limit; ++i) {
            Tick();
            if (Message() == text) return i;
        }
        return -1;
    }
    // The unit's set read, then saved to a file and opened from it again.
    void ReadSaveOpen() {
        Control<QPushButton>("Button1")->click();
        ASSERT_GE(TicksUntil("Verify OK"), 1);
        dialogs.file_answer = config.filePath("unit.ign");
        form->findChild<QAction*>("MenuSave")->trigger();
        form->findChild<QAction*>("MenuOpen")->trigger();
    }
};

TEST_F(TransferWindow, read_fromButton_showsPhasesIdentityAndVerifyOk) {
    Create({"ENGLISH"});
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(Control<QLabel>(QStringLiteral("LabelVerze%1").arg(i).toLatin1())->text(), "");
    dialogs.file_answer = config.filePath("old.ign");
    form->findChild<QAction*>("MenuSave")->trigger();
    ASSERT_EQ(Control<QLabel>("LabelFile2")->text(), config.filePath("old.ign"));
    Control<QPushButton>("Button1")->click();
    EXPECT_EQ(Message(), "Read device:");
    EXPECT_TRUE(Shown("LabelHlaseni"));
    EXPECT_TRUE(Shown("CGaugeProgram"));
    EXPECT_EQ(Progress(), 0);
    EXPECT_EQ(Control<QLabel>("LabelFile2")->text(), "");
    EXPECT_EQ(form->CurrentFile(), "");
    std::vector<int> progress;
    while (form->SessionPart().Transfer().Mode() == TransferMode::Read) {
        Tick();
        progress.push_back(Progress());
    }
    EXPECT_EQ(progress.back(), 1);  // the verify starts at 1
    EXPECT_EQ(Message(), "Verify device:");
    EXPECT_GE(TicksUntil("Verify OK"), 1);
    EXPECT_EQ(Progress(), 5);
    EXPECT_EQ(Control<QLabel>("LabelVerze1")->text(), "FNR07");
    EXPECT_EQ(Control<QLabel>("LabelVerze2")->text(),
              "14. 3.2003");  // months below 10 with a leading blank
    EXPECT_EQ(Control<QLabel>("LabelVerze3")->text(), "09:05");
    EXPECT_EQ(form->Image().page(3)[0], unit.memory().page(3)[0]);
}

TEST_F(TransferWindow, program_fromKey_endsInHeaderOkThenSavingProgress) {
    Create({"ENGLISH"});
    RestorePointOff();
    form->findChild<QAction*>("MenuProgram")->trigger();
    EXPECT_EQ(Message(), "Program device:");
    EXPECT_GE(TicksUntil("Program device: OK"), 1);  // "Verify OK" replaced in the same tick
    EXPECT_EQ(Progress(), 5);
    EXPECT_EQ(form->SessionPart().Transfer().Mode(), TransferMode::None);
    // The unit now reports its saving countdown in the monitor frames.
    EXPECT_GE(TicksUntil("Saving:"), 1);
    EXPECT_TRUE(Shown("LabelHlaseni"));
    for (int i = 0; i < 300 && Message() == "Saving:"; ++i) Tick();
    EXPECT_EQ(Message(), "Program device: OK");
    for (int i = 1; i <= 190; ++i) Tick();
    EXPECT_TRUE(Shown("LabelHlaseni"));
    Tick(20);
    EXPECT_FALSE(Shown("LabelHlaseni"));
    EXPECT_FALSE(Shown("CGaugeProgram"));
    EXPECT_FALSE(form->SessionPart().Transfer().ProgramDone());  // cleared with the message
    for (int i = 1; i <= 5; ++i)
        EXPECT_TRUE(std::equal(form->Image().page(i).begin(), form->Image().page(i).end(),
                               unit.memory().page(i).begin()));
}

TEST_F(TransferWindow, verifyAgainstDifferentUnit_redVerifyErrorInGerman) {
    Create({"DEUTSCH"});
    form->findChild<QAction*>("MenuVerify")->trigger();
    EXPECT_EQ(Message(), "Vergleichen:");
    EXPECT_GE(TicksUntil("Vergleichsfehler", 40), 20);
    EXPECT_EQ(Colour(Control<QWidget>("LabelHlaseni")), kRed);
}

// The shipped unit's set read, saved, opened and verified: the file carries all of it that its
// type does not decide.
TEST_F(TransferWindow, readSaveOpenVerify_endsInVerifyOk) {
    Create({"ENGLISH"});
    ASSERT_NO_FATAL_FAILURE(ReadSaveOpen());
    ASSERT_EQ(form->CurrentFile(), config.filePath("unit.ign"));
    form->findChild<QAction*>("MenuVerify")->trigger();
    EXPECT_GE(TicksUntil("Verify OK", 40), 1) << Message().toStdString();
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('\n').toStdString();
}

// A unit programmed otherwise: its reference angle is not its type's, and a file cannot keep
// it. The label says "Verify error!" as ever; a message says which setting, which type and why.
TEST_F(TransferWindow, verifyOfAUnitWithOtherTypeSettings_saysWhichInWords) {
    unit.memory()[kReferenceAngle] = 60;
    Create({"ENGLISH"});
    ASSERT_NO_FATAL_FAILURE(ReadSaveOpen());
    ASSERT_EQ(form->Image()[kReferenceAngle], 100) << "opening gives the type's";
    form->findChild<QAction*>("MenuVerify")->trigger();
    EXPECT_GE(TicksUntil("Verify error!", 40), 20);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << "the box opens after the tick";
    QCoreApplication::processEvents();
    ASSERT_EQ(dialogs.messages.size(), 1);
    const QString said = dialogs.messages[0];
    EXPECT_TRUE(
        said.startsWith("Page 1 of the unit differs from the set (type Suzuki GSX-R600 "
                        "01-03) only in type settings: reference angle 60° instead of "
                        "100°."))
        << said.toStdString();
    EXPECT_TRUE(said.contains("A parameter file does not carry type settings"))
        << said.toStdString();

    // Any other difference keeps to the label alone.
    dialogs.messages.clear();
    form->Image()[kLimiter1] = static_cast<std::uint8_t>(form->Image()[kLimiter1] - 1);
    form->Image()[kReferenceAngle] = 60;
    form->EditorPart().ShowImage();
    form->findChild<QAction*>("MenuVerify")->trigger();
    EXPECT_GE(TicksUntil("Verify error!", 40), 20);
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('\n').toStdString();
}

TEST_F(TransferWindow, otherVersion_readStopsWithMessageBox) {
    unit.faults().protocolVersion = 37;
    Create({"ENGLISH"});
    form->findChild<QAction*>("MenuRead")->trigger();
    Tick(10);
    QCoreApplication::processEvents();  // the box opens once the tick has returned
    EXPECT_EQ(dialogs.messages, QStringList{"Unmatched version of PC and Ignition programs!"});
    EXPECT_EQ(form->SessionPart().Transfer().Mode(), TransferMode::None);
    EXPECT_EQ(unit.counters().requests[0x41], 0u);
}

// The box's own event loop must keep the window's timer ticking: monitoring goes on behind it.
TEST_F(TransferWindow, otherVersionBox_ticksGoOnWhileItIsOpen) {
    const std::pair<const char*, std::uint8_t> starts[] = {{"MenuRead", 37}, {"MenuProgram", 39}};
    for (const auto& [action, version] : starts) {
        SCOPED_TRACE(action);
        unit = sim::SimUnit{};
        unit.faults().protocolVersion = version;
        dialogs = RecordingDialogs{};
        bool ticked_while_open = false;
        dialogs.while_open = [&] {
            const std::uint32_t before = MonitorRequests();
            // Two requests take twelve ticks; the wait only bounds a timer that stopped.
            ticked_while_open =
                QTest::qWaitFor([&] { return MonitorRequests() - before >= 2; }, 10000);
        };
        start_timer = true;
        Create({"ENGLISH"});
        RestorePointOff();
        form->findChild<QAction*>(action)->trigger();
        for (int i = 0; i < 100 && dialogs.messages.isEmpty(); ++i) QTest::qWait(20);
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_TRUE(ticked_while_open);
        form.reset();
    }
}

// Program and programming after a change, each with and without the restore point: the unit gets
// the sequence of frames each is specified with, the restore point's read before it; a unit that
// never answers page 0 gets it five times from Program, four times from programming after a change
// (whose first request goes out from the time-out rule).
TEST_F(TransferWindow, programSequences_withAndWithoutTheRestorePoint) {
    const std::vector<std::uint8_t> restore_read = {0x40, 0x41, 0x42, 0x43, 0x44, 0x45,
                                                    0x41, 0x42, 0x43, 0x44, 0x45};
    const std::vector<std::uint8_t> program = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05,
                                               0x41, 0x42, 0x43, 0x44, 0x45};
    struct Case {
        const char* name;
        bool after_change;
        bool restore_point;
        std::uint32_t page0_sends_unanswered;
    };
    const Case cases[] = {
        {"program", false, false, 5},
        {"program with restore point", false, true, 5},
        {"after a change", true, false, 4},
        {"after a change with restore point", true, true, 4},
    };
    for (const Case& c : cases) {
        for (const bool page0_silent : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (page0_silent ? ", page 0 unanswered" : ""));
            form.reset();
            config.remove();
            ASSERT_TRUE(QDir().mkpath(config.path()));
            unit = sim::SimUnit{};
            if (page0_silent) unit.faults().silentCommands = {0x00};
            Create({"ENGLISH"});
            if (!c.restore_point) RestorePointOff();
            Tick(3);
            // Every frame the unit gets from here on, monitor requests among them.
            std::vector<std::uint8_t> sent;
            sim_port->on_write = [&sent](std::span<const std::uint8_t> frame) {
                sent.push_back(frame[0]);
            };
            if (c.after_change) {
                Control<QCheckBox>("CheckBoxProgHned")->click();
            } else {
                form->findChild<QAction*>("MenuProgram")->trigger();
            }
            Tick(80);
            ASSERT_FALSE(form->SessionPart().Transfer().Running());
            // The transfers' frames, from the first to the last, with nothing between them.
            const auto first = std::find_if(sent.begin(), sent.end(),
                                            [](std::uint8_t b) { return b != command::kMonitor; });
            const auto last = std::find_if(sent.rbegin(), sent.rend(), [](std::uint8_t b) {
                                  return b != command::kMonitor;
                              }).base();
            const std::vector<std::uint8_t> transfers(first, std::max(first, last));
            const auto page0 = static_cast<std::uint32_t>(
                std::count(transfers.begin(), transfers.end(), std::uint8_t{0x00}));
            if (page0_silent) {
                EXPECT_EQ(page0, c.page0_sends_unanswered);
                EXPECT_EQ(Message(), "Program error!");
                continue;
            }
            std::vector<std::uint8_t> expected =
                c.restore_point ? restore_read : std::vector<std::uint8_t>{};
            expected.insert(expected.end(), program.begin(), program.end());
            EXPECT_EQ(transfers, expected);
            EXPECT_EQ(page0, 1u);
        }
    }
}

// A device pulled while the unit stores the programmed set: the message line says that storing
// was not confirmed, in red, and "Saving:" does not come back; the status bar says why. Pulled
// after the unit reported the set stored, "Program device: OK" stays.
TEST_F(TransferWindow, devicePulledWhileStoring_saysStoringNotConfirmed) {
    enum class Pull { WhileSaving, AtVerifyOk, AfterStored };
    struct Case {
        const char* argument;
        Pull pull;
        const char* saving;
        const char* shown;  // the message line after the pull
        bool red;
        const char* result;  // the status bar begins so; empty: the device's own line
    };
    const Case cases[] = {
        {"ENGLISH", Pull::WhileSaving, "Saving:", "Storing not confirmed", true,
         "COM 1 (/dev/ttyUSB0): the device went away while the unit was storing the set: "
         "storing not confirmed."},
        {"CESKY", Pull::WhileSaving, "Ukládání:", "Uložení nepotvrzeno", true,
         "COM 1 (/dev/ttyUSB0): zařízení bylo odpojeno, když jednotka ukládala sadu: uložení "
         "nepotvrzeno."},
        {"DEUTSCH", Pull::WhileSaving, "Speicherung:", "Speicherung nicht bestätigt", true,
         "COM 1 (/dev/ttyUSB0): Das Gerät wurde getrennt, während die Einheit den Satz "
         "speicherte: Speicherung nicht bestätigt."},
        {"ENGLISH", Pull::AtVerifyOk, "Saving:", "Storing not confirmed", true,
         "COM 1 (/dev/ttyUSB0): the device went away while the unit was storing the set"},
        {"ENGLISH", Pull::AfterStored, "Saving:", "Program device: OK", false,
         "COM 1 (/dev/ttyUSB0): the device went away and the port is closed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.argument) + " " + c.shown);
        form.reset();
        config.remove();
        ASSERT_TRUE(QDir().mkpath(config.path()));
        unit = sim::SimUnit{};
        opener.missing.clear();
        Create({c.argument});
        RestorePointOff();
        form->findChild<QAction*>("MenuProgram")->trigger();
        for (int i = 0; i < 40 && form->SessionPart().Transfer().Running(); ++i) Tick();
        ASSERT_FALSE(form->SessionPart().Transfer().Running());
        if (c.pull != Pull::AtVerifyOk) {
            ASSERT_GE(TicksUntil(QString::fromUtf8(c.saving)), 1);
        }
        if (c.pull == Pull::AfterStored) {
            for (int i = 0; i < 300 && Message() == QString::fromUtf8(c.saving); ++i) Tick();
            ASSERT_NE(Message(), QString::fromUtf8(c.saving));
        }
        opener.missing = {"/dev/ttyUSB0"};
        sim_port->SetLost(true);
        Tick();
        ASSERT_FALSE(form->LinkOpen());
        for (int i = 0; i < 30; ++i) {
            EXPECT_EQ(Message(), QString::fromUtf8(c.shown)) << i;
            Tick();
        }
        EXPECT_TRUE(Shown("LabelHlaseni"));
        EXPECT_EQ(Colour(Control<QWidget>("LabelHlaseni")) == kRed, c.red);
        EXPECT_TRUE(form->Result().startsWith(QString::fromUtf8(c.result)))
            << form->Result().toStdString();
    }
}

TEST_F(TransferWindow, programAfterChange_startsOnTickingAndOnChangesOnly) {
    Create({"ENGLISH"});
    RestorePointOff();
    Control<QCheckBox>("CheckBoxProgHned")->click();
    EXPECT_EQ(form->SessionPart().Transfer().Mode(), TransferMode::Program);
    EXPECT_EQ(Message(), "Program device:");
    EXPECT_GE(TicksUntil("Program device: OK"), 1);
    const auto writes = unit.counters().requests[0x01];
    // An edit that changes nothing starts nothing.
    Control<QLineEdit>("EditOmez1")->setText(Control<QLineEdit>("EditOmez1")->text());
    form->EditorPart().GatherControls();
    form->EditorPart().AfterEdit();
    EXPECT_EQ(form->SessionPart().Transfer().Mode(), TransferMode::None);
    // A changed value on page 1 does.
    Control<QLineEdit>("EditOmez1")->setText("9000");
    form->EditorPart().GatherControls();
    form->EditorPart().AfterEdit();
    EXPECT_EQ(form->SessionPart().Transfer().Mode(), TransferMode::Program);
    Tick(30);
    EXPECT_EQ(unit.counters().requests[0x01], writes + 1);
    EXPECT_EQ(unit.memory()[kLimiter1], 90);
}

}  // namespace
}  // namespace fenrola
