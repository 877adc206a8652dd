#pragma once
// The history's schema as numbered migrations, applied in order, each once, each recorded in
// schema_migrations within the transaction that applies it.

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

namespace fenrola {

// The newest schema this code knows; a database above it is not touched.
inline constexpr int kHistorySchemaVersion = 2;

// The schema version of an open database: 0 for a new one, -1 when it cannot be read.
int HistorySchemaVersion(QSqlDatabase& db);

// Brings the database up to `version` (kHistorySchemaVersion unless an older one is asked for, as
// tests of migrations do) under a write lock, so that two processes that open a new file at once
// migrate it once; false with the `error` of the statement that failed (nothing of that migration
// stays).
bool MigrateHistory(QSqlDatabase& db, QSqlError& error, int version = kHistorySchemaVersion);

// A text as the searches compare it: case folded for every letter, not only ASCII (SQLite's LIKE
// folds only A to Z, and Czech and German notes need more), and in composed form, so that a name
// typed with a combining accent finds the same name stored composed. Diacritics stay: "novak"
// does not find "Novák". The stored copies of the searched fields are made by this function; a
// change to it needs a migration that makes them again.
QString FoldedForSearch(const QString& text);

}  // namespace fenrola
