#pragma once
// A fuel map as a shaded grid: one cell per map cell, tinted from its lowest to its highest value
// with the value written in it, the column speeds above and the row percentages at the side, laid
// out as the editor's table is (row 0 at the top). The operating point's cell takes the colour the
// marking gives it, framed. Needs no 3-D: it stands in where no surface can be drawn.

#include <QLocale>
#include <QString>
#include <QWidget>
#include <optional>

#include "graphs/graph_data.h"

namespace fenrola {

class MapGridView : public QWidget {
    Q_OBJECT
  public:
    explicit MapGridView(QWidget* parent = nullptr);

    void SetData(const MapData& values);
    void SetMark(std::optional<GraphMark> mark);
    // The titles of the speed axis (above) and of the rows (at the side).
    void SetAxisTitles(const QString& speeds, const QString& rows);
    // The window's language, whose grouping the speeds take as the editor's fields do.
    void SetLocale(const QLocale& locale);
    // The captions as drawn: a column's speed and a row's percentage, as the editor shows them.
    QString SpeedText(int column) const;
    QString RowText(int row) const;

    const MapData& Data() const { return data_; }
    const std::optional<GraphMark>& Mark() const { return mark_; }
    // Where a cell is drawn, and the colour it is filled with.
    QRect CellRect(int row, int column) const;
    QColor CellColour(int row, int column) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    struct Frame {
        int left, top, cell_width, cell_height;
    };
    Frame Layout() const;

    MapData data_{};
    std::optional<GraphMark> mark_;
    QLocale locale_;
    QString speed_title_;
    QString row_title_;
};

}  // namespace fenrola
