#include "editor/colours.h"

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
