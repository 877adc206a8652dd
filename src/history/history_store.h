#pragma once
// The history on disk: `history.sqlite` in the data folder, opened on Qt SQL. A database that is
// not one, or fails its integrity check, is moved aside (never deleted) and a new one begun; one of
// a newer schema is refused and left as it is. A store that could not open is unavailable: every
// call then fails softly, and Fault() and Reason() say why. Nothing throws across this API.
//
// A writer checks the file's integrity only when HistoryCheckMarks says it is due: after an unclean
// end, or once a day.
//
// A store is used on the thread that made it; each has a connection of its own, so that stores on
// other threads or in other processes write the same file at once (WAL, with a busy timeout).
//
// The same history can live on a PostgreSQL server (Qt's QPSQL driver), shared by several benches:
// the same schema and migrations, made on first use. A server that cannot be reached, a refused
// login or a missing database make the store unavailable with the server's address and the
// driver's words; the connection is given up after kConnectTimeoutS.

#include <QSqlDatabase>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "history/history_event.h"
#include "history/history_schema.h"
#include "history/history_server.h"
#include "model/parameter_image.h"

class QSqlError;

namespace fenrola {

class HistoryCheckMarks;

enum class HistoryFault {
    None,
    FolderUnavailable,  // the folder cannot be made
    NotAFile,           // the path is a folder, link, FIFO or device
    NotOurs,            // another user's file or folder, or where one may swap it: untouched
    Unreadable,         // the file cannot be read or written
    // Another process holds it beyond the busy timeout; also after a write that failed so while
    // the store stays open (the next write tries again).
    Locked,
    NewerSchema,  // written by a newer version of the tool: left untouched
    Failed,       // the driver or a statement failed
    // The disk is full or the file not allowed to grow. At opening the store is unavailable;
    // after a write that event is not kept, everything kept before is, the store stays open and
    // the next write tries again.
    Full,
    // The server cannot be reached, or refused the login or the database.
    Unreachable,
    // A reader found nothing kept yet: no file, or one its writer has only begun to make.
    NotYetMade,
};

class HistoryStore {
  public:
    static constexpr const char* kFileName = "history.sqlite";
    // How long a write waits for another writer before it fails as locked.
    static constexpr int kBusyTimeoutMs = 10000;

    // A writer makes, checks and migrates the file when it opens it. A reader takes it as the
    // writer left it: the integrity check of a large history takes longer than a window may wait
    // to open, so a reader refuses a file that is not there yet or not of this schema instead.
    enum class Mode { Writer, Reader };

    // How long opening a server's history waits for the server to answer.
    static constexpr int kConnectTimeoutS = 5;

    // Opens (and, where needed, makes or migrates) the history in `folder`.
    explicit HistoryStore(const QString& folder, int busy_timeout_ms = kBusyTimeoutMs,
                          Mode mode = Mode::Writer);
    // Opens (and, where needed, makes or migrates) the history on a PostgreSQL server; on the
    // server a statement waits at most `busy_timeout_ms` for a lock.
    explicit HistoryStore(const HistoryServer& server, int busy_timeout_ms = kBusyTimeoutMs,
                          Mode mode = Mode::Writer, int connect_timeout_s = kConnectTimeoutS);
    ~HistoryStore();
    HistoryStore(const HistoryStore&) = delete;
    HistoryStore& operator=(const HistoryStore&) = delete;

    bool Available() const { return available_; }
    HistoryFault Fault() const { return fault_; }
    // Why the store is unavailable, or why the last call failed; with the driver's words.
    const QString& Reason() const { return reason_; }
    // Where a damaged file was moved when this store opened; empty when none was.
    const QString& MovedAside() const { return moved_aside_; }
    // The file, or the server's address (without a password).
    const QString& Path() const { return path_; }
    int SchemaVersion() const { return schema_version_; }
    // Calls that failed since the store opened: a read that failed tells itself from one that
    // found nothing by this count going up.
    int FailedCalls() const { return failed_calls_; }

    // Stores the event and its set (once per distinct set) in one transaction; an id stored
    // before is left as it was and counts as done.
    bool Record(const HistoryEvent& event);
    // Newest first.
    std::vector<HistoryEvent> Query(const HistoryFilter& filter);
    // The first `limit` events in the order they were stored (SQLite's rowid, the server's seq),
    // whatever their times say: the local queue is sent so.
    std::vector<HistoryEvent> InStoredOrder(int limit);
    // The set of an event, pages 1 to 5 (page 0 zeros); none for an event without one.
    std::optional<ParameterImage> SetOf(const QString& event_id);
    // The target lambdas kept with an event; none for an event kept without (or before they were
    // kept: schema version 4).
    std::optional<TargetSet> TargetsOf(const QString& event_id);
    bool SetNote(const QString& event_id, const QString& note);
    // Removes an event (its set stays, as other events may share it); an id not there is done.
    bool Remove(const QString& event_id);
    // Removes these events in one transaction: all or, on failure, none.
    bool Remove(const std::vector<QString>& event_ids);
    // The newest event of the unit that carries the set the unit itself held: a read, verify,
    // program or restore point that ended well, or a tuning run (which writes to the unit); with
    // the set. A ride log keeps the editor's set, a failed program none that is sure.
    std::optional<HistoryEvent> LastForUnit(const UnitIdentity& unit);
    // Rows of a table ("sets", "target_sets", "events"); -1 when unavailable.
    int CountRows(const QString& table);
    // Copies what the write-ahead log holds into the file itself, without waiting for anyone, so
    // that a plain copy of the file holds every event; true when all of it was copied. Nothing to
    // do on a server.
    bool Checkpoint();
    // A consistent copy of the whole history in `file`, which must not exist or be empty; on a
    // server false (pg_dump makes its copies).
    bool CopyTo(const QString& file);

  private:
    bool Open(const QString& folder);
    bool Trusted(const QString& folder);
    bool MakePrivate();
    bool OpenServer(const HistoryServer& server, int connect_timeout_s);
    bool CheckVersionAndMigrate();
    bool OpenToRead();
    bool Connect();
    void Disconnect();
    bool Check(bool& damaged);
    bool MoveAside();
    bool Migrate();
    bool Fail(HistoryFault fault, const QString& why);
    bool FailCall(const QString& why);
    bool FailWrite(const QSqlError& error);
    bool FailRead(const QSqlError& error);
    // The one value the query over one event's id selects; none when not found or failed.
    std::optional<QByteArray> BytesOfEvent(const QString& sql, const QString& event_id);
    bool FailOpen(const QSqlError& error, HistoryFault otherwise, const QString& text = {});

    QString connection_;
    HistoryDialect dialect_ = HistoryDialect::Sqlite;
    int busy_timeout_ms_;
    Mode mode_;
    QString path_;
    QSqlDatabase db_;
    bool available_ = false;
    HistoryFault fault_ = HistoryFault::None;
    QString reason_;
    QString moved_aside_;
    int schema_version_ = 0;
    int failed_calls_ = 0;
    // Whether the search index is there; looked at by the first Query.
    std::optional<bool> search_index_;
    // A writer's mark on the file, which says when to check it.
    std::unique_ptr<HistoryCheckMarks> marks_;
};

}  // namespace fenrola
