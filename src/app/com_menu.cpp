#include "app/com_menu.h"

#include <QAction>
#include <QMenu>

#include "editor/hints.h"
#include "link/port_map.h"
#include "link/qt_text.h"

namespace fenrola {

namespace {

// "Com &1" .. "Com 1&0".
QString Caption(int n) {
    return n < 10 ? QStringLiteral("Com &%1").arg(n) : QStringLiteral("Com 1&0");
}

}  // namespace

ComMenu::ComMenu(QMenu& menu, const std::uint8_t* language,
                 std::function<std::vector<SerialDevice>()> devices)
    : QObject(&menu), menu_(menu), language_(language), devices_(std::move(devices)) {
    for (int n = 1; n <= PortMap::kPortCount; ++n) {
        // The device shows in the shortcut column.
        QAction* a = menu.addAction(Caption(n));
        a->setObjectName(QStringLiteral("MenuCom%1").arg(n));
        a->setCheckable(true);
        SetHint(a, QStringLiteral("Set com %1").arg(n));
        connect(a, &QAction::triggered, this, [this, n] {
            if (PortChosen) PortChosen(n);
        });
        MenuComs << a;
    }
    connect(&menu, &QMenu::aboutToShow, this, &ComMenu::Refresh);
}

void ComMenu::ShowDevices(const PortMap& ports) {
    for (int n = 1; n <= MenuComs.size(); ++n)
        MenuComs[n - 1]->setText(Caption(n) + QLatin1Char('\t') +
                                 QString::fromStdString(ports.Device(n)));
}

void ComMenu::Check(int port, const std::string& device) {
    port_ = port;
    device_ = device;
    for (int n = 1; n <= MenuComs.size(); ++n)
        MenuComs[n - 1]->setChecked(n == port && device.empty());
    for (QAction* a : MenuComDevices)
        if (a->isCheckable()) a->setChecked(a->data().toString().toStdString() == device);
}

void ComMenu::Refresh() {
    for (QAction* a : MenuComDevices) {
        menu_.removeAction(a);
        delete a;
    }
    MenuComDevices.clear();
    const std::vector<SerialDevice> devices = devices_ ? devices_() : PresentSerialDevices();
    // Right under the numbered ports, before what other parts put at the menu's end.
    const QList<QAction*> items = menu_.actions();
    const qsizetype last_port = items.indexOf(MenuComs.isEmpty() ? nullptr : MenuComs.last());
    QAction* before =
        last_port >= 0 && last_port + 1 < items.size() ? items[last_port + 1] : nullptr;
    const auto add = [this, before](const QString& text) {
        auto* a = new QAction(text, &menu_);
        menu_.insertAction(before, a);
        return a;
    };
    MenuComDevices << menu_.insertSeparator(before);
    if (devices.empty()) {
        QAction* none = add(Said(*language_, Msg::ComNoDevices));
        none->setObjectName(QStringLiteral("MenuComNoDevices"));
        none->setEnabled(false);
        MenuComDevices << none;
    }
    int number = 0;
    for (const SerialDevice& device : devices) {
        const QString path = QString::fromStdString(device.path);
        QAction* a = add(SerialDeviceMenuText(*language_, device));
        a->setObjectName(QStringLiteral("MenuComDevice%1").arg(++number));
        a->setData(path);
        a->setCheckable(true);
        a->setStatusTip(path);  // what is opened and kept, a stable link where there is one
        connect(a, &QAction::triggered, this, [this, path] {
            if (DeviceChosen) DeviceChosen(path);
        });
        MenuComDevices << a;
    }
    Check(port_, device_);
}

}  // namespace fenrola
