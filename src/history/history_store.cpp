#include "history/history_store.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QThread>
#include <QVariant>
#include <algorithm>
#include <atomic>

#include "history/history_check_marks.h"
#include "history/history_failure.h"
#include "history/history_schema.h"
#include "history/history_search.h"
#include "model/private_file.h"

namespace fenrola {

namespace {

constexpr int kSetOffset = kPageSize;  // pages 1 to 5
constexpr int kSetLength = kPageSize * 5;

// The history file and the files SQLite keeps beside it.
constexpr const char* kSqliteFiles[] = {"", "-wal", "-shm", "-journal"};

std::filesystem::path PathOf(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

int PrimaryCode(const QSqlError& error) {
    return error.nativeErrorCode().toInt() & 0xFF;
}

QString NextConnectionName() {
    static std::atomic<int> counter{0};
    return QStringLiteral("fenrola_history_%1").arg(counter.fetch_add(1));
}

QVariant Nullable(const std::optional<qint64>& value) {
    return value ? QVariant(*value) : QVariant(QMetaType::fromType<qint64>());
}

// A null QString binds as NULL: texts are stored empty instead, so that they compare.
QString Text(const QString& text) {
    return text.isNull() ? QStringLiteral("") : text;
}

QString UnitLabel(const UnitIdentity& unit) {
    if (!unit.text.isEmpty()) return unit.text;
    return unit.name + QStringLiteral("%1").arg(unit.version % 100, 2, 10, QLatin1Char('0'));
}

// The fields EventOfRow reads, of events e and sets s.
const char* const kEventFields =
    "SELECT e.id, e.time_ms, e.action, e.result_code, e.result, e.port, e.device, e.unit_name, "
    "e.unit_version, e.unit_date, e.unit_time, e.unit_text, e.bike_type, s.hash, e.file, "
    "e.span_start_ms, e.span_length_ms, e.note ";

QString EventColumns() {
    return QString::fromLatin1(kEventFields) +
           QStringLiteral("FROM events e LEFT JOIN sets s ON s.id = e.set_id ");
}

HistoryEvent EventOfRow(const QSqlQuery& row) {
    HistoryEvent event;
    event.id = row.value(0).toString();
    event.time_ms = row.value(1).toLongLong();
    event.action =
        HistoryActionFromName(row.value(2).toString().toStdString()).value_or(HistoryAction::Read);
    event.result_code = row.value(3).toInt();
    event.result = row.value(4).toString();
    event.port = row.value(5).toString();
    event.device = row.value(6).toString();
    if (!row.value(7).isNull()) {
        event.unit =
            UnitIdentity{row.value(7).toString(), row.value(8).toInt(), row.value(9).toString(),
                         row.value(10).toString(), row.value(11).toString()};
    }
    if (!row.value(12).isNull()) event.bike_type = row.value(12).toInt();
    event.set_hash = row.value(13).toString();
    event.file = row.value(14).toString();
    if (!row.value(15).isNull()) event.span_start_ms = row.value(15).toLongLong();
    if (!row.value(16).isNull()) event.span_length_ms = row.value(16).toLongLong();
    event.note = row.value(17).toString();
    return event;
}

QString NewerSchemaText(const QString& path, int version) {
    return QStringLiteral(
               "%1 has schema version %2, newer than this version of the tool knows (%3); it is "
               "left as it is.")
        .arg(path, QString::number(version), QString::number(kHistorySchemaVersion));
}

std::optional<ParameterImage> ImageOfSet(const QByteArray& bytes) {
    if (bytes.size() != kSetLength) return std::nullopt;
    ParameterImage image;
    for (int i = 0; i < kSetLength; ++i)
        image[kSetOffset + i] = static_cast<std::uint8_t>(bytes[i]);
    return image;
}

// A set's targets as stored: every cell of the maps in their order, two bytes little-endian.
constexpr int kTargetsLength = static_cast<int>(kFuelMaps.size()) * kMapSize * 2;

QByteArray BytesOfTargets(const TargetSet& targets) {
    QByteArray bytes;
    bytes.reserve(kTargetsLength);
    for (const TargetTable& table : targets.tables) {
        for (const std::uint16_t milli : table.milli) {
            bytes.append(static_cast<char>(milli & 0xFF));
            bytes.append(static_cast<char>(milli >> 8));
        }
    }
    return bytes;
}

std::optional<TargetSet> TargetsOfBytes(const QByteArray& bytes) {
    if (bytes.size() != kTargetsLength) return std::nullopt;
    TargetSet targets;
    int at = 0;
    for (TargetTable& table : targets.tables) {
        for (std::uint16_t& milli : table.milli) {
            milli = static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[at]) |
                                               static_cast<std::uint8_t>(bytes[at + 1]) << 8);
            at += 2;
        }
    }
    return targets;
}

QString HashOf(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

}  // namespace

HistoryStore::HistoryStore(const QString& folder, int busy_timeout_ms, Mode mode)
    : connection_(NextConnectionName()), busy_timeout_ms_(busy_timeout_ms), mode_(mode) {
    available_ = Open(folder);
}

HistoryStore::HistoryStore(const HistoryServer& server, int busy_timeout_ms, Mode mode,
                           int connect_timeout_s)
    : connection_(NextConnectionName()),
      dialect_(HistoryDialect::Postgres),
      busy_timeout_ms_(busy_timeout_ms),
      mode_(mode) {
    available_ = OpenServer(server, connect_timeout_s);
}

HistoryStore::~HistoryStore() {
    Disconnect();
}

bool HistoryStore::Fail(HistoryFault fault, const QString& why) {
    fault_ = fault;
    reason_ = why;
    available_ = false;
    return false;
}

bool HistoryStore::FailCall(const QString& why) {
    ++failed_calls_;
    reason_ = why;
    return false;
}

// A read that failed: a lock held elsewhere is said as such. The store stays as it was: a read
// takes nothing away from what is recorded.
bool HistoryStore::FailRead(const QSqlError& error) {
    return FailCall(CauseText(CauseOf(error, dialect_, QFileInfo(path_).absolutePath()), dialect_,
                              path_, error, busy_timeout_ms_));
}

// A write that failed: a full disk (or a file that may not grow) and a lock held elsewhere are
// said as such, not in the driver's words alone.
bool HistoryStore::FailWrite(const QSqlError& error) {
    HistoryCause cause = CauseOf(error, dialect_, QFileInfo(path_).absolutePath());
    // A write the file system refused (EFBIG, EIO) is a file that cannot grow.
    if (cause == HistoryCause::Other && dialect_ == HistoryDialect::Sqlite &&
        PrimaryCode(error) == kSqliteIoErr)
        cause = HistoryCause::Full;
    FailCall(CauseText(cause, dialect_, path_, error, busy_timeout_ms_));
    if (cause == HistoryCause::Full) {
        fault_ = HistoryFault::Full;
        reason_ += QStringLiteral(" Recording stopped; nothing kept before is lost.");
    } else if (cause == HistoryCause::Locked) {
        fault_ = HistoryFault::Locked;
    }
    return false;
}

// Opening failed on `error`: a full disk and a lock are said as such; anything else is
// `otherwise`, with `text` (empty: the file and the driver's words).
bool HistoryStore::FailOpen(const QSqlError& error, HistoryFault otherwise, const QString& text) {
    const HistoryCause cause = CauseOf(error, dialect_, QFileInfo(path_).absolutePath());
    if (cause != HistoryCause::Other)
        return Fail(cause == HistoryCause::Full ? HistoryFault::Full : HistoryFault::Locked,
                    CauseText(cause, dialect_, path_, error, busy_timeout_ms_));
    return Fail(otherwise,
                text.isEmpty() ? QStringLiteral("%1: %2").arg(path_, error.text()) : text);
}

bool HistoryStore::Checkpoint() {
    if (!available_ || dialect_ != HistoryDialect::Sqlite) return true;
    // PASSIVE: never waits for a reader (the History window) or holds up a writer elsewhere;
    // what it could not copy is copied at the next idle moment. A failure leaves the log as it
    // was and the store's state as the last write left it.
    QSqlQuery query(db_);
    if (!query.exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)")) || !query.next())
        return false;
    const bool busy = query.value(0).toInt() != 0;
    const int log = query.value(1).toInt();
    const int copied = query.value(2).toInt();
    return !busy && copied == log;
}

bool HistoryStore::CopyTo(const QString& file) {
    if (!available_) return false;
    if (dialect_ != HistoryDialect::Sqlite)
        return FailCall(QStringLiteral("%1 is on a server: pg_dump makes its copy.").arg(path_));
    // One transaction's view of the history, whatever others write meanwhile; bound, so that no
    // character of the name is read as SQL.
    QSqlQuery query(db_);
    query.prepare(QStringLiteral("VACUUM INTO ?"));
    query.addBindValue(file);
    if (!query.exec()) return FailWrite(query.lastError());
    query = QSqlQuery();
    // The copy's search index names events by rowid, which VACUUM is not promised to keep: it is
    // made anew from the copied events.
    const QString name = NextConnectionName();
    QString why;
    {
        QSqlDatabase copy = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        copy.setDatabaseName(file);
        if (!copy.open()) {
            why = copy.lastError().text();
        } else if (HistoryHasSearchIndex(copy)) {
            QSqlQuery rebuild(copy);
            if (!rebuild.exec(
                    QStringLiteral("INSERT INTO events_search (events_search) VALUES ('rebuild')")))
                why = rebuild.lastError().text();
        }
        copy.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (!why.isEmpty())
        return FailCall(QStringLiteral("%1: the copy's search index: %2").arg(file, why));
    return true;
}

// The folder, the file and SQLite's files beside it: each this user's, and none a link.
bool HistoryStore::Trusted(const QString& folder) {
    TrustCheck check = CheckPrivateFolder(PathOf(folder));
    if (check.trust == Trust::NotAFile)
        return Fail(HistoryFault::FolderUnavailable, QString::fromStdString(check.why));
    for (const char* suffix : kSqliteFiles) {
        if (check.trust == Trust::NotOurs || check.trust == Trust::NotAFile) break;
        check = CheckPrivateFile(PathOf(path_ + QString::fromLatin1(suffix)));
    }
    if (check.trust == Trust::NotOurs)
        return Fail(HistoryFault::NotOurs, QString::fromStdString(check.why));
    if (check.trust == Trust::NotAFile)
        return Fail(HistoryFault::NotAFile, QString::fromStdString(check.why));
    return true;
}

// The file is made 0600 before SQLite opens it: SQLite would make it 0644 (less the umask), and
// gives its -wal and -shm the main file's mode. Files an older version left open to others are
// narrowed.
bool HistoryStore::MakePrivate() {
    if (!MakePrivateFile(PathOf(path_)))
        return Fail(HistoryFault::Unreadable, QStringLiteral("%1 cannot be made.").arg(path_));
    for (const char* suffix : kSqliteFiles)
        if (!NarrowToPrivate(PathOf(path_ + QString::fromLatin1(suffix))))
            return Fail(HistoryFault::Unreadable,
                        QStringLiteral("%1%2 cannot be made private to its owner.")
                            .arg(path_, QString::fromLatin1(suffix)));
    return true;
}

bool HistoryStore::Open(const QString& folder) {
    path_ = QDir(folder).filePath(QString::fromLatin1(kFileName));
    // Another user's history, or one another user could have put in our way, is never used:
    // nothing is made or written there, not even the tables.
    if (!Trusted(folder)) return false;
    if (!MakePrivateFolder(PathOf(folder)))
        return Fail(HistoryFault::FolderUnavailable,
                    QStringLiteral("The folder %1 cannot be made.").arg(folder));
    if (!Trusted(folder)) return false;  // a folder made meanwhile by someone else
    const QFileInfo info(path_);
    if (info.exists() && (!info.isReadable() || !info.isWritable()))
        return Fail(HistoryFault::Unreadable,
                    QStringLiteral("%1 cannot be read and written.").arg(path_));
    if (mode_ == Mode::Reader) return OpenToRead();
    if (!MakePrivate()) return false;
    if (!Connect()) return false;
    bool damaged = false;
    if (!Check(damaged)) {
        Disconnect();
        if (!damaged || !MoveAside() || !MakePrivate() || !Connect()) return false;
        if (!Check(damaged)) {
            Disconnect();
            return false;
        }
    }
    if (schema_version_ > kHistorySchemaVersion) {
        Disconnect();
        return Fail(HistoryFault::NewerSchema, NewerSchemaText(path_, schema_version_));
    }
    QSqlQuery wal(db_);
    // Switching a new file to WAL takes its exclusive lock without SQLite's busy handler, so a
    // second process opening the same new file at that moment is told "locked" at once: it
    // waits here as long as a write would.
    QDeadlineTimer deadline(busy_timeout_ms_);
    bool switched = wal.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    while (!switched && PrimaryCode(wal.lastError()) == kSqliteBusy && !deadline.hasExpired()) {
        QThread::msleep(10);
        switched = wal.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    }
    if (!switched) {
        const QSqlError why = wal.lastError();
        wal = QSqlQuery();
        Disconnect();
        return FailOpen(why, HistoryFault::Failed);
    }
    wal = QSqlQuery();
    return CheckVersionAndMigrate();
}

bool HistoryStore::CheckVersionAndMigrate() {
    if (schema_version_ > kHistorySchemaVersion) {
        Disconnect();
        return Fail(HistoryFault::NewerSchema, NewerSchemaText(path_, schema_version_));
    }
    QSqlError error;
    if (!MigrateHistory(db_, error)) {
        Disconnect();
        return FailOpen(
            error, HistoryFault::Failed,
            QStringLiteral("%1 cannot be brought up to date: %2").arg(path_, error.text()));
    }
    schema_version_ = HistorySchemaVersion(db_);
    fault_ = HistoryFault::None;
    reason_.clear();
    return true;
}

// The password is left to the client library (PGPASSWORD, ~/.pgpass): the tool never holds it.
bool HistoryStore::OpenServer(const HistoryServer& server, int connect_timeout_s) {
    path_ = server.Display();
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection_);
    if (!db_.isValid()) {
        Disconnect();
        return Fail(
            HistoryFault::Failed,
            QStringLiteral("The PostgreSQL driver of Qt SQL is missing (libqt6sql6-psql)."));
    }
    if (!server.host.isEmpty()) db_.setHostName(server.host);
    db_.setPort(server.port);
    if (!server.user.isEmpty()) db_.setUserName(server.user);
    db_.setDatabaseName(server.database);
    // A silent network is noticed by TCP keepalives rather than waited on for hours; the server's
    // administrator sees the tool by name.
    db_.setConnectOptions(QStringLiteral("connect_timeout=%1;keepalives_idle=10;"
                                         "keepalives_interval=5;keepalives_count=3;"
                                         "application_name=fenrola04")
                              .arg(connect_timeout_s));
    if (!db_.open()) {
        const QString why = QStringLiteral("The history server %1 cannot be used: %2")
                                .arg(path_, db_.lastError().text().trimmed());
        Disconnect();
        return Fail(HistoryFault::Unreachable, why);
    }
    // A lock held elsewhere fails a statement after this long instead of holding the caller.
    QSqlQuery timeout(db_);
    if (!timeout.exec(QStringLiteral("SET lock_timeout = %1").arg(busy_timeout_ms_))) {
        const QString why = QStringLiteral("%1: %2").arg(path_, timeout.lastError().text());
        timeout = QSqlQuery();
        Disconnect();
        return Fail(HistoryFault::Failed, why);
    }
    timeout = QSqlQuery();
    QSqlError unread;
    schema_version_ = HistorySchemaVersion(db_, &unread);
    if (schema_version_ < 0) {
        Disconnect();
        return FailOpen(unread, HistoryFault::Failed,
                        QStringLiteral("The schema version of %1 cannot be read: %2")
                            .arg(path_, unread.text()));
    }
    if (mode_ == Mode::Reader) {
        if (schema_version_ == kHistorySchemaVersion) return true;
        Disconnect();
        if (schema_version_ > kHistorySchemaVersion)
            return Fail(HistoryFault::NewerSchema, NewerSchemaText(path_, schema_version_));
        return Fail(HistoryFault::Failed,
                    QStringLiteral("%1 is not brought up to date yet (schema version %2).")
                        .arg(path_, QString::number(schema_version_)));
    }
    return CheckVersionAndMigrate();
}

// Nothing is made, checked or migrated: that is the writer's.
bool HistoryStore::OpenToRead() {
    if (!QFileInfo::exists(path_))
        return Fail(HistoryFault::NotYetMade, QStringLiteral("%1 is not there yet.").arg(path_));
    if (!Connect()) return false;
    schema_version_ = HistorySchemaVersion(db_);
    if (schema_version_ == kHistorySchemaVersion) {
        fault_ = HistoryFault::None;
        reason_.clear();
        return true;
    }
    // A database without any table yet is a file the writer has only begun: SQLite makes it
    // before the tables go in. A file that is no database fails this read and stays a fault.
    bool begun = false;
    QSqlError unread;
    if (schema_version_ == 0) {
        QSqlQuery tables(db_);
        begun = tables.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")) &&
                tables.next() && tables.value(0).toInt() == 0;
        unread = tables.lastError();
    }
    Disconnect();
    // A file that cannot be read for a full disk or another's lock is no file half made.
    if (unread.type() != QSqlError::NoError &&
        CauseOf(unread, dialect_, QFileInfo(path_).absolutePath()) != HistoryCause::Other)
        return FailOpen(unread, HistoryFault::Failed);
    if (begun)
        return Fail(HistoryFault::NotYetMade, QStringLiteral("%1 is not made yet.").arg(path_));
    if (schema_version_ > kHistorySchemaVersion)
        return Fail(HistoryFault::NewerSchema, NewerSchemaText(path_, schema_version_));
    return Fail(HistoryFault::Failed,
                QStringLiteral("%1 is not brought up to date yet (schema version %2).")
                    .arg(path_, QString::number(schema_version_)));
}

bool HistoryStore::Connect() {
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
    if (!db_.isValid())
        return Fail(HistoryFault::Failed,
                    QStringLiteral("The SQLite driver of Qt SQL is missing (libqt6sql6-sqlite)."));
    db_.setDatabaseName(path_);
    db_.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busy_timeout_ms_));
    if (db_.open()) return true;
    const QSqlError why = db_.lastError();
    Disconnect();
    return FailOpen(why, HistoryFault::Unreadable);
}

void HistoryStore::Disconnect() {
    if (db_.isValid()) db_.close();
    db_ = QSqlDatabase();
    if (QSqlDatabase::contains(connection_)) QSqlDatabase::removeDatabase(connection_);
}

// Reads only: the file's integrity when its check is due, then its schema version. `damaged` says
// a failure means the file is not a sound database. The quick check (pages, b-trees, records)
// reads the whole file (0.6 s at a million events), so it runs after an unclean end and once a
// day; otherwise a file damaged where opening reads it (its first page, the migrations' table) is
// checked as well. The full check also matches every index to its table and takes seven times as
// long.
bool HistoryStore::Check(bool& damaged) {
    damaged = false;
    if (!marks_) marks_ = std::make_unique<HistoryCheckMarks>(path_);
    const qint64 now_ms = QDateTime::currentMSecsSinceEpoch();
    if (!marks_->CheckDue(now_ms)) {
        QSqlQuery first(db_);
        const bool read =
            first.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")) && first.next();
        first = QSqlQuery();
        if (read && (schema_version_ = HistorySchemaVersion(db_)) >= 0) return true;
    }
    QSqlQuery query(db_);
    if (!query.exec(QStringLiteral("PRAGMA quick_check"))) {
        const int code = PrimaryCode(query.lastError());
        const QString why = QStringLiteral("%1: %2").arg(path_, query.lastError().text());
        if (code == kSqliteCorrupt || code == kSqliteNotADatabase) {
            damaged = true;
            return Fail(HistoryFault::Failed, why);
        }
        if (code == kSqliteCantOpen || code == kSqlitePermission || code == kSqliteReadOnly)
            return Fail(HistoryFault::Unreadable, why);
        return FailOpen(query.lastError(), HistoryFault::Failed);
    }
    if (!query.next() || query.value(0).toString() != QStringLiteral("ok")) {
        damaged = true;
        return Fail(HistoryFault::Failed,
                    QStringLiteral("%1 fails its integrity check.").arg(path_));
    }
    query = QSqlQuery();
    schema_version_ = HistorySchemaVersion(db_);
    if (schema_version_ < 0)
        return Fail(HistoryFault::Failed,
                    QStringLiteral("The schema version of %1 cannot be read.").arg(path_));
    marks_->Checked(now_ms);
    return true;
}

// Renames the damaged file (and its journal files) with the time, never over another file.
bool HistoryStore::MoveAside() {
    const QString stamp =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    QString target = QStringLiteral("%1.damaged-%2").arg(path_, stamp);
    for (int n = 2; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++n)
        target = QStringLiteral("%1.damaged-%2-%3").arg(path_, stamp).arg(n);
    if (!QFile::rename(path_, target))
        return Fail(HistoryFault::Unreadable,
                    QStringLiteral("%1 is damaged and cannot be moved aside.").arg(path_));
    for (const QString& suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")})
        if (QFileInfo::exists(path_ + suffix)) QFile::rename(path_ + suffix, target + suffix);
    moved_aside_ = target;
    return true;
}

bool HistoryStore::Record(const HistoryEvent& event) {
    if (!available_) return false;
    QSqlQuery query(db_);
    const HistoryDialectSql& sql = SqlOf(dialect_);
    if (!query.exec(QString::fromLatin1(sql.begin_write))) return FailWrite(query.lastError());
    const auto rollback = [&](const QSqlQuery& failed) {
        const QSqlError why = failed.lastError();
        QSqlQuery(db_).exec(QStringLiteral("ROLLBACK"));
        return FailWrite(why);
    };
    // Stores content once per hash in `table` and gives its row's id.
    const auto content_id = [&](const QString& table, const QByteArray& bytes, QVariant& id) {
        const QString hash = HashOf(bytes);
        // A statement the server could not prepare (a lock it waited for too long) fails here
        // with the cause; executed anyway, the driver would report only a syntax error.
        if (!query.prepare(QString::fromLatin1(sql.insert_ignore) + table +
                           QStringLiteral(" (hash, bytes) VALUES (?, ?)") +
                           QString::fromLatin1(sql.ignore_tail)))
            return false;
        query.addBindValue(hash);
        query.addBindValue(bytes);
        if (!query.exec()) return false;
        if (!query.prepare(QStringLiteral("SELECT id FROM %1 WHERE hash = ?").arg(table)))
            return false;
        query.addBindValue(hash);
        if (!query.exec() || !query.next()) return false;
        id = query.value(0);
        return true;
    };
    QVariant set_id(QMetaType::fromType<qint64>());
    if (event.set) {
        const QByteArray bytes(reinterpret_cast<const char*>(event.set->bytes.data()) + kSetOffset,
                               kSetLength);
        if (!content_id(QStringLiteral("sets"), bytes, set_id)) return rollback(query);
    }
    QVariant targets_id(QMetaType::fromType<qint64>());
    if (event.targets &&
        !content_id(QStringLiteral("target_sets"), BytesOfTargets(*event.targets), targets_id))
        return rollback(query);
    if (!query.prepare(
            QString::fromLatin1(sql.insert_ignore) +
            QStringLiteral(
                "events (id, time_ms, action, result_code, result, port, device, "
                "unit_label, unit_name, unit_version, unit_date, unit_time, unit_text, bike_type, "
                "set_id, "
                "file, span_start_ms, span_length_ms, note, unit_label_folded, unit_name_folded, "
                "unit_text_folded, file_folded, note_folded, targets_id) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                "?)") +
            QString::fromLatin1(sql.ignore_tail)))
        return rollback(query);
    query.addBindValue(event.id);
    query.addBindValue(event.time_ms);
    query.addBindValue(QString::fromLatin1(HistoryActionName(event.action)));
    query.addBindValue(event.result_code);
    query.addBindValue(Text(event.result));
    query.addBindValue(Text(event.port));
    query.addBindValue(Text(event.device));
    const QVariant null_text(QMetaType::fromType<QString>());
    const QVariant null_int(QMetaType::fromType<int>());
    if (event.unit) {
        query.addBindValue(UnitLabel(*event.unit));
        query.addBindValue(Text(event.unit->name));
        query.addBindValue(event.unit->version);
        query.addBindValue(Text(event.unit->date));
        query.addBindValue(Text(event.unit->time));
        query.addBindValue(Text(event.unit->text));
    } else {
        for (int i = 0; i < 6; ++i) query.addBindValue(i == 2 ? null_int : null_text);
    }
    query.addBindValue(event.bike_type ? QVariant(*event.bike_type) : null_int);
    query.addBindValue(set_id);
    query.addBindValue(Text(event.file));
    query.addBindValue(Nullable(event.span_start_ms));
    query.addBindValue(Nullable(event.span_length_ms));
    query.addBindValue(Text(event.note));
    if (event.unit) {
        query.addBindValue(FoldedForSearch(UnitLabel(*event.unit)));
        query.addBindValue(FoldedForSearch(event.unit->name));
        query.addBindValue(FoldedForSearch(event.unit->text));
    } else {
        for (int i = 0; i < 3; ++i) query.addBindValue(null_text);
    }
    query.addBindValue(FoldedForSearch(event.file));
    query.addBindValue(FoldedForSearch(event.note));
    query.addBindValue(targets_id);
    if (!query.exec()) return rollback(query);
    if (!query.exec(QStringLiteral("COMMIT"))) return rollback(query);
    if (fault_ == HistoryFault::Full || fault_ == HistoryFault::Locked) fault_ = HistoryFault::None;
    return true;
}

std::vector<HistoryEvent> HistoryStore::Query(const HistoryFilter& filter) {
    std::vector<HistoryEvent> events;
    if (!available_) return events;
    if (!search_index_) search_index_ = HistoryHasSearchIndex(db_);
    const auto select = [&](const HistoryFilter& asked, HistorySearchPlan plan) {
        const HistorySearchStatement statement = SearchStatement(asked, dialect_, plan);
        QSqlQuery query(db_);
        query.setForwardOnly(true);
        // Unprepared (a server lock waited for too long), the statement would fail again when
        // executed, said as a mere syntax error.
        if (!query.prepare(QString::fromLatin1(kEventFields) + statement.text))
            return FailRead(query.lastError());
        for (const QVariant& value : statement.values) query.addBindValue(value);
        if (!query.exec()) return FailRead(query.lastError());
        while (query.next()) events.push_back(EventOfRow(query));
        return true;
    };
    if (!*search_index_ || !SearchIndexServes(filter) || filter.limit <= 0) {
        select(filter, HistorySearchPlan::Scan);
        return events;
    }
    // A text in many events fills the list from the newest, which the scan in time order reads
    // first and stops; the index finds a rarer one, which the scan would look for in every event.
    QSqlQuery newest(db_);
    if (!newest.prepare(
            QStringLiteral("SELECT time_ms FROM events ORDER BY time_ms DESC LIMIT 1 OFFSET ?"))) {
        FailRead(newest.lastError());
        return events;
    }
    newest.addBindValue(kNewestEvents - 1);
    if (!newest.exec()) {
        FailRead(newest.lastError());
        return events;
    }
    if (newest.next()) {
        HistoryFilter among_newest = filter;
        among_newest.since_ms = std::max(newest.value(0).toLongLong(),
                                         filter.since_ms.value_or(newest.value(0).toLongLong()));
        newest = QSqlQuery();
        if (!select(among_newest, HistorySearchPlan::Scan) ||
            events.size() >= static_cast<size_t>(filter.limit))
            return events;
        events.clear();
    }
    select(filter, HistorySearchPlan::Index);
    return events;
}

std::vector<HistoryEvent> HistoryStore::InStoredOrder(int limit) {
    std::vector<HistoryEvent> events;
    if (!available_) return events;
    QSqlQuery query(db_);
    query.setForwardOnly(true);
    if (!query.prepare(EventColumns() +
                       QStringLiteral("ORDER BY e.%1 LIMIT ?")
                           .arg(QString::fromLatin1(SqlOf(dialect_).insert_order)))) {
        FailRead(query.lastError());
        return events;
    }
    query.addBindValue(limit);
    if (!query.exec()) {
        FailRead(query.lastError());
        return events;
    }
    while (query.next()) events.push_back(EventOfRow(query));
    return events;
}

std::optional<QByteArray> HistoryStore::BytesOfEvent(const QString& sql, const QString& event_id) {
    if (!available_) return std::nullopt;
    QSqlQuery query(db_);
    if (!query.prepare(sql)) {
        FailRead(query.lastError());
        return std::nullopt;
    }
    query.addBindValue(event_id);
    if (!query.exec()) {
        FailRead(query.lastError());
        return std::nullopt;
    }
    if (!query.next()) return std::nullopt;
    return query.value(0).toByteArray();
}

std::optional<ParameterImage> HistoryStore::SetOf(const QString& event_id) {
    const std::optional<QByteArray> bytes = BytesOfEvent(
        QStringLiteral(
            "SELECT s.bytes FROM events e JOIN sets s ON s.id = e.set_id WHERE e.id = ?"),
        event_id);
    if (!bytes) return std::nullopt;
    return ImageOfSet(*bytes);
}

std::optional<TargetSet> HistoryStore::TargetsOf(const QString& event_id) {
    const std::optional<QByteArray> bytes =
        BytesOfEvent(QStringLiteral("SELECT t.bytes FROM events e JOIN target_sets t ON t.id = "
                                    "e.targets_id WHERE e.id = ?"),
                     event_id);
    if (!bytes) return std::nullopt;
    return TargetsOfBytes(*bytes);
}

bool HistoryStore::SetNote(const QString& event_id, const QString& note) {
    if (!available_) return false;
    QSqlQuery query(db_);
    if (!query.prepare(QStringLiteral("UPDATE events SET note = ?, note_folded = ? WHERE id = ?")))
        return FailWrite(query.lastError());
    query.addBindValue(Text(note));
    query.addBindValue(FoldedForSearch(note));
    query.addBindValue(event_id);
    if (!query.exec()) return FailWrite(query.lastError());
    if (query.numRowsAffected() != 1)
        return FailCall(QStringLiteral("There is no event %1.").arg(event_id));
    return true;
}

bool HistoryStore::Remove(const QString& event_id) {
    if (!available_) return false;
    QSqlQuery query(db_);
    if (!query.prepare(QStringLiteral("DELETE FROM events WHERE id = ?")))
        return FailWrite(query.lastError());
    query.addBindValue(event_id);
    if (!query.exec()) return FailWrite(query.lastError());
    return true;
}

bool HistoryStore::Remove(const std::vector<QString>& event_ids) {
    if (!available_) return false;
    QSqlQuery query(db_);
    if (!query.exec(QString::fromLatin1(SqlOf(dialect_).begin_write)))
        return FailWrite(query.lastError());
    if (!query.prepare(QStringLiteral("DELETE FROM events WHERE id = ?"))) {
        const QSqlError why = query.lastError();
        QSqlQuery(db_).exec(QStringLiteral("ROLLBACK"));
        return FailWrite(why);
    }
    for (const QString& id : event_ids) {
        query.bindValue(0, id);
        if (!query.exec()) {
            const QSqlError why = query.lastError();
            QSqlQuery(db_).exec(QStringLiteral("ROLLBACK"));
            return FailWrite(why);
        }
    }
    if (!query.exec(QStringLiteral("COMMIT"))) {
        const QSqlError why = query.lastError();
        QSqlQuery(db_).exec(QStringLiteral("ROLLBACK"));
        return FailWrite(why);
    }
    return true;
}

std::optional<HistoryEvent> HistoryStore::LastForUnit(const UnitIdentity& unit) {
    if (!available_) return std::nullopt;
    QSqlQuery query(db_);
    const bool prepared = query.prepare(
        EventColumns() +
        QStringLiteral("WHERE e.unit_name = ? AND e.unit_version = ? AND e.unit_date = ? AND "
                       "e.unit_time = ? AND e.unit_text = ? AND e.set_id IS NOT NULL AND "
                       "e.result_code = 0 AND e.action IN ('read', 'verify', 'program', "
                       "'restore_point', 'tuning') "
                       "ORDER BY e.time_ms DESC, e.%1 DESC LIMIT 1")
            .arg(QString::fromLatin1(SqlOf(dialect_).insert_order)));
    if (!prepared) {
        FailRead(query.lastError());
        return std::nullopt;
    }
    query.addBindValue(Text(unit.name));
    query.addBindValue(unit.version);
    query.addBindValue(Text(unit.date));
    query.addBindValue(Text(unit.time));
    query.addBindValue(Text(unit.text));
    if (!query.exec()) {
        FailRead(query.lastError());
        return std::nullopt;
    }
    if (!query.next()) return std::nullopt;
    HistoryEvent event = EventOfRow(query);
    query = QSqlQuery();
    event.set = SetOf(event.id);
    event.targets = TargetsOf(event.id);
    return event;
}

int HistoryStore::CountRows(const QString& table) {
    if (!available_) return -1;
    static const QStringList kTables{QStringLiteral("sets"), QStringLiteral("target_sets"),
                                     QStringLiteral("events"), QStringLiteral("schema_migrations")};
    if (!kTables.contains(table)) return -1;
    QSqlQuery query(db_);
    if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM ") + table) || !query.next()) return -1;
    return query.value(0).toInt();
}

}  // namespace fenrola
