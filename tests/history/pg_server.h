#pragma once
// A real PostgreSQL server for the tests of the shared history, started by the test process
// itself on first use and stopped (with its folder removed) when the process's tests end, also
// when some failed. It lives in a temporary folder under /tmp, listens only on a Unix socket in
// that folder (and on 127.0.0.1 when asked) and runs as the calling user, or as nobody under root
// (PostgreSQL refuses root). The tool's user logs in with a password that the client library
// reads from a password file (PGPASSFILE), as it would from ~/.pgpass.
//
// A test process that was killed leaves its server running and its folder behind: the folder
// names its owner (pid and start time), and the next start stops and removes those whose owner
// is gone. Folders without an owner are left alone: being made, or not made by this code.

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include "history/history_server.h"

namespace fenrola::test {

class PgServer {
  public:
    static constexpr const char* kUser = "fenrola";
    static constexpr const char* kPassword = "bench-secret-7";
    static constexpr const char* kMissing =
        "PostgreSQL 15 is not installed (scripts/deps.sh installs it)";

    // The server of this process, started on first use. Null when it cannot be: `missing` says
    // the package is not there (the caller skips), otherwise `why` says what failed.
    static PgServer* Get(bool& missing, QString& why);
    // Stops the server and removes its folder; for programs without the test environment that
    // does so at the end (benchmarks, child processes).
    static void Finish();
    // The file in a server's folder that names the test process owning it.
    static constexpr const char* kOwnerFile = "owner";

    // A new empty database owned by the tool's user, and the address of it.
    HistoryServer NewDatabase();
    // A login role without rights of its own (a second bench's), its password in the password
    // file as the tool's user's is.
    bool AddRole(const QString& name);
    // The address of a database as another user, or of one that is not there.
    HistoryServer Address(const QString& database, const QString& user = kUser) const;
    // The same over TCP on 127.0.0.1; only once ListenOnTcp() has run.
    HistoryServer TcpAddress(const QString& database) const;
    // A connection of the tool's user to a database, for looking behind the store's back.
    QSqlDatabase Connect(const QString& connection, const QString& database) const;
    // Ends the connections to `database` other than the administrator's, as an administrator's
    // pg_terminate_backend does; with `waiting` only those waiting for a lock. How many were
    // ended, or -1 when the statement failed.
    int Terminate(const QString& database, bool waiting = false);
    // How many connections to `database` wait for a lock; -1 when that cannot be read.
    int WaitingForLock(const QString& database);
    // Restarts the server listening on 127.0.0.1 too, on a free port, and with `durable` writing
    // to disk as a production server does (the tests' server leaves out fsync for speed).
    bool Restart(bool tcp, bool durable);
    int Port() const { return port_; }

    bool Stop();
    bool Start();
    const QString& Folder() const { return folder_; }
    const QString& LastError() const { return error_; }

  private:
    PgServer() = default;
    bool Setup(bool& missing);
    bool Run(const QString& program, const QStringList& arguments);
    bool Admin(const QString& statement);
    // The first value the statement gives; invalid when it failed.
    QVariant AdminValue(const QString& statement);
    void Shutdown();
    friend class PgServerEnvironment;

    QString bin_;
    QString folder_;
    QString data_;
    bool as_nobody_ = false;
    bool running_ = false;
    int port_ = 5432;  // of the socket file too (.s.PGSQL.PORT)
    bool tcp_ = false;
    bool durable_ = false;
    int databases_ = 0;
    QString error_;
};

// A server that takes connections and never answers, as a host gone from the network may
// leave the client waiting: a listening socket on 127.0.0.1 that nobody accepts on.
class SilentServer {
  public:
    SilentServer();
    ~SilentServer();
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    bool Ok() const { return ok_; }
    // Its address, as the tool's user, database "history".
    const HistoryServer& Address() const { return address_; }
    // How many connections clients made since the last call.
    int Attempts();

  private:
    int listener_ = -1;
    bool ok_ = false;
    HistoryServer address_;
};

}  // namespace fenrola::test

// Skips the test with one line where PostgreSQL is not installed; fails it where it is but the
// server does not start.
#define FENROLA_PG_SERVER_OR_SKIP(server)                                                     \
    bool pg_missing_ = false;                                                                 \
    QString pg_why_;                                                                          \
    ::fenrola::test::PgServer* server = ::fenrola::test::PgServer::Get(pg_missing_, pg_why_); \
    if (pg_missing_) GTEST_SKIP() << ::fenrola::test::PgServer::kMissing;                     \
    ASSERT_NE(server, nullptr) << pg_why_.toStdString()
