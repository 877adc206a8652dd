#include "app/screen_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>
#include <algorithm>

#include "app/window_layout.h"

namespace fenrola {

void ScreenPlacement::Place(QPoint position, QSize size) {
    const QScreen* on = QGuiApplication::primaryScreen();
    if (!on) {
        window_.resize(size);
        window_.move(position);
        return;
    }
    // The frame's decorations take their share of the room (known once the window exists).
    const QSize frame = window_.frameGeometry().size() - window_.geometry().size();
    QRect placed = Placement(on->availableGeometry(), position, size + frame);
    // Lower than the design, the client scrolls up and down; a window of the design width gets
    // the scroll bar's width too, so that it need not scroll sideways as well.
    constexpr int kDesignWidth = WindowLayout::kDesignWidth;
    if (size.width() == kDesignWidth &&
        placed.height() - frame.height() < WindowLayout::kDesignHeight) {
        const int bar = client_.verticalScrollBar()->sizeHint().width();
        placed = Placement(on->availableGeometry(), position,
                           QSize(kDesignWidth + bar, size.height()) + frame);
    }
    window_.resize(placed.size() - frame);
    window_.move(placed.topLeft());
}

void ScreenPlacement::Shown() {
    // Only a shown window learns its frame, on some desktops only once it is mapped: placed
    // without it, the window may reach past the screen's edge. Later shows leave it where the
    // user put it.
    if (frame_known_) return;
    frame_known_ = window_.frameGeometry() != window_.geometry();
    const QScreen* on = QGuiApplication::primaryScreen();
    if (on && !on->availableGeometry().contains(window_.frameGeometry()))
        Place(window_.pos(), window_.size());
}

QRect ScreenPlacement::Placement(const QRect& available, QPoint position, QSize size) {
    const auto fit = [](int wanted, int least, int room) {
        return std::clamp(wanted, least, std::max(least, room));
    };
    const int w = fit(size.width(), kMinWidth, available.width());
    const int h = fit(size.height(), kMinHeight, available.height());
    // 64-bit, as stored positions can be anything an integer holds.
    const auto place = [](int wanted, int low, int room, int extent) {
        const qint64 high = std::max<qint64>(low, qint64{low} + room - extent);
        return static_cast<int>(std::clamp<qint64>(wanted, low, high));
    };
    return QRect(place(position.x(), available.left(), available.width(), w),
                 place(position.y(), available.top(), available.height(), h), w, h);
}

}  // namespace fenrola
