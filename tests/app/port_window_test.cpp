// The port in the window beyond the ten numbered ones: a device that goes away is tried again
// about once a second and taken again when it is back, with the status bar saying both; a transfer
// it broke still fails as before, and choosing a port or closing ends the tries. The Com menu lists
// the serial devices present with their adapters, opens the one chosen and keeps it in the
// settings; an older settings file goes by its COM number. A device the user may not open comes
// with the way into the dialout group.
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QMenu>

#include "form_fixture.h"

namespace fenrola {
namespace {

const SerialDevice kFtdi{"/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0",
                         "/dev/ttyUSB0", "FT232R USB UART", "FTDI", "A50285BI"};
const SerialDevice kBuiltIn{"/dev/ttyS0", "/dev/ttyS0", "", "", ""};

constexpr int kEvery = SerialLink::kReopenTicks;

class PortWindow : public testing::FormFixture {
  protected:
    QString Status() { return Control<QLabel>("LabelConnection")->text(); }
    // Opens the Com menu as the technician does, which lists the devices present now.
    QMenu* ShowComMenu() {
        auto* menu = Control<QMenu>("MenuCom");
        emit menu->aboutToShow();
        return menu;
    }
    // The texts of the menu's items after the ten numbered ports, and which one is checked.
    QStringList DeviceItems() {
        QStringList items;
        bool past = false;
        for (QAction* a : Control<QMenu>("MenuCom")->actions()) {
            if (a->objectName() == QLatin1String("MenuWideband")) break;  // after the devices
            if (past && !a->isSeparator()) items << (a->isChecked() ? "[x] " : "[ ] ") + a->text();
            if (a->objectName() == QLatin1String("MenuCom10")) past = true;
        }
        return items;
    }
    QList<int> CheckedComs() {
        QList<int> checked;
        for (int n = 1; n <= 10; ++n)
            if (Control<QAction>(QStringLiteral("MenuCom%1").arg(n).toLatin1())->isChecked())
                checked << n;
        return checked;
    }
    int Opens(const std::string& device) {
        return static_cast<int>(std::count(opener.opened.begin(), opener.opened.end(), device));
    }
    QString ReadSettingsFile() {
        QFile file(config.filePath("Fenrola04.ini"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    void CloseAndCreateAgain() {
        form->close();
        form.reset();
        opener.opened.clear();
        Create({"ENGLISH"});
    }
};

TEST_F(PortWindow, vanishedDevice_triedAboutOnceASecondAndTakenAgainWhenBack) {
    struct Case {
        const char* name;
        int away_ticks;  // the device is missing for this many ticks after the loss
        int opened_at;   // the tick after the loss on which the port is open again
    };
    const Case cases[] = {
        {"backAtOnce", 0, kEvery},
        {"awayJustUnderASecond", kEvery - 1, kEvery},
        {"awayASecond", kEvery, 2 * kEvery},
        {"awayTwoAndAHalfSeconds", 45, 3 * kEvery},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Create({"ENGLISH"});
        Tick(8);
        ASSERT_EQ(Status(), "COM 1 (/dev/ttyUSB0): connected");
        if (c.away_ticks > 0) opener.missing = {"/dev/ttyUSB0"};
        sim_port->SetLost(true);
        Tick();
        ASSERT_FALSE(form->LinkOpen());
        EXPECT_EQ(form->Result(),
                  "COM 1 (/dev/ttyUSB0): the device went away and the port is closed. It is "
                  "opened again once it is back.");
        EXPECT_EQ(Status(), "COM 1 (/dev/ttyUSB0): device gone, trying it again every second");
        const int opens_before = Opens("/dev/ttyUSB0");
        int opened_at = 0;
        for (int tick = 1; tick <= 4 * kEvery && opened_at == 0; ++tick) {
            Tick();
            if (form->LinkOpen()) opened_at = tick;
            if (tick == c.away_ticks) opener.missing.clear();
        }
        EXPECT_EQ(opened_at, c.opened_at);
        EXPECT_EQ(Opens("/dev/ttyUSB0") - opens_before, c.opened_at / kEvery);
        EXPECT_EQ(form->Result(),
                  "COM 1 (/dev/ttyUSB0): the device is back, the port is open again.");
        // Talking to the unit again: monitor requests reach it and its answers are taken.
        const std::uint32_t requests = MonitorRequests();
        Tick(8);
        EXPECT_GT(MonitorRequests(), requests);
        EXPECT_FALSE(Shown("LabelSpojeni"));
        EXPECT_EQ(Status(), "COM 1 (/dev/ttyUSB0): connected");
        EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('|').toStdString();
        // Both are kept in the list of results.
        QStringList kept;
        for (const auto& e : form->Messages().Entries()) kept << e.text;
        EXPECT_EQ(kept.filter("went away").size(), 1);
        EXPECT_EQ(kept.filter("the device is back").size(), 1);
    }
}

TEST_F(PortWindow, vanishedDevice_saidInTheWindowsLanguage) {
    struct Case {
        const char* argument;
        const char* lost;
        const char* waiting;
        const char* back;
    };
    const Case cases[] = {
        {"CESKY",
         "COM 1 (/dev/ttyUSB0): zařízení bylo odpojeno, port je zavřen. Jakmile se vrátí, otevřu "
         "ho znovu.",
         "COM 1 (/dev/ttyUSB0): zařízení odpojeno, zkouším ho znovu každou sekundu",
         "COM 1 (/dev/ttyUSB0): zařízení je zpět, port je znovu otevřen."},
        {"DEUTSCH",
         "COM 1 (/dev/ttyUSB0): Das Gerät wurde getrennt, der Port ist geschlossen. Sobald es "
         "zurück ist, wird er wieder geöffnet.",
         "COM 1 (/dev/ttyUSB0): Gerät getrennt, neuer Versuch jede Sekunde",
         "COM 1 (/dev/ttyUSB0): Das Gerät ist zurück, der Port ist wieder geöffnet."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        Create({c.argument});
        Tick(5);
        sim_port->SetLost(true);
        Tick();
        EXPECT_EQ(form->Result(), QString::fromUtf8(c.lost));
        EXPECT_EQ(Status(), QString::fromUtf8(c.waiting));
        Tick(kEvery);
        ASSERT_TRUE(form->LinkOpen());
        EXPECT_EQ(form->Result(), QString::fromUtf8(c.back));
    }
}

// Pulled during a transfer: the transfer fails by its time-out exactly as without the tries, and
// the port is tried again only once it has failed, so a unit back in time cannot finish it.
TEST_F(PortWindow, transferBrokenByTheLoss_failsAsBeforeThenThePortComesBack) {
    struct Case {
        const char* menu;
        const char* error;
    };
    const Case cases[] = {{"MenuRead", "Read error!"}, {"MenuVerify", "Verify error!"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menu);
        Create({"ENGLISH"});
        RestorePointOff();
        Tick(5);
        Control<QAction>(c.menu)->trigger();
        Tick(2);
        ASSERT_TRUE(form->SessionPart().Transfer().Running());
        sim_port->SetLost(true);
        int ticks = 0;
        while (form->SessionPart().Transfer().Running() && ticks < 200) {
            Tick();
            ++ticks;
            if (form->SessionPart().Transfer().Running()) {
                EXPECT_FALSE(form->LinkOpen()) << "reopened during the transfer, tick " << ticks;
            }
        }
        ASSERT_FALSE(form->SessionPart().Transfer().Running());
        EXPECT_EQ(Control<QLabel>("LabelHlaseni")->text(), c.error);
        // The tries begin once the transfer has failed.
        Tick(kEvery - 1);
        EXPECT_FALSE(form->LinkOpen());
        Tick();
        EXPECT_TRUE(form->LinkOpen());
        Tick(8);
        EXPECT_FALSE(Shown("LabelSpojeni"));
    }
}

TEST_F(PortWindow, choosingAPortOrClosing_endsTheTries) {
    struct Case {
        const char* name;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"com2", [this] { Control<QAction>("MenuCom2")->trigger(); }},
        {"com1Again", [this] { Control<QAction>("MenuCom1")->trigger(); }},
        {"aPresentDevice",
         [this] {
             ShowComMenu();
             Control<QAction>("MenuComDevice1")->trigger();
         }},
        {"exit", [this] { Control<QAction>("MenuExit")->trigger(); }},
    };
    serial_devices = [] { return std::vector<SerialDevice>{kBuiltIn}; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Create({"ENGLISH"});
        Tick(5);
        opener.missing = {"/dev/ttyUSB0"};
        sim_port->SetLost(true);
        Tick(kEvery + 1);  // one try made
        ASSERT_EQ(Status(), "COM 1 (/dev/ttyUSB0): device gone, trying it again every second");
        dialogs.messages.clear();
        c.act();
        const int opens = Opens("/dev/ttyUSB0");
        Tick(3 * kEvery);
        EXPECT_EQ(Opens("/dev/ttyUSB0"), opens) << "still tried";
        EXPECT_FALSE(Status().contains("trying")) << Status().toStdString();
        opener.missing.clear();
        form.reset();
    }
}

TEST_F(PortWindow, comMenu_listsThePresentDevicesBesideTheNumberedPorts) {
    std::vector<SerialDevice> present = {kFtdi, kBuiltIn};
    serial_devices = [&present] { return present; };
    Create({"ENGLISH"});
    ShowComMenu();
    EXPECT_EQ(DeviceItems(),
              (QStringList{"[ ] FT232R USB UART (FTDI, serial no. A50285BI)\t/dev/ttyUSB0",
                           "[ ] /dev/ttyS0"}));
    EXPECT_EQ(CheckedComs(), QList<int>{1});
    EXPECT_EQ(Control<QAction>("MenuComDevice1")->statusTip(), QString::fromStdString(kFtdi.path));

    // Chosen: that device is opened, by its stable name, and only its item is checked.
    Control<QAction>("MenuComDevice1")->trigger();
    EXPECT_EQ(opener.opened.back(), kFtdi.path);
    EXPECT_EQ(form->ChosenDevice(), kFtdi.path);
    EXPECT_EQ(form->ComPort(), 1);  // kept for the settings file's ComPort
    EXPECT_TRUE(CheckedComs().isEmpty());
    Tick(8);
    EXPECT_EQ(Status(), QString::fromStdString(kFtdi.path) + ": connected");
    EXPECT_TRUE(dialogs.messages.isEmpty());
    ShowComMenu();
    EXPECT_EQ(DeviceItems(),
              (QStringList{"[x] FT232R USB UART (FTDI, serial no. A50285BI)\t/dev/ttyUSB0",
                           "[ ] /dev/ttyS0"}));

    // The list is read again each time the menu opens: the adapter pulled out, then none at all,
    // then the window in Czech.
    present = {kBuiltIn};
    ShowComMenu();
    EXPECT_EQ(DeviceItems(), QStringList{"[ ] /dev/ttyS0"});
    present.clear();
    ShowComMenu();
    EXPECT_EQ(DeviceItems(), QStringList{"[ ] (no serial device found)"});
    EXPECT_FALSE(Control<QAction>("MenuComNoDevices")->isEnabled());
    present = {kFtdi};
    Control<QAction>("MenuCzech")->trigger();
    ShowComMenu();
    EXPECT_EQ(DeviceItems(), QStringList{QString::fromUtf8(
                                 "[x] FT232R USB UART (FTDI, výr. č. A50285BI)\t/dev/ttyUSB0")});

    // A numbered port again: the device item loses its mark.
    Control<QAction>("MenuCom3")->trigger();
    EXPECT_EQ(opener.opened.back(), "/dev/ttyUSB2");
    EXPECT_TRUE(form->ChosenDevice().empty());
    EXPECT_EQ(CheckedComs(), QList<int>{3});
    ShowComMenu();
    EXPECT_EQ(DeviceItems(), QStringList{QString::fromUtf8(
                                 "[ ] FT232R USB UART (FTDI, výr. č. A50285BI)\t/dev/ttyUSB0")});
}

TEST_F(PortWindow, chosenDevice_keptInTheSettingsWhileOlderFilesGoByTheirNumber) {
    serial_devices = [] { return std::vector<SerialDevice>{kFtdi}; };
    Create({"ENGLISH"});
    Control<QAction>("MenuCom4")->trigger();
    ShowComMenu();
    Control<QAction>("MenuComDevice1")->trigger();
    CloseAndCreateAgain();
    EXPECT_TRUE(ReadSettingsFile().contains("ComPort=4\n")) << ReadSettingsFile().toStdString();
    EXPECT_TRUE(ReadSettingsFile().contains(QString::fromStdString("[PORT]\nDevice=" + kFtdi.path)))
        << ReadSettingsFile().toStdString();
    EXPECT_EQ(opener.opened, std::vector<std::string>{kFtdi.path});
    EXPECT_EQ(form->ChosenDevice(), kFtdi.path);
    EXPECT_TRUE(CheckedComs().isEmpty());

    // Back to a number: the next start opens it.
    Control<QAction>("MenuCom2")->trigger();
    CloseAndCreateAgain();
    EXPECT_EQ(opener.opened, std::vector<std::string>{"/dev/ttyUSB1"});
    EXPECT_TRUE(form->ChosenDevice().empty());

    // A file of before the device list, and one whose device the environment overrides.
    struct Case {
        const char* name;
        const char* settings;
        std::map<QByteArray, QByteArray> environment;
        std::string opened;
    };
    const Case cases[] = {
        {"olderFile", "[FORM_HLAV]\nComPort=3\nLanguage=1\n", {}, "/dev/ttyUSB2"},
        {"deviceKept", "[FORM_HLAV]\nComPort=3\n[PORT]\nDevice=/dev/ttyACM7\n", {}, "/dev/ttyACM7"},
        {"emptyDevice", "[FORM_HLAV]\nComPort=5\n[PORT]\nDevice=\n", {}, "/dev/ttyACM0"},
        {"environmentWins",
         "[FORM_HLAV]\nComPort=3\n[PORT]\nDevice=/dev/ttyACM7\n",
         {{"FENROLA04_COM3", "/dev/pts/9"}},
         "/dev/pts/9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form->close();
        form.reset();
        QFile file(config.filePath("Fenrola04.ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.settings);
        file.close();
        environment = c.environment;
        opener.opened.clear();
        Create({"ENGLISH"});
        EXPECT_EQ(opener.opened, std::vector<std::string>{c.opened});
    }
}

TEST_F(PortWindow, deviceThatMayNotBeOpened_resultSaysHowToJoinDialout) {
    struct Case {
        const char* argument;
        OpenError::Kind kind;
        const char* result;  // empty: no word of dialout
    };
    const Case cases[] = {
        {"ENGLISH", OpenError::Kind::PermissionDenied,
         "COM 1 (/dev/ttyUSB0): permission denied. Join the group dialout with \"sudo usermod -aG "
         "dialout $USER\", then log out and in again."},
        {"CESKY", OpenError::Kind::PermissionDenied,
         "COM 1 (/dev/ttyUSB0): přístup odepřen. Přidejte se do skupiny dialout příkazem „sudo "
         "usermod -aG dialout $USER“, pak se odhlaste a znovu přihlaste."},
        {"DEUTSCH", OpenError::Kind::PermissionDenied,
         "COM 1 (/dev/ttyUSB0): Zugriff verweigert. Treten Sie der Gruppe dialout mit „sudo "
         "usermod -aG dialout $USER“ bei, dann ab- und wieder anmelden."},
        {"ENGLISH", OpenError::Kind::Busy, ""},
        {"ENGLISH", OpenError::Kind::NoSuchDevice, ""},
        {"ENGLISH", OpenError::Kind::Other, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.argument) + " " + KindName(c.kind));
        opener.refused = {{"/dev/ttyUSB0", c.kind}};
        dialogs.messages.clear();
        Create({c.argument});
        QCoreApplication::processEvents();
        EXPECT_EQ(dialogs.messages, QStringList{"Com opening error"});
        EXPECT_EQ(form->Result(), QString::fromUtf8(c.result));
    }
    // Chosen from the menu later, the same device gets the same words, under its own name.
    opener.refused = {{kFtdi.path, OpenError::Kind::PermissionDenied}};
    serial_devices = [] { return std::vector<SerialDevice>{kFtdi}; };
    Create({"ENGLISH"});
    ShowComMenu();
    Control<QAction>("MenuComDevice1")->trigger();
    EXPECT_EQ(form->Result(), QString::fromStdString(kFtdi.path) +
                                  ": permission denied. Join the group dialout with \"sudo "
                                  "usermod -aG dialout $USER\", then log out and in again.");
}

// The real port on a device node the user may not read: runs as a user without privileges (see
// tests/CMakeLists.txt), since root opens anything.
TEST(PortWindowRealDevice, unreadableDevice_resultSaysHowToJoinDialout) {
    if (geteuid() == 0) GTEST_SKIP() << "root opens any file, whatever its mode";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString device = dir.filePath("ttyUSB0");
    {
        QFile node(device);
        ASSERT_TRUE(node.open(QIODevice::WriteOnly));
    }
    ASSERT_EQ(::chmod(device.toLocal8Bit().constData(), 0), 0);
    const QByteArray device_name = device.toLocal8Bit();
    RecordingDialogs dialogs;
    FormOptions options;
    options.dialogs = &dialogs;
    options.config_dir = dir.filePath("config");
    options.data_dir = dir.filePath("logs");
    options.history_dir = dir.filePath("history");
    options.arguments = {"ENGLISH"};
    options.start_timer = false;
    options.serial_devices = [] { return std::vector<SerialDevice>{}; };
    options.environment = [&](const char* name) -> const char* {
        return std::string_view(name) == "FENROLA04_COM1" ? device_name.constData() : nullptr;
    };
    TFormHlav form(options);
    EXPECT_FALSE(form.LinkOpen());
    EXPECT_EQ(form.Result(), "COM 1 (" + device +
                                 "): permission denied. Join the group dialout with \"sudo "
                                 "usermod -aG dialout $USER\", then log out and in again.");
}

}  // namespace
}  // namespace fenrola
