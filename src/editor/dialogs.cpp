#include "editor/dialogs.h"

#include <QApplication>
#include <QMessageBox>

namespace fenrola {

void QtDialogs::Message(const QString& text) {
    QMessageBox::information(parent_, QApplication::applicationDisplayName(), text);
}

Dialogs::Answer QtDialogs::Question(const QString& text) {
    const auto b = QMessageBox::question(parent_, QApplication::applicationDisplayName(), text,
                                         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (b == QMessageBox::Yes) return Answer::Yes;
    if (b == QMessageBox::No) return Answer::No;
    return Answer::Cancel;
}

}  // namespace fenrola
