#include "history/history_schema.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <initializer_list>

namespace fenrola {

namespace {

struct Migration {
    int version;
    std::initializer_list<const char*> statements;
};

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
     }},
};

bool Exec(QSqlDatabase& db, const QString& statement, QSqlError& error) {
    QSqlQuery query(db);
    if (query.exec(statement)) return true;
    error = query.lastError();
    return false;
}

}  // namespace

int HistorySchemaVersion(QSqlDatabase& db) {
    if (!db.tables().contains(QStringLiteral("schema_migrations"))) return 0;
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT MAX(version) FROM schema_migrations")) || !query.next())
        return -1;
    return query.value(0).toInt();
}

bool MigrateHistory(QSqlDatabase& db, QSqlError& error) {
    // Taken before the version is read: another process may be migrating the same file.
    if (!Exec(db, QStringLiteral("BEGIN IMMEDIATE"), error)) return false;
    const int current = HistorySchemaVersion(db);
    bool done = current >= 0;
    if (!done)
        error = QSqlError(QStringLiteral("the schema version cannot be read"), QString(),
                          QSqlError::StatementError);
    for (const Migration& migration : kMigrations) {
        if (!done || migration.version <= current) continue;
        for (const char* statement : migration.statements) {
            if (!Exec(db, QString::fromUtf8(statement), error)) {
                done = false;
                break;
            }
        }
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
    QSqlError ignored;
    if (!done) {
        Exec(db, QStringLiteral("ROLLBACK"), ignored);
        return false;
    }
    return Exec(db, QStringLiteral("COMMIT"), error);
}

}  // namespace fenrola
