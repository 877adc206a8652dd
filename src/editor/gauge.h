#pragma once
// A horizontal bar gauge with a range, a progress clamped to it, and a bar colour; greyed while
// disabled.

#include <QColor>
#include <QString>
#include <QWidget>

namespace fenrola {

class Gauge : public QWidget {
    Q_OBJECT
  public:
    explicit Gauge(QWidget* parent = nullptr);

    void SetRange(int min, int max);
    int Minimum() const { return min_; }
    int Maximum() const { return max_; }
    // Values outside the range are held to it.
    void SetProgress(int value);
    int Progress() const { return progress_; }
    void SetForeColour(const QColor& colour);
    QColor ForeColour() const { return fore_; }
    // The figures over the bar: a null text shows the percentage, any other text itself (a
    // gauge whose percentage means nothing, such as a lambda's).
    void SetText(const QString& text);
    QString Text() const;
    // What is drawn now: the bar (grey while disabled) and the figures over it.
    QColor BarColour() const;
    QColor TextColour() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int min_ = 0;
    int max_ = 100;
    int progress_ = 0;
    QColor fore_{0, 0, 0};
    QString text_;
};

}  // namespace fenrola
