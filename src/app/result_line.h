#pragma once
// The window's result line: a result in the status bar stays until the next one (a hint covers it
// only while the mouse is on a control), and the list of the last results with their time shows
// from the View menu.

#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>

#include "editor/message_list.h"

class QMainWindow;

namespace fenrola {

class ResultLine : public QObject {
  public:
    // Watches the window's hints; language: the window's, as it changes.
    ResultLine(QMainWindow& window, MessageList& messages, const std::uint8_t* language);

    // The View menu, before Language, with its Messages item.
    void AddItems();
    // A result in the status bar, its whole text as the tool tip, kept in the message list.
    void Show(const QString& text);
    const QString& Text() const { return result_; }
    void MenuMessagesClick();
    MessageListDialog* Dialog() const { return dialog_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QMainWindow& window_;
    MessageList& messages_;
    const std::uint8_t* language_;
    QString result_;  // what the status bar shows when no hint covers it
    QPointer<MessageListDialog> dialog_;
};

}  // namespace fenrola
