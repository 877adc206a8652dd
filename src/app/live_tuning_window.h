#pragma once
// The live tuning table's window: a map chooser, the map's cells headed by its throttle or
// pressure rows and its speeds, each showing the suggestion tinted by how lean or rich the cell
// runs, and the buttons that apply the chosen cells' suggestions and clear the table. It shows
// what it is given; the part that owns it keeps the table and applies.

#include <QWidget>
#include <array>
#include <functional>

#include "model/fuel_maps.h"
#include "model/parameter_image.h"
#include "session/target_analysis.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace fenrola {

// The non-modal window of the live tuning table.
class LiveTuningWindow : public QWidget {
  public:
    LiveTuningWindow(int language, QWidget* parent);

    // The map chosen to be shown.
    FuelMap Map() const;
    // The cells chosen in the table, row-major.
    std::array<bool, kMapSize> Chosen() const;
    // The table of a map as the analysis found it, headed by the set's axes.
    void Show(const TargetAnalysis& analysis, const ParameterImage& image);
    void Retranslate(int language);

    std::function<void()> MapChanged;
    std::function<void()> ApplyClicked;
    std::function<void()> ClearClicked;

  private:
    void ShowCell(int row, int column, const TargetCell& cell, TargetSource source);

    int language_;
    QComboBox* map_ = nullptr;
    QLabel* map_caption_ = nullptr;
    QLabel* axes_ = nullptr;
    QLabel* source_ = nullptr;
    QTableWidget* table_ = nullptr;
    QPushButton* apply_ = nullptr;
    QPushButton* clear_ = nullptr;
    FuelMap shown_map_ = FuelMap::Tp14;
    TargetSource shown_source_ = TargetSource::Probe;
};

}  // namespace fenrola
