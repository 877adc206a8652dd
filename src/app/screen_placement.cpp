#include "app/screen_placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>
#include <algorithm>

#include "app/window_layout.h"

namespace fenrola {

namespace {

QMargins MarginsOf(const QWidget& window) {
    const QRect outer = window.frameGeometry();
    const QRect inner = window.geometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                    outer.right() - inner.right(), outer.bottom() - inner.bottom());
}

// Platforms whose window manager tells the frame some time after the window is shown.
bool FrameComesLate() {
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland"));
}

}  // namespace

ScreenPlacement::ScreenPlacement(QWidget& window, const QScrollArea& client)
    : QObject(&window), window_(window), client_(client) {
    window_.installEventFilter(this);
}

QMargins ScreenPlacement::Frame() const {
    const QMargins known = MarginsOf(window_);
    if (frame_known_ || !known.isNull()) return known;
    return kAssumedFrame;
}

void ScreenPlacement::Place(QPoint position, QSize size) {
    wanted_position_ = position;
    wanted_size_ = size;
    const QScreen* on = QGuiApplication::primaryScreen();
    if (!on) {
        window_.resize(size);
        window_.move(position);
        return;
    }
    // The frame's decorations take their share of the room; until the window manager tells
    // them, a usual title bar is assumed, so that the status bar does not run below the screen.
    const QMargins frame = Frame();
    placed_with_ = frame;
    const QRect available = on->availableGeometry();
    QRect placed = Fit(available, frame, position, size);
    // Lower than the design, the client scrolls up and down; a window of the design width gets
    // the scroll bar's width too, so that it need not scroll sideways as well.
    constexpr int kDesignWidth = WindowLayout::kDesignWidth;
    if (size.width() == kDesignWidth && placed.height() < WindowLayout::kDesignHeight) {
        const int bar = client_.verticalScrollBar()->sizeHint().width();
        placed = Fit(available, frame, position, QSize(kDesignWidth + bar, size.height()));
    }
    window_.resize(placed.size());
    window_.move(placed.topLeft() - QPoint(frame.left(), frame.top()));
}

void ScreenPlacement::Shown() {
    // Where the frame is there as soon as the window is, it is known now; elsewhere it comes
    // with one of the window's later moves (see eventFilter).
    if (frame_known_) return;
    if (!FrameComesLate() || !MarginsOf(window_).isNull()) FrameLearnt();
}

bool ScreenPlacement::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowStateChange:
            if (!frame_known_ && window_.isVisible() && !MarginsOf(window_).isNull()) FrameLearnt();
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

void ScreenPlacement::FrameLearnt() {
    frame_known_ = true;
    // A maximised or full-screen window is the window manager's to place.
    if (window_.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) return;
    const QScreen* on = QGuiApplication::primaryScreen();
    const QMargins frame = MarginsOf(window_);
    // Later shows and moves leave the window where the user put it.
    if (frame != placed_with_ || (on && !on->availableGeometry().contains(window_.frameGeometry())))
        Place(wanted_position_, wanted_size_);
}

QRect ScreenPlacement::Fit(const QRect& available, const QMargins& frame, QPoint position,
                           QSize size) {
    const QSize around(frame.left() + frame.right(), frame.top() + frame.bottom());
    return Placement(available, position, size + around).marginsRemoved(frame);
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
