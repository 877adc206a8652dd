#pragma once
// The Com menu: the ten numbered ports with their devices, then the serial devices present, read
// again whenever the menu opens; the port or device in use is the one checked.

#include <QList>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "link/serial_devices.h"

class QAction;
class QMenu;

namespace fenrola {

class PortMap;

class ComMenu : public QObject {
  public:
    // devices null: the system's.
    ComMenu(QMenu& menu, const std::uint8_t* language,
            std::function<std::vector<SerialDevice>()> devices);

    // "Com &n" with COM n's device in the shortcut column.
    void ShowDevices(const PortMap& ports);
    // COM `port` checked while no device is chosen, else the chosen device.
    void Check(int port, const std::string& device);
    // The present devices listed again under the numbered ports.
    void Refresh();

    // Set by the window: a numbered port or a present device was chosen.
    std::function<void(int)> PortChosen;
    std::function<void(const QString&)> DeviceChosen;

  private:
    QMenu& menu_;
    const std::uint8_t* language_;
    std::function<std::vector<SerialDevice>()> devices_;
    QList<QAction*> MenuComs;
    QList<QAction*> MenuComDevices;  // the present devices and the separator before them
    int port_ = 0;
    std::string device_;
};

}  // namespace fenrola
