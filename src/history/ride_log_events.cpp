#include "history/ride_log_events.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>
#include <algorithm>
#include <limits>
#include <set>

namespace fenrola {

namespace {

// The names the window gives its logs: the local time the log began, a suffix when taken.
const QRegularExpression& LogName() {
    static const QRegularExpression kName(
        QStringLiteral("^(\\d{4}-\\d{2}-\\d{2}_\\d{2}-\\d{2}-\\d{2})(-\\d+)?\\.csv$"));
    return kName;
}

QString Cleaned(const QString& file) {
    return QDir::cleanPath(QFileInfo(file).absoluteFilePath());
}

// When the log began: from its name, else when the file was made, else its last change.
qint64 StartOf(const QFileInfo& info) {
    const QRegularExpressionMatch name = LogName().match(info.fileName());
    if (name.hasMatch()) {
        const QDateTime start =
            QDateTime::fromString(name.captured(1), QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
        if (start.isValid()) return start.toMSecsSinceEpoch();
    }
    const QDateTime born = info.birthTime();
    return (born.isValid() ? born : info.lastModified()).toMSecsSinceEpoch();
}

// A margin for clocks: an event's time is the log's end as the window saw it.
constexpr qint64 kDayMs = 24LL * 3600 * 1000;

}  // namespace

QString RideLogEventId(const QString& log_file) {
    static const QUuid kRideLogs(QStringLiteral("{5b0e8c52-3f0e-4c8e-9a7d-2f4c1b6d9e31}"));
    return QUuid::createUuidV5(kRideLogs, Cleaned(log_file)).toString(QUuid::WithoutBraces);
}

QStringList RideLogFiles(const QString& folder, qint64 since_ms, qint64 before_ms) {
    QStringList logs;
    const QDir dir(folder);
    for (const QFileInfo& info :
         dir.entryInfoList({QStringLiteral("*.csv")}, QDir::Files | QDir::NoSymLinks, QDir::Name)) {
        if (!LogName().match(info.fileName()).hasMatch()) continue;
        const qint64 changed = info.lastModified().toMSecsSinceEpoch();
        if (changed >= since_ms && changed < before_ms) logs << dir.filePath(info.fileName());
    }
    return logs;
}

HistoryEvent LeftRideLogEvent(const QString& log_file) {
    const QFileInfo info(log_file);
    HistoryEvent event;
    event.id = RideLogEventId(log_file);
    event.action = HistoryAction::RideLog;
    event.time_ms = info.lastModified().toMSecsSinceEpoch();
    event.span_start_ms = std::min(StartOf(info), event.time_ms);
    event.span_length_ms = event.time_ms - *event.span_start_ms;
    event.file = log_file;
    event.result = QStringLiteral("kept at the next start: the window ended without closing it");
    return event;
}

std::vector<HistoryEvent> UnrecordedRideLogs(HistoryStore& store, const QStringList& logs) {
    std::vector<HistoryEvent> events;
    if (logs.isEmpty() || !store.Available()) return events;
    qint64 since = QDateTime::currentMSecsSinceEpoch();
    for (const QString& log : logs) since = std::min(since, StartOf(QFileInfo(log)));
    HistoryFilter filter;
    filter.action = HistoryAction::RideLog;
    filter.since_ms = since - kDayMs;
    filter.limit = std::numeric_limits<int>::max();
    const int failed_before = store.FailedCalls();
    const std::vector<HistoryEvent> kept = store.Query(filter);
    // Not known which are kept: nothing is made now, rather than a second event of one.
    if (store.FailedCalls() != failed_before) return events;
    std::set<QString> ids;
    std::set<QString> files;
    for (const HistoryEvent& event : kept) {
        ids.insert(event.id);
        if (!event.file.isEmpty()) files.insert(Cleaned(event.file));
    }
    for (const QString& log : logs)
        if (!ids.contains(RideLogEventId(log)) && !files.contains(Cleaned(log)))
            events.push_back(LeftRideLogEvent(log));
    return events;
}

}  // namespace fenrola
