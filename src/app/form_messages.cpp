// The window's results: a line in the status bar that stays until the next result (a hint only
// covers it while the mouse is on a control), and the list of the last results with their time.
#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStatusTipEvent>

#include "app/form_hlav.h"
#include "editor/message_list.h"
#include "link/qt_text.h"

namespace fenrola {

void TFormHlav::WireMessages() {
    auto* menu = new QMenu(EnglishMenuCaption("MenuView"), this);
    menu->setObjectName(QStringLiteral("MenuView"));
    menu->menuAction()->setObjectName(QStringLiteral("MenuView"));
    // Before Language, where a view menu usually stands.
    QAction* language = nullptr;
    for (QAction* a : menuBar()->actions())
        if (a->menu() && a->menu()->objectName() == QLatin1String("MenuLanguage")) language = a;
    menuBar()->insertMenu(language, menu);
    connect(AddMenuItem(*menu, "MenuMessages"), &QAction::triggered, this,
            &TFormHlav::MenuMessagesClick);
}

void TFormHlav::ShowResult(const QString& text) {
    result_ = text;
    statusBar()->showMessage(text);
    statusBar()->setToolTip(text);  // the whole text where the bar cuts it
    messages_->Add(text);
}

void TFormHlav::MenuMessagesClick() {
    // One list window, raised again when it is open.
    if (message_dialog_) {
        message_dialog_->raise();
        message_dialog_->activateWindow();
        return;
    }
    message_dialog_ = new MessageListDialog(language_, *messages_, this);
    message_dialog_->setAttribute(Qt::WA_DeleteOnClose);
    message_dialog_->show();
}

bool TFormHlav::event(QEvent* event) {
    // A hint shows while the mouse is on its control; leaving it brings the result back instead
    // of an empty bar.
    if (event->type() == QEvent::StatusTip) {
        const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
        statusBar()->showMessage(tip.isEmpty() ? result_ : tip);
        return true;
    }
    return QMainWindow::event(event);
}

}  // namespace fenrola
