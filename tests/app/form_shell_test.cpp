// The main window's shell: its controls and menu as built, the start-up state, the tick's monitor
// pacing, connection indicator, saving and program-complete display and message lifetime, the
// Com menu, a port that vanishes, a device that cannot be opened, the command-line language, and
// the window's placement on the screen's available area.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QFile>
#include <QLabel>
#include <QMargins>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>

#include "app/screen_placement.h"
#include "editor/colours.h"
#include "editor/gauge.h"
#include "form_fixture.h"
#include "monitor/monitor_frame.h"

namespace fenrola {
namespace {

using testing::FormFixture;

class Shell : public FormFixture {
  protected:
    // A stored language outside the three keeps the design-time texts.
    void CreateWithDesignTexts() {
        QFile f(config.filePath("Fenrola04.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[FORM_HLAV]\nLanguage=3\n");
        f.close();
        Create();
    }
};

TEST_F(Shell, startUp_designSizePagesAndHiddenMessageArea) {
    Create();
    EXPECT_EQ(form->objectName(), "FormHlav");
    EXPECT_EQ(form->size(), QSize(976, 858));
    auto* pages = Control<QTabWidget>("PageControl1");
    const char* names[] = {"TabSheet_Ign", "TabSheet_Tp14",  "TabSheet_Tp23", "TabSheet_Iap",
                           "TabSheet_Gas", "TabSheet_Servo", "TabSheet5",     "TabSheetLadeni"};
    ASSERT_EQ(pages->count(), 8);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(pages->widget(i)->objectName(), names[i]);
    EXPECT_EQ(pages->currentIndex(), 0);
    for (const char* hidden :
         {"LabelHlaseni", "CGaugeProgram", "LabelEeDataErr", "LabelTest1", "LabelTest8"})
        EXPECT_FALSE(Shown(hidden)) << hidden;
    EXPECT_TRUE(Shown("LabelVersion"));
    auto* gauge = Control<Gauge>("CGaugeProgram");
    EXPECT_EQ(gauge->Minimum(), 0);
    EXPECT_EQ(gauge->Maximum(), 5);
    EXPECT_EQ(form->ComPort(), 1);
    EXPECT_EQ(devices, QStringList{"/dev/ttyUSB0"});
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST(WindowPlacement, titleBarAndMenuStayOnTheAvailableArea) {
    struct Case {
        const char* what;
        QRect available;
        QPoint position;
        QSize size;
        QRect placed;
    };
    const QRect laptop(0, 0, 1366, 768);
    const QRect big(0, 0, 1920, 1080);
    const Case cases[] = {
        {"design size fits: kept", big, {472, 111}, {976, 858}, {472, 111, 976, 858}},
        {"centred on a low screen", laptop, {195, -45}, {976, 858}, {195, 0, 976, 768}},
        {"panel at the top", QRect(0, 32, 1366, 736), {195, -45}, {976, 858}, {195, 32, 976, 736}},
        {"absurd width", big, {0, 0}, {2147483647, 858}, {0, 0, 1920, 858}},
        {"negative size", big, {10, 10}, {-5, -2147483647}, {10, 10, 200, 150}},
        {"far right and below", laptop, {2147483647, 2147483647}, {976, 600}, {390, 168, 976, 600}},
        {"far left and above", laptop, {-2147483647, -99999}, {976, 600}, {0, 0, 976, 600}},
        {"second screen", QRect(1920, 0, 1280, 1024), {0, 0}, {976, 858}, {1920, 0, 976, 858}},
        {"screen smaller than the minimum",
         QRect(0, 0, 100, 100),
         {50, 50},
         {976, 858},
         {0, 0, 200, 150}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScreenPlacement::Placement(c.available, c.position, c.size), c.placed) << c.what;
}

// The frame a window manager adds (title bar and borders) lies on the available area with the
// client: a size stored by a run without a window manager no longer pushes the status bar below
// the screen.
TEST(WindowPlacement, frameWithItsClientOnTheAvailableArea) {
    struct Case {
        const char* what;
        QRect available;
        QMargins frame;
        QPoint position;
        QSize size;
        QRect client;
    };
    const QRect netbook(0, 0, 1024, 600);
    const QRect laptop(0, 0, 1366, 768);
    const QMargins title(1, 25, 1, 1);
    const Case cases[] = {
        {"no frame: as placed", laptop, {}, {195, -45}, {976, 858}, {195, 0, 976, 768}},
        {"fits with its frame: kept",
         QRect(0, 0, 1920, 1080),
         title,
         {472, 111},
         {976, 858},
         {473, 136, 976, 858}},
        {"design size on a netbook", netbook, title, {24, -129}, {976, 858}, {25, 25, 976, 574}},
        {"stored by a run without a frame", laptop, title, {0, 0}, {1366, 768}, {1, 25, 1364, 742}},
        {"stored frame below the screen",
         laptop,
         title,
         {100, 300},
         {976, 600},
         {101, 167, 976, 600}},
        {"panel at the top",
         QRect(0, 32, 1366, 736),
         title,
         {195, 0},
         {976, 858},
         {196, 57, 976, 710}},
        {"far right", laptop, title, {5000, 0}, {976, 600}, {389, 25, 976, 600}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScreenPlacement::Fit(c.available, c.frame, c.position, c.size), c.client)
            << c.what;
}

TEST_F(Shell, absurdStoredGeometry_broughtOntoTheScreen) {
    const char* stored[] = {
        "Left=0\nTop=0\nWidth=2147483647\nHeight=2147483647\n",
        "Left=-2147483648\nTop=-99999\nWidth=-1\nHeight=-1\n",
        "Left=2147483647\nTop=2147483647\nWidth=976\nHeight=858\n",
    };
    for (const char* values : stored) {
        SCOPED_TRACE(values);
        QFile f(config.filePath("Fenrola04.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("[FORM_HLAV]\n") + values);
        f.close();
        Create();
        const QRect available = form->screen()->availableGeometry();
        EXPECT_TRUE(available.contains(form->geometry()))
            << form->geometry().x() << "," << form->geometry().y() << " " << form->width() << "x"
            << form->height();
        form->show();  // a huge window would be allocated here
        QCoreApplication::processEvents();
        form.reset();
    }
}

TEST_F(Shell, controls_carryTheirNamesAndDesignTexts) {
    Create();
    const std::pair<const char*, const char*> labels[] = {
        {"LabelSpojeni", "No Connection"},
        {"LabelRpm", "RPM = ---"},
        {"LabelTpsMon", "TP= --- [%]"},
        {"LabelVoda", "TW= --- [°C]"},
        {"LabelVzduch", "AT= --- [°]"},
        {"LabelNapeti", "U = ---[V]"},
        {"LabelPodtlak", "IAP= --- [%] "},
        {"LabelTlak", "AP= --- [kPa]"},
        {"LabelLambda", "LAMBDA= --- [mV]"},
        {"LabelCasJet14", "Inj. Time14 = --- [us]"},
        {"LabelAdvance", "Advance= --- [°]"},
        {"LabelMaxInjProcent", "Max Inj.= -- [%]"},
        {"LabelSnimacCkps", "Pick-up (CKPS) - ---"},
        {"LabelSnimacCmps", "Pick-up (CMPS) - ---"},
        {"LabelPocetProgramovani", "Number of Programing: -----"},
    };
    for (const auto& [name, text] : labels) {
        auto* l = Control<QLabel>(name);
        if (l) {
            EXPECT_EQ(l->text(), QString::fromUtf8(text)) << name;
        }
    }
    EXPECT_TRUE(Control<QLabel>("LabelSpojeni")->font().bold());
    EXPECT_EQ(Colour(Control<QWidget>("LabelSpojeni")), kRed);
    for (const char* name :
         {"GroupBoxToolBar",  "SpeedButton6",  "SpeedButton5",   "SpeedButton7",
          "SpeedButtonPrint", "Button1",       "BitBtn2",        "BitBtn1",
          "CGaugeRpm",        "CGaugeTps",     "CGaugeLambda",   "CGaugeVoda",
          "CGaugeDuty",       "LabelCasJet23", "LabelCasJet14H", "LabelCasJet23H",
          "CheckBoxLadeniOn", "ImageLogo",     "StatusBar1",     "LabelBarGraf1",
          "LabelBarGraf3"})
        Control<QWidget>(name);
    for (const char* name : {"CGaugeRpm", "CGaugeTps", "CGaugeLambda", "CGaugeVoda", "CGaugeDuty"})
        EXPECT_EQ(Control<Gauge>(name)->Progress(), 0) << name;  // empty before the first frame
}

TEST_F(Shell, menu_everyItemCaptionAndShortcut) {
    CreateWithDesignTexts();
    struct Item {
        const char* name;
        const char* caption;
        const char* key;
    };
    const Item items[] = {
        {"MenuFile", "&File", ""},         {"MenuNew", "&New", "Ctrl+N"},
        {"MenuOpen", "&Open", "F3"},       {"MenuSave", "&Save", "F2"},
        {"MenuPrint", "&Print", "Ctrl+P"}, {"MenuExit", "E&xit", ""},
        {"MenuCom", "&Com", ""},           {"MenuDevice", "&Device", ""},
        {"MenuRead", "&Read", "F7"},       {"MenuVerify", "&Verify", "F8"},
        {"MenuProgram", "&Program", "F9"}, {"MenuTPmode", "TP mode", ""},
        {"MenuTpNormal", "Normal", ""},    {"MenuTpConnected", "Connected", ""},
        {"MenuTP14", "TP14->TP23", ""},    {"MenuTP23", "TP23->TP14", ""},
        {"MenuTools", "Tools", ""},        {"MenuToolsMinus", "Minus ", "F4"},
        {"MenuToolsPlus", "Plus", "F5"},   {"MenuLanguage", "&Language", ""},
        {"MenuEnglish", "&English", ""},   {"MenuCzech", "&Czech", ""},
        {"MenuGerman", "&German", ""},     {"MenuHelp", "&Help", ""},
        {"MenuContens", "&Contens", "F1"}, {"MenuAbout", "&About...", ""},
        {"MenuEdit", "&Edit", ""},         {"MenuUndo", "&Undo", "Ctrl+Z"},
        {"MenuRedo", "&Redo", "Ctrl+Y"},
    };
    for (const Item& item : items) {
        QAction* a = form->findChild<QAction*>(QLatin1String(item.name));
        ASSERT_NE(a, nullptr) << item.name;
        EXPECT_EQ(a->text(), QString::fromUtf8(item.caption)) << item.name;
        EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromLatin1(item.key))) << item.name;
    }
    // The order of the top-level menus.
    QStringList order;
    for (QAction* a : form->menuBar()->actions()) order << a->objectName();
    EXPECT_EQ(order, (QStringList{"MenuFile", "MenuEdit", "MenuCom", "MenuDevice", "MenuTPmode",
                                  "MenuTools", "MenuLog", "MenuView", "MenuLanguage", "MenuHelp"}));
    // The defaults couple the two throttle maps.
    EXPECT_TRUE(form->findChild<QAction*>("MenuTpConnected")->isChecked());
    EXPECT_FALSE(form->findChild<QAction*>("MenuTpNormal")->isChecked());
    for (int n = 1; n <= 10; ++n) {
        QAction* a = form->findChild<QAction*>(QStringLiteral("MenuCom%1").arg(n));
        ASSERT_NE(a, nullptr);
        const QString caption =
            n < 10 ? QStringLiteral("Com &%1").arg(n) : QStringLiteral("Com 1&0");
        EXPECT_EQ(a->text().section(QLatin1Char('\t'), 0, 0), caption);
        // The device behind the item is shown beside it.
        EXPECT_EQ(a->text().section(QLatin1Char('\t'), 1),
                  QString::fromStdString(form->Ports().Device(n)));
        EXPECT_EQ(a->isChecked(), n == 1);
    }
}

TEST_F(Shell, hints_shortPartIsToolTipLongPartGoesToStatusBar) {
    CreateWithDesignTexts();
    auto* b = Control<QToolButton>("SpeedButton6");
    EXPECT_EQ(b->toolTip(), "New");
    EXPECT_EQ(b->statusTip(), "Set default parametrs");
    QAction* read = form->findChild<QAction*>("MenuRead");
    EXPECT_EQ(read->toolTip(), "Reading parameters from unit");  // no bar: used whole
    EXPECT_EQ(read->statusTip(), "Reading parameters from unit");
    // Pointing at a control puts its long hint into the status bar.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(b, &enter);
    EXPECT_EQ(form->statusBar()->currentMessage(), "Set default parametrs");
}

TEST_F(Shell, silentUnit_monitorEverySixthTickAndNoConnectionFrom19thTick) {
    unit.faults().silentCommands = {0x30};
    Create();
    for (int tick = 1; tick <= 40; ++tick) {
        Tick();
        EXPECT_EQ(MonitorRequests(), static_cast<std::uint32_t>(tick / 6)) << tick;
        EXPECT_EQ(Shown("LabelSpojeni"), tick >= 19) << tick;
        EXPECT_EQ(Shown("LabelVersion"), tick < 19) << tick;
    }
}

TEST_F(Shell, answeringUnit_connectionStaysAndVersionShows) {
    Create();
    for (int tick = 1; tick <= 100; ++tick) {
        Tick();
        ASSERT_FALSE(Shown("LabelSpojeni")) << tick;
        ASSERT_TRUE(Shown("LabelVersion")) << tick;
    }
    EXPECT_EQ(Control<QLabel>("LabelVersion")->text(),
              unit.monitor().edition ? "RUZOVA DAZURUD" : "VAVEDO VEVE VAVOZUZ");
    EXPECT_EQ(Colour(Control<QWidget>("LabelVersion")), kWhite);
    EXPECT_EQ(MonitorRequests(), 100u / 6);
}

TEST_F(Shell, damagedAnswers_neverCountAsConnection) {
    unit.faults().corruptFraction = 1.0;
    Create();
    Tick(19);
    EXPECT_TRUE(Shown("LabelSpojeni"));
    EXPECT_GT(unit.counters().corrupted, 0u);
}

TEST_F(Shell, otherProtocolVersion_shownInRedWithBothNumbers) {
    unit.faults().protocolVersion = 37;
    Create();
    Tick(7);
    auto* version = Control<QLabel>("LabelVersion");
    EXPECT_EQ(version->text(),
              QStringLiteral("Neshodné verze proramu v PC a v zapalování!  PC-38, IGN-37"));
    EXPECT_EQ(Colour(version), kRed);
}

// The whole text, both numbers included, at the design size and the tool's own font.
TEST_F(Shell, otherProtocolVersion_wholeTextFitsItsLabelInEveryLanguage) {
    const QFont before = QApplication::font();
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 8));
    unit.faults().protocolVersion = 255;  // the widest number
    for (const char* language : {"CESKY", "ENGLISH", "DEUTSCH"}) {
        SCOPED_TRACE(language);
        Create({language});
        Tick(7);
        auto* version = Control<QLabel>("LabelVersion");
        ASSERT_TRUE(version->text().endsWith("PC-38, IGN-255")) << version->text().toStdString();
        const int flags = int(version->alignment()) | (version->wordWrap() ? Qt::TextWordWrap : 0);
        const QRect room = version->contentsRect();
        const QRect needed = version->fontMetrics().boundingRect(room, flags, version->text());
        EXPECT_TRUE(room.contains(needed)) << needed.width() << "x" << needed.height() << " in "
                                           << room.width() << "x" << room.height();
        form.reset();
    }
    QApplication::setFont(before);
}

class ShellMemory : public FormFixture {
  protected:
    void SetUp() override {
        use_memory_port = true;
        Create();
        ASSERT_NE(Memory(), nullptr);
    }
    void FeedMonitor(const MonitorValues& v) {
        const Frame f = EncodeMonitorFrame(v);
        Memory()->Feed(f);
    }
};

TEST_F(ShellMemory, savingCountdown_showsSavingTextAndProgress) {
    struct Case {
        std::uint16_t countdown;
        int progress;
    };
    const Case cases[] = {{503, 0}, {600, 0}, {65535, 0}, {502, 0}, {402, 1}, {252, 2}, {1, 4}};
    auto* gauge = Control<Gauge>("CGaugeProgram");
    auto* label = Control<QLabel>("LabelHlaseni");
    for (const Case& c : cases) {
        gauge->SetProgress(3);
        MonitorValues v;
        v.version = 38;
        v.savingCountdown = c.countdown;
        FeedMonitor(v);
        Tick();
        EXPECT_EQ(gauge->Progress(), c.progress) << c.countdown;
        EXPECT_EQ(label->text(), QStringLiteral("Ukládání:"));
        EXPECT_EQ(form->SessionPart().MessageLifetime(), 199)
            << c.countdown;  // set to 200, aged once
    }
    EXPECT_FALSE(Shown("LabelHlaseni"));  // continues a message; never shows one itself
}

TEST_F(ShellMemory, frames_routedByFirstByteAndCheckedFirst) {
    Tick(25);
    ASSERT_TRUE(Shown("LabelSpojeni"));
    // A damaged monitor frame and a damaged page answer change nothing.
    Frame bad = EncodeMonitorFrame(MonitorValues{});
    bad[50] ^= 1;
    Memory()->Feed(bad);
    Tick();
    Frame badPage = MakeFrame(0xC1);
    badPage[101] ^= 0x80;
    Memory()->Feed(badPage);
    Tick();
    EXPECT_TRUE(Shown("LabelSpojeni"));
    EXPECT_EQ(Control<QLabel>("LabelVersion")->text(), "");
    // A correct page answer counts as a frame from the unit.
    Memory()->Feed(MakeFrame(0xC1));
    Tick();
    EXPECT_FALSE(Shown("LabelSpojeni"));
    // A correct monitor frame reaches the monitor, whatever else it holds.
    MonitorValues v;
    v.version = 38;
    v.edition = 1;
    v.rpm = 4321;
    FeedMonitor(v);
    Tick();
    EXPECT_EQ(form->Live().rpm, 4321);
    EXPECT_EQ(Control<QLabel>("LabelVersion")->text(), "RUZOVA DAZURUD");
}

TEST_F(ShellMemory, randomBytes_neverCrashAndNeverConnect) {
    std::mt19937 rng(7);
    for (int tick = 0; tick < 300; ++tick) {
        std::vector<std::uint8_t> junk(rng() % 400);
        for (auto& b : junk) b = static_cast<std::uint8_t>(rng());
        if (!junk.empty()) junk[0] = tick % 2 ? 0xB0 : junk[0];
        Memory()->Feed(junk);
        Tick();
    }
    EXPECT_TRUE(Shown("LabelSpojeni"));
}

TEST_F(Shell, comMenu_reopensOnChosenPortAndChecksOnlyIt) {
    Create();
    form->findChild<QAction*>("MenuCom3")->trigger();
    EXPECT_EQ(form->ComPort(), 3);
    EXPECT_EQ(devices, (QStringList{"/dev/ttyUSB0", "/dev/ttyUSB2"}));
    for (int n = 1; n <= 10; ++n)
        EXPECT_EQ(form->findChild<QAction*>(QStringLiteral("MenuCom%1").arg(n))->isChecked(),
                  n == 3);
    Tick(12);
    EXPECT_GT(MonitorRequests(), 0u);  // frames go to the new port
}

TEST_F(Shell, missingDevice_showsComOpeningErrorAndKeepsTicking) {
    opener.missing = {"/dev/ttyUSB0"};
    Create();
    // Not from inside the constructor: the box waits for the event loop.
    EXPECT_TRUE(dialogs.messages.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.messages, QStringList{"Com opening error"});
    EXPECT_FALSE(form->LinkOpen());
    Tick(20);
    EXPECT_TRUE(Shown("LabelSpojeni"));
    EXPECT_EQ(MonitorRequests(), 0u);
}

TEST_F(Shell, vanishedPort_closesShowsNoConnectionAndReopensFromMenu) {
    Create();
    Tick(10);
    ASSERT_FALSE(Shown("LabelSpojeni"));
    opener.missing = {"/dev/ttyUSB0"};  // stays away while the tool tries it again
    sim_port->SetLost(true);
    Tick();
    EXPECT_FALSE(form->LinkOpen());
    Tick(20);
    EXPECT_TRUE(Shown("LabelSpojeni"));
    EXPECT_TRUE(dialogs.messages.isEmpty());
    opener.missing.clear();
    form->findChild<QAction*>("MenuCom1")->trigger();
    EXPECT_TRUE(form->LinkOpen());
    Tick(8);
    EXPECT_FALSE(Shown("LabelSpojeni"));
}

TEST_F(Shell, commandLine_selectsLanguageOnlyOnExactWords) {
    struct Case {
        QStringList args;
        int language;
    };
    const Case cases[] = {
        {{}, 0},         {{"ENGLISH"}, 1},      {{"DEUTSCH"}, 2},
        {{"CESKY"}, 0},  {{"english"}, 0},      {{"English"}, 0},
        {{"GERMAN"}, 0}, {{"x", "ENGLISH"}, 1}, {{"DEUTSCH", "ENGLISH"}, 2},
    };
    for (const Case& c : cases) {
        Create(c.args);
        EXPECT_EQ(form->Language(), c.language) << c.args.join(' ').toStdString();
    }
}

TEST_F(Shell, exit_closesTheLink) {
    Create();
    form->show();
    EXPECT_TRUE(form->LinkOpen());
    form->findChild<QAction*>("MenuExit")->trigger();
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->LinkOpen());
}

}  // namespace
}  // namespace fenrola
