#pragma once
// The window's history of sets: a writer on its own thread that records what the window does
// with units and files, so that the tick never waits for the disk; the restore point's setting;
// the unit recognised after a read; and the history's state said in the status bar.

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "app/window_part.h"
#include "history/history_place.h"
#include "history/history_writer.h"
#include "lang/messages.h"
#include "model/parameter_image.h"

class QAction;

namespace fenrola {

class WorkshopHistory : public QObject {
    Q_OBJECT
  public:
    // `folder` empty: the history's own folder (the data folder).
    WorkshopHistory(PartContext context, const QString& folder, QObject* parent = nullptr);
    // The history where `place` says: a server, or the file in its folder.
    WorkshopHistory(PartContext context, const HistoryPlace& place, QObject* parent = nullptr);
    ~WorkshopHistory() override;

    const QString& Folder() const { return place_.folder; }
    const HistoryPlace& Place() const { return place_; }
    HistoryWriter& Writer() { return *writer_; }

    // Set by the window: the port in use ("COM1") and the device behind it.
    std::function<QString()> Port;
    std::function<QString()> Device;

    // The restore point's item at the end of the Device menu, checked by default.
    void AddItems();
    bool RestorePointOn() const;
    void SetRestorePointOn(bool on);

    // The unit on the line, as its identity page last came in this connection; events carry it.
    // Forgotten when the port opens or closes and when the connection is lost: whatever answers
    // next may be another unit.
    void UnitAnswered(const ParameterImage& image);
    void UnitGone() { unit_.reset(); }
    const std::optional<UnitIdentity>& Unit() const { return unit_; }

    // A transfer that ended, with the set it read or sent (none for a read that did not come
    // whole) and how it ended.
    void RecordTransfer(HistoryAction action, const ParameterImage* set,
                        std::optional<Msg> outcome);
    // A parameter file opened or saved with this set.
    void RecordFile(HistoryAction action, const QString& path, const ParameterImage& set);

    // Each tick: a tuning run ends when the tuning is switched off, and is kept when it moved a
    // cell, with the journal its rows went to; a ride log is kept when it closes. Both with the
    // editor's set at their end.
    void Watch(bool tuning_on, bool tuning_moved, bool log_started, const QString& log_file,
               const QString& journal_file, const ParameterImage& set);

    // After a read that verified: the unit's newest kept event is looked up on the writer's
    // thread (call before the read's own event is recorded), and the status bar then says when
    // the unit was last seen and whether its set is the one kept.
    void Recognise(const ParameterImage& unit_set);
    // The status bar's line for a unit read with this set, given its newest kept event.
    static QString RecognitionText(int language, const ParameterImage& unit_set,
                                   const std::optional<HistoryEvent>& last);
    // A time as the language writes it, in local time.
    static QString When(int language, qint64 time_ms);

    // Each tick: once the store has opened, why it is unavailable or where a damaged file went;
    // a write that fails later is said once until writing works again.
    void SayState();
    static QString FaultText(int language, HistoryFault fault, const QString& reason);

  private:
    PartContext context_;
    HistoryPlace place_;
    std::unique_ptr<HistoryWriter> writer_;
    QAction* MenuRestorePoint = nullptr;
    bool restore_point_on_ = true;
    std::optional<UnitIdentity> unit_;
    bool state_said_ = false;
    bool failing_ = false;  // a failure is said until writing works again
    int failures_seen_ = 0;
    // A tuning run or a ride log being watched: when (UTC ms) and where it began, its file.
    struct Span {
        qint64 start_ms = 0;
        QString port;
        QString device;
        QString file;
        std::optional<UnitIdentity> unit;  // the unit that answered while it ran
    };
    std::optional<Span> tuning_;
    bool tuning_moved_ = false;
    std::optional<Span> log_;
};

}  // namespace fenrola
