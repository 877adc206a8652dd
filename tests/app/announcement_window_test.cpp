// What a screen reader is told of a transfer's result and of the status bar's results: each comes
// as an alert from the widget showing it, whose accessible name is the result, in the window's
// language; a text the window sets again on every tick is said once. The events are taken where
// the platform's bridge (AT-SPI on Linux) would take them.
#include <QAccessible>
#include <QAction>
#include <QLabel>
#include <QStatusBar>
#ifdef FENROLA_QT_GUI_PRIVATE
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>
#endif

#include <string>
#include <vector>

#include "form_fixture.h"

namespace fenrola {
namespace {

struct Alert {
    std::string object;  // object name of the source
    std::string name;    // what a reader speaks: the source's accessible name
};

std::vector<Alert>* alerts = nullptr;

void Capture(QAccessibleEvent* event) {
    if (!alerts || event->type() != QAccessible::Alert) return;
    QAccessibleInterface* iface = event->accessibleInterface();
    alerts->push_back({event->object() ? event->object()->objectName().toStdString() : "",
                       iface ? iface->text(QAccessible::Name).toStdString() : ""});
}

class AnnouncementWindow : public testing::FormFixture {
  protected:
    void SetUp() override {
#ifdef FENROLA_QT_GUI_PRIVATE
        // As when a screen reader runs: the platform's bridge is what switches it on.
        if (QPlatformAccessibility* platform =
                QGuiApplicationPrivate::platformIntegration()->accessibility())
            platform->setActive(true);
#endif
        if (!QAccessible::isActive()) GTEST_SKIP() << "Qt's platform accessibility is off";
        alerts = &heard;
        QAccessible::installUpdateHandler(Capture);
    }
    void TearDown() override {
        QAccessible::installUpdateHandler(nullptr);
        alerts = nullptr;
#ifdef FENROLA_QT_GUI_PRIVATE
        if (QPlatformAccessibility* platform =
                QGuiApplicationPrivate::platformIntegration()->accessibility())
            platform->setActive(false);
#endif
    }
    // Alerts from one widget, in order.
    std::vector<std::string> From(const char* object) const {
        std::vector<std::string> said;
        for (const Alert& a : heard)
            if (a.object == object) said.push_back(a.name);
        return said;
    }
    void RunTransfer() {
        for (int i = 0; i < 300 && form->SessionPart().Transfer().Running(); ++i) Tick();
        Tick();
    }
    std::vector<Alert> heard;
};

TEST_F(AnnouncementWindow, transferResults_areSaidOnceEachInTheWindowsLanguage) {
    struct Case {
        const char* name;
        const char* language;
        const char* menu;
        std::uint8_t silent;  // a request the unit leaves unanswered; 0 none
        std::vector<std::string> said;
    };
    const Case cases[] = {
        {"read", "ENGLISH", "MenuRead", 0, {"Verify OK"}},
        {"read, page 3 unanswered", "ENGLISH", "MenuRead", 0x43, {"Read error!"}},
        {"verify, page 2 unanswered", "ENGLISH", "MenuVerify", 0x42, {"Verify error!"}},
        {"verify in German", "DEUTSCH", "MenuVerify", 0x42, {"Vergleichsfehler"}},
        {"program", "ENGLISH", "MenuProgram", 0, {"Verify OK", "Program device: OK"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unit = sim::SimUnit{};
        if (c.silent) unit.faults().silentCommands = {c.silent};
        Create({c.language});
        RestorePointOff();
        heard.clear();
        Control<QAction>(c.menu)->trigger();
        RunTransfer();
        Tick(20);  // the program's text is set again on each tick
        EXPECT_EQ(From("LabelHlaseni"), c.said);
        form.reset();
    }
}

// The same result twice, from two transfers, is said twice.
TEST_F(AnnouncementWindow, sameResultAgain_isSaidAgain) {
    Create({"ENGLISH"});
    for (int i = 0; i < 2; ++i) {
        Control<QAction>("MenuRead")->trigger();
        RunTransfer();
    }
    EXPECT_EQ(From("LabelHlaseni"), (std::vector<std::string>{"Verify OK", "Verify OK"}));
}

TEST_F(AnnouncementWindow, statusBarResult_isSaidByTheBar) {
    Create({"ENGLISH"});
    Tick(5);
    heard.clear();
    sim_port->SetLost(true);
    Tick();
    ASSERT_FALSE(form->Result().isEmpty());
    EXPECT_EQ(From("StatusBar1"), std::vector<std::string>{form->Result().toStdString()});
}

}  // namespace
}  // namespace fenrola
