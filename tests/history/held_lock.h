#pragma once
// Another connection holding a lock on the history until released or destroyed, as another
// program would: SQLite's write lock on a file, or a PostgreSQL table lock.

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <initializer_list>

namespace fenrola::testing {

class HeldLock {
  public:
    // `db` is open under a connection name of its own; `statements` begin the transaction and
    // take the lock.
    HeldLock(QSqlDatabase db, std::initializer_list<const char*> statements)
        : name_(db.connectionName()) {
        held_ = db.isOpen();
        for (const char* statement : statements)
            held_ = held_ && QSqlQuery(db).exec(QString::fromLatin1(statement));
    }
    // SQLite's write lock on a history file.
    HeldLock(const QString& file, const QString& name)
        : HeldLock(Sqlite(file, name), {"BEGIN EXCLUSIVE"}) {}
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;
    ~HeldLock() { Release(); }
    bool Held() const { return held_; }
    void Release() {
        if (!QSqlDatabase::contains(name_)) return;
        {
            QSqlDatabase db = QSqlDatabase::database(name_, false);
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            db.close();
        }
        QSqlDatabase::removeDatabase(name_);
        held_ = false;
    }

  private:
    static QSqlDatabase Sqlite(const QString& file, const QString& name) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        db.open();
        return db;
    }

    QString name_;
    bool held_ = false;
};

}  // namespace fenrola::testing
