#include "history/history_failure.h"

#include <QFileInfo>
#include <QStorageInfo>

namespace fenrola {

namespace {

// PostgreSQL's SQLSTATEs: disk_full, lock_not_available (lock_timeout), deadlock_detected.
constexpr const char* kPgDiskFull = "53100";
constexpr const char* kPgLockNotAvailable = "55P03";
constexpr const char* kPgDeadlock = "40P01";

QString DriverWords(const QSqlError& error) {
    return error.text().simplified();
}

}  // namespace

bool DiskNearlyFull(const QString& folder) {
    const QStorageInfo disk(folder);
    return disk.isValid() && disk.bytesAvailable() >= 0 && disk.bytesAvailable() < kNearlyFullBytes;
}

HistoryCause CauseOf(const QSqlError& error, HistoryDialect dialect, const QString& folder) {
    const QString code = error.nativeErrorCode();
    if (dialect == HistoryDialect::Postgres) {
        if (code == QLatin1String(kPgDiskFull)) return HistoryCause::Full;
        if (code == QLatin1String(kPgLockNotAvailable) || code == QLatin1String(kPgDeadlock))
            return HistoryCause::Locked;
        return HistoryCause::Other;
    }
    bool number = false;
    const int primary = code.toInt(&number) & 0xFF;
    if (!number) return HistoryCause::Other;
    if (primary == kSqliteFull) return HistoryCause::Full;
    if (primary == kSqliteBusy || primary == kSqliteLocked) return HistoryCause::Locked;
    // A write, or the shared memory of the write-ahead log, refused by the file system: on a
    // full disk SQLite says only "disk I/O error".
    if (primary == kSqliteIoErr && !folder.isEmpty() && DiskNearlyFull(folder))
        return HistoryCause::Full;
    return HistoryCause::Other;
}

QString CauseText(HistoryCause cause, HistoryDialect dialect, const QString& where,
                  const QSqlError& error, int wait_ms) {
    const QString words = DriverWords(error);
    switch (cause) {
        case HistoryCause::Full:
            if (dialect == HistoryDialect::Postgres)
                return QStringLiteral("The history server %1 has no room: its disk is full (%2).")
                    .arg(where, words);
            // A file size limit refuses a write as a full disk does; the disk says which it is.
            if (DiskNearlyFull(QFileInfo(where).absolutePath()))
                return QStringLiteral("%1 cannot grow: the disk is full (%2).").arg(where, words);
            return QStringLiteral("%1 cannot grow: the disk is full or the file may not grow (%2).")
                .arg(where, words);
        case HistoryCause::Locked: {
            const QString wait = wait_ms < 1000
                                     ? QStringLiteral("%1 ms").arg(wait_ms)
                                     : QStringLiteral("%1 s").arg((wait_ms + 999) / 1000);
            return QStringLiteral(
                       "%1 is locked by another program, which held it longer than %2 "
                       "(%3).")
                .arg(where, wait, words);
        }
        case HistoryCause::Other:
            break;
    }
    return QStringLiteral("%1: %2").arg(where, words);
}

}  // namespace fenrola
