#pragma once
// Where the main window goes on the screen: its frame, not only its client, within the screen's
// available area, placed again once a shown window has learnt its frame.

#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>

class QScrollArea;
class QWidget;

namespace fenrola {

class ScreenPlacement : public QObject {
  public:
    static constexpr int kMinWidth = 200;
    static constexpr int kMinHeight = 150;
    // The frame a window manager is taken to add until it tells the real one: a title bar and
    // thin borders.
    static constexpr QMargins kAssumedFrame{4, 30, 4, 4};

    // client: the window's scroll area, whose scroll bar a window of the design width makes room
    // for.
    ScreenPlacement(QWidget& window, const QScrollArea& client);

    // Where a window that wants this position and size goes on a screen's available area: no
    // larger than the area and no smaller than a usable minimum, its top-left inside the area so
    // that the title bar and the menu stay within reach.
    static QRect Placement(const QRect& available, QPoint position, QSize size);
    // The client's geometry for a window whose frame, with these margins round the client, wants
    // its top-left at position and whose client wants this size: the whole frame held on the
    // available area.
    static QRect Fit(const QRect& available, const QMargins& frame, QPoint position, QSize size);
    // Puts the window's frame at this position with this client size, or as near as the screen's
    // available area allows.
    void Place(QPoint position, QSize size);
    // The window was shown.
    void Shown();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The margins the window's frame has, or the assumed ones while they are not known.
    QMargins Frame() const;
    // The frame became known or changed: the window goes where it was asked to with it.
    void FrameLearnt();

    QWidget& window_;
    const QScrollArea& client_;
    bool frame_known_ = false;
    QMargins placed_with_;
    QPoint wanted_position_;
    QSize wanted_size_;
};

}  // namespace fenrola
