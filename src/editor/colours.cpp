#include "editor/colours.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QPalette>

namespace fenrola {

QColor ButtonFace() {
    return QApplication::palette().color(QPalette::Button);
}
QColor WindowColour() {
    return QApplication::palette().color(QPalette::Base);
}

namespace {
// The role a control fills its background with: window for labels, base for edit boxes, button
// for check boxes.
QPalette::ColorRole RoleOf(const QWidget* control) {
    return control->backgroundRole();
}
}  // namespace

void SetColour(QWidget* control, const QColor& colour) {
    const QPalette::ColorRole role = RoleOf(control);
    if (control->autoFillBackground() && control->palette().color(role) == colour) return;
    QPalette p = control->palette();
    p.setColor(role, colour);
    control->setPalette(p);
    control->setAutoFillBackground(true);
}

QColor Colour(const QWidget* control) {
    return control->palette().color(RoleOf(control));
}

QColor HeatColour(int value, int low, int high) {
    if (high <= low) return kWhite;
    const double t = std::clamp(static_cast<double>(value - low) / (high - low), 0.0, 1.0);
    const QColor cool(150, 190, 255);
    const QColor warm(255, 160, 140);
    const QColor& end = t < 0.5 ? cool : warm;
    const double mix = t < 0.5 ? 1.0 - 2.0 * t : 2.0 * t - 1.0;  // 0 at white, 1 at the end
    const auto channel = [mix](int to) {
        return static_cast<int>(std::lround(255 + (to - 255) * mix));
    };
    return QColor(channel(end.red()), channel(end.green()), channel(end.blue()));
}

QColor ToColour(StatusColour colour) {
    switch (colour) {
        case StatusColour::ButtonFace:
            return ButtonFace();
        case StatusColour::Window:
            return WindowColour();
        case StatusColour::Red:
            return kRed;
        case StatusColour::Yellow:
            return kYellow;
        case StatusColour::Aqua:
            return kAqua;
        case StatusColour::Lime:
            return kLime;
        case StatusColour::Fuchsia:
            return kFuchsia;
        case StatusColour::White:
            return kWhite;
    }
    return ButtonFace();
}

}  // namespace fenrola
