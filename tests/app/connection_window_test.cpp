// The connection in the status bar: a permanent label that names the port and its device and says
// whether the unit answers, follows the connection watch (connected, no connection, the device
// gone and waited for), says why a device could not be opened for each kind of
// failure while the box keeps its one text, and follows a change of language at once.
#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QStatusBar>

#include "form_fixture.h"

namespace fenrola {
namespace {

class ConnectionWindow : public testing::FormFixture {
  protected:
    QString Status() { return Control<QLabel>("LabelConnection")->text(); }
    void Language(const char* menu) { Control<QAction>(menu)->trigger(); }
};

TEST_F(ConnectionWindow, statusFollowsTheConnectionWatch) {
    Create({"ENGLISH"});
    ASSERT_EQ(Control<QLabel>("LabelConnection")->parentWidget(), form->statusBar());
    Tick(5);
    EXPECT_EQ(Status(), "COM 1 (/dev/ttyUSB0): connected");
    // A hint in the status bar leaves the connection in sight.
    form->statusBar()->showMessage(QStringLiteral("a hint"));
    EXPECT_TRUE(Shown("LabelConnection"));

    unit.faults().silentCommands = {0x30};
    for (int i = 0; i < 30; ++i) {
        Tick();
        // Says the same as "No Connection", tick by tick.
        EXPECT_EQ(Status().endsWith(": no connection"), Shown("LabelSpojeni")) << i;
    }
    EXPECT_EQ(Status(), "COM 1 (/dev/ttyUSB0): no connection");

    unit.faults().silentCommands.clear();
    Tick(8);
    EXPECT_EQ(Status(), "COM 1 (/dev/ttyUSB0): connected");

    opener.missing = {"/dev/ttyUSB0"};
    sim_port->SetLost(true);
    Tick();
    ASSERT_FALSE(form->LinkOpen());
    EXPECT_EQ(Status(), "COM 1 (/dev/ttyUSB0): device gone, trying it again every second");
    Tick(40);  // still away
    EXPECT_EQ(Status(), "COM 1 (/dev/ttyUSB0): device gone, trying it again every second");
    opener.missing.clear();
    Tick(SerialLink::kReopenTicks + 8);
    EXPECT_EQ(Status(), "COM 1 (/dev/ttyUSB0): connected");
}

TEST_F(ConnectionWindow, openError_boxKeepsItsTextAndStatusSaysWhichDeviceAndWhy) {
    struct Case {
        OpenError::Kind kind;
        const char* status;
    };
    const Case cases[] = {
        {OpenError::Kind::NoSuchDevice, "COM 1 (/dev/ttyUSB0): cannot be opened: no such device"},
        {OpenError::Kind::PermissionDenied,
         "COM 1 (/dev/ttyUSB0): cannot be opened: permission denied (the user must be in the "
         "group dialout)"},
        {OpenError::Kind::Busy,
         "COM 1 (/dev/ttyUSB0): cannot be opened: in use by another program"},
        // No text of its own: the system's words.
        {OpenError::Kind::Other, "COM 1 (/dev/ttyUSB0): cannot be opened: Input/output error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        opener.refused = {{"/dev/ttyUSB0", c.kind}};
        dialogs.messages.clear();
        Create({"ENGLISH"});
        QCoreApplication::processEvents();
        EXPECT_EQ(dialogs.messages, QStringList{"Com opening error"});
        EXPECT_EQ(Status(), c.status);
        Tick(25);  // "No Connection" comes; the reason stays
        EXPECT_EQ(Status(), c.status);
    }
}

TEST_F(ConnectionWindow, openErrorFromTheComMenu_namesTheNewDeviceAndClearsOnSuccess) {
    Create({"ENGLISH"});
    Tick(5);
    opener.refused = {{"/dev/ttyUSB1", OpenError::Kind::Busy}};
    Control<QAction>("MenuCom2")->trigger();
    EXPECT_EQ(dialogs.messages, QStringList{"Com opening error"});
    EXPECT_EQ(Status(), "COM 2 (/dev/ttyUSB1): cannot be opened: in use by another program");

    Control<QAction>("MenuCom1")->trigger();
    Tick(8);
    EXPECT_EQ(Status(), "COM 1 (/dev/ttyUSB0): connected");
}

TEST_F(ConnectionWindow, languageChange_translatesTheStatusAtOnce) {
    struct Case {
        const char* menu;
        const char* connected;
        const char* no_such_device;
    };
    const Case cases[] = {
        {"MenuGerman", "COM 1 (/dev/ttyUSB0): verbunden",
         "COM 2 (/dev/ttyUSB1): kann nicht geöffnet werden: Gerät nicht vorhanden"},
        {"MenuCzech", "COM 1 (/dev/ttyUSB0): připojeno",
         "COM 2 (/dev/ttyUSB1): nelze otevřít: zařízení neexistuje"},
        {"MenuEnglish", "COM 1 (/dev/ttyUSB0): connected",
         "COM 2 (/dev/ttyUSB1): cannot be opened: no such device"},
    };
    Create({"ENGLISH"});
    Tick(5);
    for (const Case& c : cases) {
        Language(c.menu);
        EXPECT_EQ(Status(), QString::fromUtf8(c.connected)) << c.menu;
    }
    opener.missing = {"/dev/ttyUSB1"};
    Control<QAction>("MenuCom2")->trigger();
    for (const Case& c : cases) {
        Language(c.menu);
        EXPECT_EQ(Status(), QString::fromUtf8(c.no_such_device)) << c.menu;
    }
}

}  // namespace
}  // namespace fenrola
