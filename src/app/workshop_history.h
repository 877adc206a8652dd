#pragma once
// The window's history of sets: a writer on its own thread that records what the window does
// with units and files, so that the tick never waits for the disk.

#include <QObject>
#include <QString>
#include <memory>

#include "app/window_part.h"
#include "history/history_writer.h"

namespace fenrola {

class WorkshopHistory : public QObject {
    Q_OBJECT
  public:
    // `folder` empty: the history's own folder (the data folder).
    WorkshopHistory(PartContext context, const QString& folder, QObject* parent = nullptr);
    ~WorkshopHistory() override;

    const QString& Folder() const { return folder_; }
    HistoryWriter& Writer() { return *writer_; }

  private:
    PartContext context_;
    QString folder_;
    std::unique_ptr<HistoryWriter> writer_;
};

}  // namespace fenrola
