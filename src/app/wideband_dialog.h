#pragma once
// The wideband controller's settings as the technician chooses them: device, line speed, format,
// the fuel's stoichiometric ratio and whether λ or AFR is shown first.

#include <QDialog>
#include <cstdint>
#include <vector>

#include "link/serial_devices.h"
#include "wideband/wideband_settings.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;

namespace fenrola {

class WidebandDialog : public QDialog {
  public:
    // `devices`: the serial devices present, offered besides "(none)" and what is typed.
    WidebandDialog(QWidget* parent, int language, const WidebandSettings& settings,
                   const std::vector<SerialDevice>& devices);

    // The settings as the dialog's fields stand.
    WidebandSettings Settings() const;

  private:
    void FollowChoices();

    int language_;
    WidebandSettings original_;  // its own ratio is kept while a listed fuel is chosen
    QComboBox* device_ = nullptr;
    QComboBox* baud_ = nullptr;
    QComboBox* format_ = nullptr;
    QCheckBox* sends_afr_ = nullptr;
    QComboBox* fuel_ = nullptr;
    QDoubleSpinBox* stoich_ = nullptr;
    QComboBox* show_ = nullptr;
};

}  // namespace fenrola
