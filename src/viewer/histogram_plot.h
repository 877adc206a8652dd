#pragma once
// The histogram's bars, painted: one a bin from the channel's lowest to its highest value, under
// an axis captioned with the channel and its unit and one of the rows counted.

#include <QString>
#include <QWidget>

#include "viewer/histogram_bins.h"

namespace fenrola {

// The bars of a histogram.
class HistogramPlot : public QWidget {
    Q_OBJECT

  public:
    explicit HistogramPlot(QWidget* parent = nullptr);

    void SetHistogram(Histogram histogram, QString value_caption, QString count_caption);
    const Histogram& Counts() const { return histogram_; }
    QString ValueCaption() const { return value_caption_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    Histogram histogram_;
    QString value_caption_, count_caption_;
};

}  // namespace fenrola
