#pragma once
// The wideband controller beside the unit: its item in the Com menu and settings dialog, its port
// read on the window's tick (never waited for, reopened when it comes back) and its reading shown
// under the live column, where the unit's own probe keeps its label.

#include <QObject>
#include <QString>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/window_part.h"
#include "link/serial_devices.h"
#include "wideband/wideband_input.h"
#include "wideband/wideband_settings.h"

class QAction;
class QLabel;
class QMenu;

namespace fenrola {

class Gauge;

class WidebandPart : public QObject {
  public:
    // `opener` null: real serial ports at the controller's baud; `devices` null: the system's.
    WidebandPart(PartContext context, QWidget& central, PortOpener* opener,
                 std::function<std::vector<SerialDevice>()> devices);
    ~WidebandPart() override;

    // "Wideband controller…" at the end of the Com menu.
    void AddItem(QMenu& com_menu);
    // The settings dialog; changed settings open the controller anew and are kept.
    void MenuWidebandClick();

    // The settings as the settings file holds them; opens the controller they name.
    void Load(const std::filesystem::path& config_dir);
    SettingsSection Section() const { return WidebandSettingsSection(settings_); }
    const WidebandSettings& Settings() const { return settings_; }
    void Apply(const WidebandSettings& settings);

    // Each tick of the window: reads the port and shows the reading.
    void Tick();
    // The lambda read within the stale time; nothing without a controller or a fresh reading.
    std::optional<double> Lambda() const;
    // The language changed: the label is written again.
    void Retranslate();

    // Set by the window: the settings changed and are to be written.
    std::function<void()> SettingChanged;

  private:
    std::int64_t NowMs() const;
    void Show();

    PartContext context_;
    std::function<std::vector<SerialDevice>()> devices_;
    std::unique_ptr<PortOpener> own_opener_;  // the real ports, at the controller's baud
    PortOpener* opener_ = nullptr;
    WidebandInput input_;
    WidebandSettings settings_;
    std::int64_t ticks_ = 0;
    QAction* MenuWideband = nullptr;
    QLabel* label_ = nullptr;
    Gauge* gauge_ = nullptr;
    QString shown_;
    int gauge_shown_ = -1;
};

}  // namespace fenrola
