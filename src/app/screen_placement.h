#pragma once
// Where the main window goes on the screen: its frame, not only its client, within the screen's
// available area, placed again once a shown window has learnt its frame.

#include <QPoint>
#include <QRect>
#include <QSize>

class QScrollArea;
class QWidget;

namespace fenrola {

class ScreenPlacement {
  public:
    static constexpr int kMinWidth = 200;
    static constexpr int kMinHeight = 150;

    // client: the window's scroll area, whose scroll bar a window of the design width makes room
    // for.
    ScreenPlacement(QWidget& window, const QScrollArea& client)
        : window_(window), client_(client) {}

    // Where a window that wants this position and size goes on a screen's available area: no
    // larger than the area and no smaller than a usable minimum, its top-left inside the area so
    // that the title bar and the menu stay within reach.
    static QRect Placement(const QRect& available, QPoint position, QSize size);
    // Puts the window's frame at this position with this client size, or as near as the screen's
    // available area allows.
    void Place(QPoint position, QSize size);
    // The window was shown.
    void Shown();

  private:
    QWidget& window_;
    const QScrollArea& client_;
    bool frame_known_ = false;
};

}  // namespace fenrola
