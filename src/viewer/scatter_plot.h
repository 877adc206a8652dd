#pragma once
// The scatter plot's drawing: the rows of a span binned a pixel each and painted as one image,
// tinted by each bin's mean colour value on a diverging scale and shaded by its rows, under axes,
// ticks, captions, a map's grid and a legend of the colour's scale.

#include <QImage>
#include <QString>
#include <QWidget>
#include <cstddef>
#include <optional>
#include <vector>

#include "viewer/scatter_bins.h"

namespace fenrola {

// What the plot draws: rows, the values of their x, y and colour, the axes' ranges and captions.
struct ScatterInput {
    std::size_t first = 0;
    std::size_t end = 0;
    ValueOfRow x, y, colour;  // colour may be empty
    BinAxis xRange, yRange;   // their cells are the plot's pixels
    QString xCaption, yCaption, colourCaption;
    bool centred = false;              // the colour scale centred on 0 (an error to a target)
    std::vector<double> gridX, gridY;  // lines drawn over the points
};

// What lies under the pointer: the values there and the rows of the bins around it.
struct ScatterPoint {
    double x = 0;
    double y = 0;
    BinSummary rows;
};

// The plot of binned points.
class ScatterPlot : public QWidget {
    Q_OBJECT

  public:
    explicit ScatterPlot(QWidget* parent = nullptr);

    void SetInput(ScatterInput input);
    const ScatterInput& Input() const { return input_; }
    const ScatterBins& Bins() const { return bins_; }
    // Where the points are drawn, in the widget.
    QRect PlotRect() const;
    // The bins around a point of the widget; nothing outside the plot.
    std::optional<ScatterPoint> PointAt(QPoint position) const;
    // The colour scale's ends.
    double ColourLow() const { return low_; }
    double ColourHigh() const { return high_; }

  signals:
    // The pointer moved over the plot; nothing when it left it.
    void Hovered(std::optional<fenrola::ScatterPoint> point);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    void Rebin();
    void PaintImage();
    QColor Tint(double value) const;

    ScatterInput input_;
    ScatterBins bins_;
    QImage image_;
    double low_ = 0, high_ = 1;
    bool stale_ = true;  // the bins are not of the input yet: binned when next shown
};

}  // namespace fenrola
