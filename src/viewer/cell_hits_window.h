#pragma once
// The viewer's cell-hit table: for the map chosen, where the span of the log shown spent its
// time, cell by cell, with the mean mixture and its error to the cell's target, tinted by the
// time's share or by the error. It follows the viewer's log and span while it is shown.

#include <QWidget>

#include "lang/cell_hits_texts.h"
#include "session/cell_hits.h"

class QComboBox;
class QLabel;
class QTableWidget;

namespace fenrola {

class LogViewer;

// A window of the viewer's own over one fuel map's cells.
class CellHitsWindow : public QWidget {
    Q_OBJECT

  public:
    enum class Tint { Time, Error };

    // Language 0 Czech, 1 English, 2 German.
    CellHitsWindow(LogViewer& viewer, int language);

    void SetLanguage(int language);
    void SetMap(FuelMap map);
    FuelMap Map() const;
    void SetTint(Tint tint);
    Tint TintBy() const;

    const CellHits& Hits() const { return hits_; }
    QTableWidget* Table() const { return table_; }
    QString Totals() const;
    QString Source() const;

    // Counts the span shown again (while the window is shown; else when it is shown next).
    void Recount();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void Retranslate();
    void Fill();
    QString CellTip(int row, int column) const;
    QString Said(CellHitsMsg id) const;

    LogViewer& viewer_;
    int language_;
    CellHits hits_;
    ParameterImage image_;  // the set the hits were counted with: its speeds head the columns
    std::size_t shown_rows_ = 0;
    bool stale_ = true;
    QComboBox* map_ = nullptr;
    QComboBox* tint_ = nullptr;
    QLabel* map_caption_ = nullptr;
    QLabel* tint_caption_ = nullptr;
    QLabel* source_ = nullptr;
    QLabel* totals_ = nullptr;
    QTableWidget* table_ = nullptr;
};

}  // namespace fenrola
