#include "history/history_schema.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <atomic>
#include <initializer_list>
#include <limits>
#include <vector>

namespace fenrola {

namespace {

// The history's diagnostics: a search index the database cannot make.
Q_LOGGING_CATEGORY(lcHistorySchema, "fenrola.history", QtInfoMsg)

// Any number, the same in every process: the key of the advisory lock a migration holds.
constexpr qint64 kMigrationLockKey = 0x46656e726f6c61;  // "Fenrola"

const HistoryDialectSql kDialects[] = {
    {"BEGIN IMMEDIATE", "INSERT OR IGNORE INTO ", "", "instr", "rowid", "LIKE"},
    {"BEGIN", "INSERT INTO ", " ON CONFLICT DO NOTHING", "strpos", "seq", "ILIKE"},
};

struct Migration {
    int version;
    std::initializer_list<const char*> statements;
    // Work SQL cannot do, run after the statements within the same transaction.
    bool (*fill)(QSqlDatabase& db, QSqlError& error) = nullptr;
    // The statements on PostgreSQL, where they differ: 64-bit times, BYTEA, an identity column
    // in place of SQLite's rowid.
    std::initializer_list<const char*> postgres = {};
};

bool Exec(QSqlDatabase& db, const QString& statement, QSqlError& error) {
    QSqlQuery query(db);
    if (query.exec(statement)) return true;
    error = query.lastError();
    return false;
}

QVariant FoldedOrNull(const QVariant& value) {
    if (value.isNull()) return QVariant(QMetaType::fromType<QString>());
    return FoldedForSearch(value.toString());
}

// The folded copies of the searched fields for the events already kept, a batch at a time so that
// a large history is not held in memory at once; a rerun makes the same copies again.
bool FillFolded(QSqlDatabase& db, QSqlError& error) {
    constexpr int kBatch = 2000;
    struct Row {
        qint64 rowid;
        QVariant label, name, text, file, note;
    };
    std::vector<Row> rows;
    rows.reserve(kBatch);
    QSqlQuery read(db);
    read.setForwardOnly(true);
    const QString order = QString::fromLatin1(SqlOf(HistoryDialectOf(db)).insert_order);
    if (!read.prepare(
            QStringLiteral("SELECT %1, unit_label, unit_name, unit_text, file, note FROM events "
                           "WHERE %1 > ? ORDER BY %1 LIMIT ?")
                .arg(order))) {
        error = read.lastError();
        return false;
    }
    QSqlQuery write(db);
    if (!write.prepare(QStringLiteral("UPDATE events SET unit_label_folded = ?, unit_name_folded = "
                                      "?, unit_text_folded = ?, "
                                      "file_folded = ?, note_folded = ? WHERE %1 = ?")
                           .arg(order))) {
        error = write.lastError();
        return false;
    }
    qint64 last = std::numeric_limits<qint64>::min();
    for (;;) {
        rows.clear();
        read.bindValue(0, last);
        read.bindValue(1, kBatch);
        if (!read.exec()) {
            error = read.lastError();
            return false;
        }
        while (read.next())
            rows.push_back({read.value(0).toLongLong(), read.value(1), read.value(2), read.value(3),
                            read.value(4), read.value(5)});
        // The reading statement is done before its rows are changed.
        read.finish();
        if (rows.empty()) return true;
        for (const Row& row : rows) {
            write.bindValue(0, FoldedOrNull(row.label));
            write.bindValue(1, FoldedOrNull(row.name));
            write.bindValue(2, FoldedOrNull(row.text));
            write.bindValue(3, FoldedForSearch(row.file.toString()));
            write.bindValue(4, FoldedForSearch(row.note.toString()));
            write.bindValue(5, row.rowid);
            if (!write.exec()) {
                error = write.lastError();
                return false;
            }
        }
        last = rows.back().rowid;
    }
}

// The search index over the folded copies, so that a search does not read every event. On SQLite
// an FTS5 table of trigrams (substrings of three characters or more; the copies are folded
// already, so it compares them as they are) that reads its texts from events, kept by triggers.
// It refers to events by rowid: an INSERT OR REPLACE would bypass the delete trigger, and a
// VACUUM keeps the rowids of events (tested with SQLite 3.40) although SQLite does not promise it
// for a table without an INTEGER PRIMARY KEY; 'rebuild' makes the index again (the backup's copy
// does so). Without FTS5 or
// its trigrams (SQLite before 3.34) the searches read every event.
const char* const kSqliteSearchIndex[] = {
    "CREATE VIRTUAL TABLE events_search USING fts5(unit_label_folded, unit_name_folded, "
    "unit_text_folded, file_folded, note_folded, content='events', content_rowid='rowid', "
    "tokenize='trigram case_sensitive 1')",
    "CREATE TRIGGER events_search_insert AFTER INSERT ON events BEGIN "
    "INSERT INTO events_search (rowid, unit_label_folded, unit_name_folded, unit_text_folded, "
    "file_folded, note_folded) VALUES (new.rowid, new.unit_label_folded, new.unit_name_folded, "
    "new.unit_text_folded, new.file_folded, new.note_folded); END",
    "CREATE TRIGGER events_search_delete AFTER DELETE ON events BEGIN "
    "INSERT INTO events_search (events_search, rowid, unit_label_folded, unit_name_folded, "
    "unit_text_folded, file_folded, note_folded) VALUES ('delete', old.rowid, "
    "old.unit_label_folded, old.unit_name_folded, old.unit_text_folded, old.file_folded, "
    "old.note_folded); END",
    "CREATE TRIGGER events_search_update AFTER UPDATE OF unit_label_folded, unit_name_folded, "
    "unit_text_folded, file_folded, note_folded ON events BEGIN "
    "INSERT INTO events_search (events_search, rowid, unit_label_folded, unit_name_folded, "
    "unit_text_folded, file_folded, note_folded) VALUES ('delete', old.rowid, "
    "old.unit_label_folded, old.unit_name_folded, old.unit_text_folded, old.file_folded, "
    "old.note_folded); "
    "INSERT INTO events_search (rowid, unit_label_folded, unit_name_folded, unit_text_folded, "
    "file_folded, note_folded) VALUES (new.rowid, new.unit_label_folded, new.unit_name_folded, "
    "new.unit_text_folded, new.file_folded, new.note_folded); END",
    // The events kept before.
    "INSERT INTO events_search (events_search) VALUES ('rebuild')",
};

// On PostgreSQL a GIN index of pg_trgm's trigrams, which serves LIKE '%part%' on each column. The
// extension may be refused (CREATE on the database is needed, or it is not installed): the
// searches then read every event, and each writer that opens the database tries again.
const char* const kPostgresSearchIndex[] = {
    "CREATE EXTENSION IF NOT EXISTS pg_trgm",
    "CREATE INDEX events_search ON events USING gin (unit_label_folded gin_trgm_ops, "
    "unit_name_folded gin_trgm_ops, unit_text_folded gin_trgm_ops, file_folded gin_trgm_ops, "
    "note_folded gin_trgm_ops)",
};

// Whether a statement of the search index failed because the database cannot make it (no FTS5
// or trigram tokenizer: SQLite's generic error; no pg_trgm, no right to add it, no operator
// class), rather than because of the disk, a lock or the connection, which fail the migration.
bool IndexRefused(HistoryDialect dialect, const QSqlError& error) {
    const QString code = error.nativeErrorCode();
    if (dialect == HistoryDialect::Sqlite) return (code.toInt() & 0xFF) == 1;
    return code == QLatin1String("42501") || code == QLatin1String("58P01") ||
           code == QLatin1String("0A000") || code == QLatin1String("42704") ||
           code == QLatin1String("42883");
}

// Runs the statements inside a savepoint: when the database cannot make the index they are
// undone, the reason said once per process, and the migration goes on without it.
template <std::size_t N>
bool TryWithin(QSqlDatabase& db, const char* const (&statements)[N], QSqlError& error) {
    if (!Exec(db, QStringLiteral("SAVEPOINT search_index"), error)) return false;
    for (const char* statement : statements) {
        QSqlError refused;
        if (Exec(db, QString::fromUtf8(statement), refused)) continue;
        if (!IndexRefused(HistoryDialectOf(db), refused)) {
            error = refused;
            return false;
        }
        if (!Exec(db, QStringLiteral("ROLLBACK TO SAVEPOINT search_index"), error) ||
            !Exec(db, QStringLiteral("RELEASE SAVEPOINT search_index"), error))
            return false;
        static std::atomic<bool> said{false};
        if (!said.exchange(true))
            qCWarning(lcHistorySchema).noquote()
                << "The history's search index cannot be made, so searches read every event:"
                << refused.text();
        return true;
    }
    return Exec(db, QStringLiteral("RELEASE SAVEPOINT search_index"), error);
}

bool MakeSearchIndex(QSqlDatabase& db, QSqlError& error) {
    if (HistoryHasSearchIndex(db)) return true;
    if (HistoryDialectOf(db) == HistoryDialect::Postgres)
        return TryWithin(db, kPostgresSearchIndex, error);
    return TryWithin(db, kSqliteSearchIndex, error);
}

// Never edit a migration that has shipped: add the next one.
const Migration kMigrations[] = {
    {1,
     {
         "CREATE TABLE schema_migrations (version INTEGER PRIMARY KEY, applied_ms INTEGER NOT "
         "NULL)",
         // Pages 1 to 5 of a set (500 bytes), stored once per distinct content.
         "CREATE TABLE sets (id INTEGER PRIMARY KEY, hash TEXT NOT NULL UNIQUE, bytes BLOB NOT "
         "NULL)",
         "CREATE TABLE events ("
         " id TEXT PRIMARY KEY,"
         " time_ms INTEGER NOT NULL,"
         " action TEXT NOT NULL,"
         " result_code INTEGER NOT NULL,"
         " result TEXT NOT NULL,"
         " port TEXT NOT NULL,"
         " device TEXT NOT NULL,"
         " unit_label TEXT,"  // as the window shows it: identification text, or name and version
         " unit_name TEXT,"
         " unit_version INTEGER,"
         " unit_date TEXT,"
         " unit_time TEXT,"
         " unit_text TEXT,"
         " bike_type INTEGER,"
         " set_id INTEGER REFERENCES sets(id),"
         " file TEXT NOT NULL,"
         " span_start_ms INTEGER,"
         " span_length_ms INTEGER,"
         " note TEXT NOT NULL)",
         "CREATE INDEX events_by_time ON events (time_ms)",
         "CREATE INDEX events_by_unit ON events (unit_name, unit_version, unit_date, unit_time, "
         "unit_text, time_ms)",
     },
     nullptr,
     {
         "CREATE TABLE schema_migrations (version INTEGER PRIMARY KEY, applied_ms BIGINT NOT "
         "NULL)",
         "CREATE TABLE sets (id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, hash TEXT "
         "NOT NULL UNIQUE, bytes BYTEA NOT NULL)",
         "CREATE TABLE events ("
         " seq BIGINT GENERATED ALWAYS AS IDENTITY UNIQUE,"  // the order of insertion
         " id TEXT PRIMARY KEY,"
         " time_ms BIGINT NOT NULL,"
         " action TEXT NOT NULL,"
         " result_code INTEGER NOT NULL,"
         " result TEXT NOT NULL,"
         " port TEXT NOT NULL,"
         " device TEXT NOT NULL,"
         " unit_label TEXT,"
         " unit_name TEXT,"
         " unit_version INTEGER,"
         " unit_date TEXT,"
         " unit_time TEXT,"
         " unit_text TEXT,"
         " bike_type INTEGER,"
         " set_id BIGINT REFERENCES sets(id),"
         " file TEXT NOT NULL,"
         " span_start_ms BIGINT,"
         " span_length_ms BIGINT,"
         " note TEXT NOT NULL)",
         "CREATE INDEX events_by_time ON events (time_ms)",
         "CREATE INDEX events_by_unit ON events (unit_name, unit_version, unit_date, unit_time, "
         "unit_text, time_ms)",
     }},
    // Folded copies of the fields that are searched (FoldedForSearch), compared with the folded
    // search text: SQLite alone folds only ASCII letters. NULL where the field is NULL.
    {2,
     {
         "ALTER TABLE events ADD COLUMN unit_label_folded TEXT",
         "ALTER TABLE events ADD COLUMN unit_name_folded TEXT",
         "ALTER TABLE events ADD COLUMN unit_text_folded TEXT",
         "ALTER TABLE events ADD COLUMN file_folded TEXT NOT NULL DEFAULT ''",
         "ALTER TABLE events ADD COLUMN note_folded TEXT NOT NULL DEFAULT ''",
     },
     FillFolded},
    {3, {}, MakeSearchIndex},
    // The target lambdas kept with an event's set, once per distinct content (three maps of
    // kMapSize cells, each two bytes little-endian). Events kept before have none (NULL).
    {4,
     {
         "CREATE TABLE target_sets (id INTEGER PRIMARY KEY, hash TEXT NOT NULL UNIQUE, bytes "
         "BLOB NOT NULL)",
         "ALTER TABLE events ADD COLUMN targets_id INTEGER REFERENCES target_sets(id)",
     },
     nullptr,
     {
         "CREATE TABLE target_sets (id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, hash "
         "TEXT NOT NULL UNIQUE, bytes BYTEA NOT NULL)",
         "ALTER TABLE events ADD COLUMN targets_id BIGINT REFERENCES target_sets(id)",
     }},
};

}  // namespace

HistoryDialect HistoryDialectOf(const QSqlDatabase& db) {
    return db.driverName() == QStringLiteral("QPSQL") ? HistoryDialect::Postgres
                                                      : HistoryDialect::Sqlite;
}

const HistoryDialectSql& SqlOf(HistoryDialect dialect) {
    return kDialects[dialect == HistoryDialect::Postgres ? 1 : 0];
}

bool HistoryHasSearchIndex(QSqlDatabase& db) {
    QSqlQuery query(db);
    const bool found =
        HistoryDialectOf(db) == HistoryDialect::Postgres
            ? query.exec(QStringLiteral("SELECT to_regclass('events_search') IS NOT NULL"))
            : query.exec(QStringLiteral(
                  "SELECT COUNT(*) FROM sqlite_master WHERE name = 'events_search'"));
    return found && query.next() && query.value(0).toBool();
}

int HistorySchemaVersion(QSqlDatabase& db, QSqlError* error) {
    if (!db.tables().contains(QStringLiteral("schema_migrations"))) return 0;
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT MAX(version) FROM schema_migrations")) ||
        !query.next()) {
        if (error) *error = query.lastError();
        return -1;
    }
    return query.value(0).toInt();
}

QString FoldedForSearch(const QString& text) {
    QString folded = text.toCaseFolded().normalized(QString::NormalizationForm_C);
    // A null QString binds as NULL, which no search matches.
    return folded.isNull() ? QStringLiteral("") : folded;
}

bool MigrateHistory(QSqlDatabase& db, QSqlError& error, int version) {
    // Taken before the version is read: another process may be migrating the same database.
    const HistoryDialect dialect = HistoryDialectOf(db);
    if (!Exec(db, QString::fromLatin1(SqlOf(dialect).begin_write), error)) return false;
    if (dialect == HistoryDialect::Postgres &&
        !Exec(db, QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kMigrationLockKey),
              error)) {
        QSqlError ignored;
        Exec(db, QStringLiteral("ROLLBACK"), ignored);
        return false;
    }
    const int current = HistorySchemaVersion(db);
    bool done = current >= 0;
    if (!done)
        error = QSqlError(QStringLiteral("the schema version cannot be read"), QString(),
                          QSqlError::StatementError);
    for (const Migration& migration : kMigrations) {
        if (!done || migration.version <= current || migration.version > version) continue;
        const bool own = dialect == HistoryDialect::Postgres && migration.postgres.size() > 0;
        for (const char* statement : own ? migration.postgres : migration.statements) {
            if (!Exec(db, QString::fromUtf8(statement), error)) {
                done = false;
                break;
            }
        }
        if (done && migration.fill) done = migration.fill(db, error);
        if (!done) break;
        QSqlQuery record(db);
        record.prepare(
            QStringLiteral("INSERT INTO schema_migrations (version, applied_ms) VALUES (?, ?)"));
        record.addBindValue(migration.version);
        record.addBindValue(QDateTime::currentMSecsSinceEpoch());
        if (!record.exec()) {
            error = record.lastError();
            done = false;
        }
    }
    // A database that could not make the index before (a server that refused pg_trgm) may now.
    if (done && current >= 3 && version >= 3) done = MakeSearchIndex(db, error);
    QSqlError ignored;
    if (!done) {
        Exec(db, QStringLiteral("ROLLBACK"), ignored);
        return false;
    }
    return Exec(db, QStringLiteral("COMMIT"), error);
}

}  // namespace fenrola
