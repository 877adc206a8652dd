#pragma once
// The History window's list: kept events as table rows, their texts made only when the view asks
// for a visible cell, in the window's language. Events still waiting in the local queue for the
// server are marked in the result column, with a tooltip saying why, and set in italics.

#include <QAbstractTableModel>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <QStringList>
#include <vector>

#include "history/history_event.h"

namespace fenrola {

class HistoryListModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Column { kTime, kAction, kUnit, kType, kResult, kFile, kNote, kColumnCount };

    explicit HistoryListModel(QObject* parent = nullptr);

    void SetLanguage(int language);
    const QLocale& Locale() const { return locale_; }
    // `waiting`: ids of the events still in the local queue.
    void SetEvents(std::vector<HistoryEvent> events, QSet<QString> waiting = {});
    const std::vector<HistoryEvent>& Events() const { return events_; }
    const HistoryEvent& Event(int row) const { return events_[static_cast<std::size_t>(row)]; }
    bool Waiting(int row) const { return waiting_.contains(Event(row).id); }
    // Row of an event, -1 when not listed.
    int RowOf(const QString& id) const;
    // A note written and not yet read back: shown at once.
    void SetNote(int row, const QString& note);

    // The texts the list shows, also for naming an event elsewhere.
    QString TimeText(const HistoryEvent& event) const;
    QString ActionText(HistoryAction action) const;
    static QString UnitText(const HistoryEvent& event);
    static QString TypeText(const HistoryEvent& event);
    QString ResultText(const HistoryEvent& event) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    int language_ = 1;
    QLocale locale_;
    QStringList headers_;
    QStringList actions_;
    QHash<QString, QString> results_;  // a result's English text to this language's
    std::vector<HistoryEvent> events_;
    QSet<QString> waiting_;
    QString waiting_mark_;
    QString waiting_tip_;
};

}  // namespace fenrola
