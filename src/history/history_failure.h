#pragma once
// What a failed statement of the history means, told by the database's own codes rather than by
// its words: "disk I/O error" may be a full disk, and a lock that timed out on PostgreSQL reads as
// a cancelled statement. The texts name the cause first and keep the driver's words after it.

#include <QSqlError>
#include <QString>

#include "history/history_schema.h"

namespace fenrola {

// SQLite's primary result codes, as Qt's driver gives them in nativeErrorCode().
inline constexpr int kSqlitePermission = 3;
inline constexpr int kSqliteBusy = 5;
inline constexpr int kSqliteLocked = 6;
inline constexpr int kSqliteReadOnly = 8;
inline constexpr int kSqliteIoErr = 10;  // a write refused by the file system (EFBIG, EIO)
inline constexpr int kSqliteCorrupt = 11;
inline constexpr int kSqliteFull = 13;
inline constexpr int kSqliteCantOpen = 14;
inline constexpr int kSqliteNotADatabase = 26;

enum class HistoryCause {
    Other,
    Full,    // no room on the disk, or the file may grow no further
    Locked,  // another program held a lock longer than the store waits
};

// The cause of `error` on `dialect`. SQLite's I/O error counts as a full disk when the disk that
// holds `folder` has (nearly) no room left: a file that cannot grow there is reported so.
HistoryCause CauseOf(const QSqlError& error, HistoryDialect dialect, const QString& folder = {});

// Nearly no room: less than a checkpoint of the write-ahead log may need.
inline constexpr qint64 kNearlyFullBytes = qint64{4} * 1024 * 1024;
// Whether the disk holding `folder` has less than kNearlyFullBytes free for this user.
bool DiskNearlyFull(const QString& folder);

// The sentence for a failure of `where` (the file, or the server's address) with `cause`: the
// cause, then the driver's words in brackets. `wait_ms` is how long a lock was waited for.
QString CauseText(HistoryCause cause, HistoryDialect dialect, const QString& where,
                  const QSqlError& error, int wait_ms);

}  // namespace fenrola
