#include "editor/colours.h"

#include <QApplication>
#include <QLineEdit>
#include <QPalette>

namespace fenrola {

QColor ButtonFace() { return QApplication::palette().color(QPalette::Button); }
QColor WindowColour() { return QApplication::palette().color(QPalette::Base); }

namespace {
QPalette::ColorRole RoleOf(const QWidget* control) {
    return qobject_cast<const QLineEdit*>(control) ? QPalette::Base : QPalette::Window;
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

QColor Colour(const QWidget* control) { return control->palette().color(RoleOf(control)); }

}  // namespace fenrola
