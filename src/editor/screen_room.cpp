#include "editor/screen_room.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace fenrola {

namespace {
// A title bar and the borders of a usual window manager.
constexpr QSize kFrameAllowance(16, 48);
}  // namespace

QSize ScreenRoom(const QWidget* window) {
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    return screen->availableGeometry().size() - kFrameAllowance;
}

void ResizeWithinScreen(QWidget* window, QSize preferred) {
    window->resize(preferred.boundedTo(ScreenRoom(window)).expandedTo(window->minimumSizeHint()));
}

}  // namespace fenrola
