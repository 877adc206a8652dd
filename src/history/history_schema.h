#pragma once
// The history's schema as numbered migrations, applied in order, each once, each recorded in
// schema_migrations within the transaction that applies it.

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

namespace fenrola {

// The newest schema this code knows; a database above it is not touched.
inline constexpr int kHistorySchemaVersion = 1;

// The schema version of an open database: 0 for a new one, -1 when it cannot be read.
int HistorySchemaVersion(QSqlDatabase& db);

// Brings the database up to kHistorySchemaVersion under a write lock, so that two processes that
// open a new file at once migrate it once; false with the `error` of the statement that failed
// (nothing of that migration stays).
bool MigrateHistory(QSqlDatabase& db, QSqlError& error);

}  // namespace fenrola
