#pragma once
// A small stacked pair of up and down buttons under a map column; holding one repeats its click.

#include <QWidget>

class QToolButton;

namespace fenrola {

// Each press is one click; held with the mouse, the button repeats 400 ms after the press and
// then every 100 ms until it is released.
class SpinButton : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kFirstRepeatMs = 400;
    static constexpr int kRepeatMs = 100;

    explicit SpinButton(QWidget* parent = nullptr);

    QToolButton* UpButton() const { return up_; }
    QToolButton* DownButton() const { return down_; }

    QSize sizeHint() const override { return {20, 24}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

  signals:
    void UpClick();
    void DownClick();

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void PlaceButtons();

    QToolButton* up_;
    QToolButton* down_;
};

}  // namespace fenrola
