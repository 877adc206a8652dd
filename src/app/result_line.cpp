#include "app/result_line.h"

#include <QAction>
#include <QEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStatusTipEvent>

#include "app/announce.h"
#include "app/window_part.h"

namespace fenrola {

ResultLine::ResultLine(QMainWindow& window, MessageList& messages, const std::uint8_t* language)
    : QObject(&window), window_(window), messages_(messages), language_(language) {
    window.installEventFilter(this);
}

void ResultLine::AddItems() {
    auto* menu = new QMenu(EnglishMenuCaption("MenuView"), &window_);
    menu->setObjectName(QStringLiteral("MenuView"));
    menu->menuAction()->setObjectName(QStringLiteral("MenuView"));
    // Before Language, where a view menu usually stands.
    QAction* language = nullptr;
    for (QAction* a : window_.menuBar()->actions())
        if (a->menu() && a->menu()->objectName() == QLatin1String("MenuLanguage")) language = a;
    window_.menuBar()->insertMenu(language, menu);
    connect(AddMenuItem(*menu, "MenuMessages"), &QAction::triggered, this,
            &ResultLine::MenuMessagesClick);
}

void ResultLine::Show(const QString& text) {
    result_ = text;
    window_.statusBar()->showMessage(text);
    window_.statusBar()->setToolTip(text);  // the whole text where the bar cuts it
    // The bar's message is painted, not a child a reader finds: its name carries the result.
    window_.statusBar()->setAccessibleName(text);
    if (!text.isEmpty()) Announce(*window_.statusBar());
    messages_.Add(text);
}

void ResultLine::MenuMessagesClick() {
    // One list window, raised again when it is open.
    if (dialog_) {
        dialog_->raise();
        dialog_->activateWindow();
        return;
    }
    dialog_ = new MessageListDialog(*language_, messages_, &window_);
    dialog_->setAttribute(Qt::WA_DeleteOnClose);
    dialog_->show();
}

bool ResultLine::eventFilter(QObject* watched, QEvent* event) {
    // A hint shows while the mouse is on its control; leaving it brings the result back instead
    // of an empty bar.
    if (watched == &window_ && event->type() == QEvent::StatusTip) {
        const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
        window_.statusBar()->showMessage(tip.isEmpty() ? result_ : tip);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace fenrola
