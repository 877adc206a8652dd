#pragma once
// The history's schema as numbered migrations, applied in order, each once, each recorded in
// schema_migrations within the transaction that applies it.

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

namespace fenrola {

// The newest schema this code knows; a database above it is not touched.
inline constexpr int kHistorySchemaVersion = 4;

// The two databases the history lives on; the SQL that differs between them is in one table.
enum class HistoryDialect { Sqlite, Postgres };

// What differs in the SQL of a dialect.
struct HistoryDialectSql {
    const char* begin_write;    // a transaction that writes, taken before the first read
    const char* insert_ignore;  // "INSERT ... INTO" that skips a row whose key is there already
    const char* ignore_tail;    // and what follows its VALUES
    const char* find;           // position of a text in another, 0 when absent
    const char* insert_order;   // a column that grows with each event inserted
    const char* like;           // LIKE that ignores the case of A to Z, as SQLite's does
};

HistoryDialect HistoryDialectOf(const QSqlDatabase& db);
const HistoryDialectSql& SqlOf(HistoryDialect dialect);

// Whether the database has the search index of schema version 3 (its SQLite may lack FTS5, its
// server may refuse pg_trgm): without it the searches read every event.
bool HistoryHasSearchIndex(QSqlDatabase& db);

// The schema version of an open database: 0 for a new one, -1 when it cannot be read (with the
// driver's reason in `error` when given: a role without rights is told so).
int HistorySchemaVersion(QSqlDatabase& db, QSqlError* error = nullptr);

// Brings the database up to `version` (kHistorySchemaVersion unless an older one is asked for, as
// tests of migrations do) under a write lock (on PostgreSQL an advisory lock held to the commit),
// so that two processes that open a new database at once migrate it once; false with the `error` of
// the statement that failed (nothing of that migration stays).
bool MigrateHistory(QSqlDatabase& db, QSqlError& error, int version = kHistorySchemaVersion);

// A text as the searches compare it: case folded for every letter, not only ASCII (SQLite's LIKE
// folds only A to Z, and Czech and German notes need more), and in composed form, so that a name
// typed with a combining accent finds the same name stored composed. Diacritics stay: "novak"
// does not find "Novák". The stored copies of the searched fields are made by this function; a
// change to it needs a migration that makes them again.
QString FoldedForSearch(const QString& text);

}  // namespace fenrola
