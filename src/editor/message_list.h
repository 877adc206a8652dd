#pragma once
// The results the window has said (transfers, files, recording, replay, the bulk tools), each
// with its time, so that one replaced or covered by a hint can still be read.

#include <QDateTime>
#include <QDialog>
#include <QObject>
#include <QString>
#include <deque>

class QListWidget;

namespace fenrola {

class MessageList : public QObject {
    Q_OBJECT
  public:
    static constexpr std::size_t kLimit = 200;
    struct Entry {
        QDateTime time;  // the latest time it was said
        QString text;
        int times = 1;  // said again and again in a row (the tuning's confirmations)
    };

    using QObject::QObject;
    // Keeps the text with the time now; the oldest goes beyond the limit. An empty text is none;
    // the text of the newest entry again counts on that entry.
    void Add(const QString& text, const QDateTime& time = QDateTime::currentDateTime());
    const std::deque<Entry>& Entries() const { return entries_; }

  signals:
    void Added();

  private:
    std::deque<Entry> entries_;
};

// The list in a window of its own, oldest first, following what is added while it is open.
class MessageListDialog : public QDialog {
    Q_OBJECT
  public:
    MessageListDialog(int language, const MessageList& list, QWidget* parent = nullptr);
    QListWidget* List() const { return list_widget_; }

  private:
    void Fill();

    const MessageList& list_;
    QListWidget* list_widget_;
};

}  // namespace fenrola
