#pragma once
// The history's events of ride logs. A log's event is made when its window closes the log; a
// window that was killed leaves the log without one, and the next start finds it and records it.
// The id comes from the log's file, so that both ways make the same event and never two.

#include <QString>
#include <QStringList>
#include <vector>

#include "history/history_event.h"
#include "history/history_store.h"

namespace fenrola {

// The id of the event of the ride log `log_file`, the same wherever it is made.
QString RideLogEventId(const QString& log_file);

// Logs are looked for this far back: a window killed longer ago than that is left alone.
inline constexpr qint64 kLeftRideLogDays = 90;

// The ride logs in `folder` (the logs themselves, not their tuning journals) last changed in
// [since_ms, before_ms): a log changed after the window started is its own, being recorded.
QStringList RideLogFiles(const QString& folder, qint64 since_ms, qint64 before_ms);

// The event of a log whose window ended without closing it: its span from the start its name
// says to its last change; its unit and set are not known.
HistoryEvent LeftRideLogEvent(const QString& log_file);

// The events of those `logs` the history has no event of (by the id, or a ride log event that
// names the file, as older versions made them); none when the history cannot be read.
std::vector<HistoryEvent> UnrecordedRideLogs(HistoryStore& store, const QStringList& logs);

}  // namespace fenrola
