#include "app/announce.h"

#include <QAccessible>
#include <QLabel>
#include <QString>
#include <QWidget>

namespace fenrola {

void Announce(QWidget& source) {
    QAccessibleEvent alert(&source, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

void ShowAnnounced(QLabel& label, const QString& text) {
    if (label.text() == text) return;
    label.setText(text);
    if (!text.isEmpty()) Announce(label);
}

}  // namespace fenrola
