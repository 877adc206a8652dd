// The Com menu on its own: the numbered ports with their devices, the present devices listed
// again each time it opens, the one in use checked (a chosen device over a COM number), and a
// choice told to the window.
#include <gtest/gtest.h>
#include <QAction>
#include <QMenu>

#include <cstdint>
#include <string>
#include <vector>

#include "app/com_menu.h"
#include "lang/messages.h"
#include "link/port_map.h"
#include "link/qt_text.h"

namespace fenrola {
namespace {

class ComMenuTest : public ::testing::Test {
  protected:
    QAction* Item(const char* name) const { return menu.findChild<QAction*>(QLatin1String(name)); }
    // The items checked, by name.
    QStringList Checked() const {
        QStringList names;
        for (QAction* a : menu.actions())
            if (a->isChecked()) names << a->objectName();
        return names;
    }

    static SerialDevice Device(const char* path, const char* location) {
        SerialDevice device;
        device.path = path;
        device.location = location;
        return device;
    }

    QMenu menu;
    std::uint8_t language = kEnglish;
    std::vector<SerialDevice> present = {Device("/dev/serial/by-id/usb-A", "/dev/ttyUSB0"),
                                         Device("/dev/ttyS0", "/dev/ttyS0")};
    ComMenu com{menu, &language, [this] { return present; }};
};

TEST_F(ComMenuTest, numberedPortsShowTheirDevices) {
    PortMap ports;
    com.ShowDevices(ports);
    EXPECT_EQ(Item("MenuCom1")->text(),
              QStringLiteral("Com &1\t") + QString::fromStdString(ports.Device(1)));
    EXPECT_EQ(Item("MenuCom10")->text(),
              QStringLiteral("Com 1&0\t") + QString::fromStdString(ports.Device(10)));
}

TEST_F(ComMenuTest, theNumberOrTheChosenDeviceIsChecked) {
    com.Refresh();
    com.Check(3, "");
    EXPECT_EQ(Checked(), QStringList{QStringLiteral("MenuCom3")});
    com.Check(3, "/dev/ttyS0");
    EXPECT_EQ(Checked(), QStringList{QStringLiteral("MenuComDevice2")});
    // Listed again when the menu opens: the device in use stays checked.
    com.Refresh();
    EXPECT_EQ(Checked(), QStringList{QStringLiteral("MenuComDevice2")});
    // Gone from the system: no item is checked rather than a wrong one.
    present.pop_back();
    com.Refresh();
    EXPECT_TRUE(Checked().isEmpty());
    EXPECT_EQ(Item("MenuComDevice2"), nullptr);
}

TEST_F(ComMenuTest, noDevicePresentIsSaidInADisabledItem) {
    present.clear();
    com.Refresh();
    com.Refresh();  // one such item, however often the menu opens
    const QList<QAction*> none = menu.findChildren<QAction*>(QStringLiteral("MenuComNoDevices"));
    ASSERT_EQ(none.size(), 1);
    EXPECT_FALSE(none[0]->isEnabled());
    EXPECT_EQ(none[0]->text(), Said(kEnglish, Msg::ComNoDevices));
}

TEST_F(ComMenuTest, aChoiceIsToldToTheWindow) {
    int port = 0;
    QString device;
    com.PortChosen = [&port](int n) { port = n; };
    com.DeviceChosen = [&device](const QString& d) { device = d; };
    com.Refresh();
    Item("MenuCom7")->trigger();
    EXPECT_EQ(port, 7);
    Item("MenuComDevice1")->trigger();
    EXPECT_EQ(device, QStringLiteral("/dev/serial/by-id/usb-A"));
    EXPECT_EQ(Item("MenuComDevice1")->statusTip(), device);
}

}  // namespace
}  // namespace fenrola
