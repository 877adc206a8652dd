/*
 * Keeps a bounded history of messages and shows it in a dialog. MessageList::Add merges a message
 * equal to the last one into a repeat count, drops the oldest entries beyond kLimit, and emits
 * Added after each change. MessageListDialog rebuilds its list widget from the entries on each
 * Added signal and once when it is built. Its one button closes it through reject.
 */
#include "editor/message_list.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "editor/screen_room.h"
#include "link/qt_text.h"

namespace fenrola {

void MessageList::Add(const QString& text, const QDateTime& time) {
    // Empty texts are ignored and emit nothing.
    if (text.isEmpty()) return;
    // Only an exact repeat of the latest message is merged: the same text three times in a row
    // gives one entry shown as "(×3)" with the newest time.
    if (!entries_.empty() && entries_.back().text == text) {
        entries_.back().time = time;
        ++entries_.back().times;
        emit Added();
        return;
    }
    entries_.push_back({time, text, 1});
    while (entries_.size() > kLimit) entries_.pop_front();
    emit Added();
}

MessageListDialog::MessageListDialog(int language, const MessageList& list, QWidget* parent)
    : QDialog(parent), list_(list), list_widget_(new QListWidget(this)) {
    setObjectName(QStringLiteral("MessageListDialog"));
    setWindowTitle(Said(language, Msg::MessageListTitle));
    list_widget_->setObjectName(QStringLiteral("ListMessages"));
    list_widget_->setWordWrap(true);
    list_widget_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_widget_, 1);
    auto* buttons = new QDialogButtonBox(this);
    auto* close =
        buttons->addButton(Said(language, Msg::AnalysisClose), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("ButtonMessagesClose"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(buttons);
    // The dialog follows the list while it is open, refilling on each message that is added or
    // repeated.
    connect(&list_, &MessageList::Added, this, &MessageListDialog::Fill);
    Fill();
    ResizeWithinScreen(this, QSize(640, 360));
}

void MessageListDialog::Fill() {
    // A refill rebuilds every line, so any selection is cleared.
    list_widget_->clear();
    for (const MessageList::Entry& e : list_.Entries()) {
        QString line =
            e.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral("  ") + e.text;
        if (e.times > 1) line += QStringLiteral("  (×%1)").arg(e.times);
        list_widget_->addItem(line);
    }
    list_widget_->scrollToBottom();
}

}  // namespace fenrola
