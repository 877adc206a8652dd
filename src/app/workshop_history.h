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
#include "model/settings_file.h"
#include "model/target_tables.h"
#include "workflow/job_recorder.h"
#include "workflow/span_watch.h"

class QAction;

namespace fenrola {

class WorkshopHistory : public QObject, public JobRecorder {
    Q_OBJECT
  public:
    // `folder` empty: the history's own folder (the data folder).
    WorkshopHistory(PartContext context, const QString& folder, QObject* parent = nullptr);
    // The history where `place` says: a server, or the file in its folder.
    WorkshopHistory(PartContext context, HistoryPlace place, QObject* parent = nullptr);
    ~WorkshopHistory() override;

    const QString& Folder() const { return place_.folder; }
    const HistoryPlace& Place() const { return place_; }
    HistoryWriter& Writer() { return *writer_; }

    // Set by the window: the port in use ("COM1") and the device behind it.
    std::function<QString()> Port;
    std::function<QString()> Device;
    // Set by the window: the editor's targets, kept with the set of each event that keeps one
    // (the unit holds none: a read keeps the targets the editor has).
    std::function<TargetSet()> Targets;
    // Set by the window: a transfer or the tuning runs (the place is not changed then); and
    // the settings file to be written after the setting changed.
    std::function<bool()> Busy;
    std::function<void()> SettingChanged;

    // The addresses the place was chosen from, as the window found them: FENROLA04_DATABASE
    // (empty: not set) and the setting [HISTORY] Database. The variable, when set, wins.
    void SetAddresses(const QString& variable, const QString& setting);
    const QString& Variable() const { return variable_; }
    const QString& Setting() const { return setting_; }
    // Keeps `address` as the setting and, unless the variable wins, moves the history there at
    // once. False, changing nothing, with `why` for an address that names no server or while
    // Busy.
    bool ApplySetting(const QString& address, QString& why);
    // The history moves to `place` (its folder empty: the local file's folder stays): the writer
    // of the old place runs what it was given first, then one for the new place starts; the
    // status bar names the new place, and PlaceChanged is emitted. Nothing for the same place.
    void ChangePlace(const HistoryPlace& place);

    // The restore point's item at the end of the Device menu, checked by default.
    void AddItems();
    // "History database…" at the end of the Device menu, after the History window's item.
    void AddPlaceItem();
    // The dialog that names the server; refused while Busy.
    void MenuHistoryDatabaseClick();
    bool RestorePointOn() const override;
    void SetRestorePointOn(bool on);

    // The unit on the line, as its identity page last came in this connection; events carry it.
    // Forgotten when the port opens or closes and when the connection is lost: whatever answers
    // next may be another unit.
    void UnitAnswered(const ParameterImage& image) override;
    void UnitGone() { unit_.reset(); }
    const std::optional<UnitIdentity>& Unit() const { return unit_; }

    // A transfer that ended, with the set it read or sent (none for a read that did not come
    // whole) and how it ended.
    void RecordTransfer(HistoryAction action, const ParameterImage* set,
                        std::optional<Msg> outcome) override;
    // The writer has not opened the store yet, or it is available.
    bool Keeps() const override;
    // A parameter file opened or saved with this set and these targets.
    void RecordFile(HistoryAction action, const QString& path, const ParameterImage& set,
                    const TargetSet& targets);

    // Each tick: a tuning run ends when the tuning is switched off, and is kept when it moved a
    // cell, with the journal its rows went to; a ride log is kept when it closes. Both with the
    // editor's set at their end.
    void Watch(const SpanState& state, const ParameterImage& set);

    // After a read that verified: the unit's newest kept event is looked up on the writer's
    // thread (call before the read's own event is recorded), and the status bar then says when
    // the unit was last seen and whether its set is the one kept.
    void Recognise(const ParameterImage& unit_set) override;
    // The status bar's line for a unit read with this set, given its newest kept event.
    static QString RecognitionText(int language, const ParameterImage& unit_set,
                                   const std::optional<HistoryEvent>& last);
    // A time as the language writes it, in local time.
    static QString When(int language, qint64 time_ms);

    // Each tick: once the store has opened, why it is unavailable or where a damaged file went;
    // a write that fails later is said once until writing works again; an event that not even
    // the local queue took is said with the event, each.
    void SayState();

    // At the start: ride logs in `logs_folder` that a window ended without closing (killed) get
    // their events, off the window's thread; logs changed from now on are this window's own.
    void RecordLeftRideLogs(const QString& logs_folder);
    // Ends the writers: what is still unwritten goes to the local queue, to be written at the next
    // start. Events not even the queue took are counted on standard error; how many. Once.
    int Close();
    static QString FaultText(int language, HistoryFault fault, const QString& reason);

  signals:
    // The history moved to another place: whoever reads it opens it anew where Place() says.
    void PlaceChanged();

  private:
    PartContext context_;
    HistoryPlace place_;
    std::unique_ptr<HistoryWriter> writer_;
    // Writers of places left: each ends, off the window's thread, what it was given (a server
    // that does not answer may take its connect timeout per job); dropped once idle.
    std::vector<std::unique_ptr<HistoryWriter>> retired_;
    QAction* MenuRestorePoint = nullptr;
    QAction* MenuHistoryDatabase = nullptr;
    QString variable_;
    QString setting_;
    bool announce_ = false;  // after a change the status bar names the place, a local file too
    bool restore_point_on_ = true;
    std::optional<UnitIdentity> unit_;
    bool state_said_ = false;
    std::size_t unqueued_said_ = 0;  // of the writer's Unqueued()
    bool closed_ = false;
    bool failing_ = false;  // a failure is said until writing works again
    int failures_seen_ = 0;
    // Ticks since what waits for the server was last tried again; about every 10 s.
    int ticks_since_retry_ = 0;
    static constexpr int kRetryTicks = 182;
    SpanWatch spans_;
};

// The history's keys in the window's settings file: [HISTORY] RestorePoint (1 or 0) and Database
// (the server's address; empty: the local file).
SettingsSection HistorySettings(bool restore_point, const QString& address);

}  // namespace fenrola
