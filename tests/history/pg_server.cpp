/*
 * Gives the history tests one throwaway PostgreSQL server per test process and stops it after the
 * last test. Get builds it at most once. Setup finds the server programs and Qt's QPSQL driver,
 * clears the folders of dead test processes, and makes a /tmp folder marked with this process's
 * pid and start time. It then runs initdb, starts the server on a Unix socket inside that folder,
 * writes a pgpass file and creates the test role. Admin and AdminValue share one named admin
 * connection, which Stop drops before the server goes down. SilentServer is a loopback listener
 * that never answers and counts the connection attempts made to it.
 */
#include "pg_server.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <memory>

namespace fenrola::test {

namespace {

// Each external command gets two minutes; one still running then counts as failed.
constexpr int kCommandMs = 120000;
constexpr const char* kAdmin = "postgres";
constexpr const char* kAdminPassword = "admin-secret-3";
// Qt connection name shared by Admin and AdminValue; Stop removes it so it does not outlive the
// server.
constexpr const char* kAdminConnection = "pg_server_admin";

// The newest installed server's programs; PostgreSQL 15 is what Debian 12 gives.
QString FindBinaries() {
    QDir root(QStringLiteral("/usr/lib/postgresql"));
    QStringList versions = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Numeric order, not string order: "16" comes before "9", where a string comparison would put
    // "9" first.
    std::sort(versions.begin(), versions.end(),
              [](const QString& a, const QString& b) { return a.toInt() > b.toInt(); });
    for (const QString& version : versions) {
        const QString bin = root.filePath(version + QStringLiteral("/bin"));
        // A version folder counts only if it holds both initdb and pg_ctl; otherwise the next
        // older one is tried.
        if (QFile::exists(bin + QStringLiteral("/initdb")) &&
            QFile::exists(bin + QStringLiteral("/pg_ctl")))
            return bin;
    }
    // Empty when no version qualifies, which Setup treats as missing.
    return {};
}

bool WriteOwnFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    // Permissions are narrowed to the owner before any bytes go in; true only when every byte was
    // written.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return file.write(bytes) == bytes.size();
}

// Hands a path to the user nobody, who runs the server when the tests run as root; false if that
// user is unknown or chown fails.
bool GiveToNobody(const QString& path) {
    const passwd* nobody = ::getpwnam("nobody");
    return nobody != nullptr &&
           ::chown(QFile::encodeName(path).constData(), nobody->pw_uid, nobody->pw_gid) == 0;
}

// Holds the one server: set by Get on success, cleared by Finish.
PgServer*& Instance() {
    static PgServer* server = nullptr;
    return server;
}

// A process's start time in clock ticks since boot (field 22 of /proc/PID/stat), so that a pid
// used again by another process is not taken for the owner; -1 when there is no such process or
// it is a zombie (a parent that never reaps it must not keep its folder alive).
qint64 ProcessStart(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return -1;
    const QByteArray text = stat.readAll();
    // The name in parentheses may hold spaces: the fields are counted after its end.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    // Skipping ") " makes fields[0] the state, which is field 3, so field 22 is index 19.
    if (fields.size() < 20 || fields[0] == "Z" || fields[0] == "X") return -1;
    return fields[19].toLongLong();
}

// Whether the process that wrote an owner file runs: the same pid with the same start time, or
// where the start time could not be read then, any process of that pid.
bool OwnerRuns(qint64 pid, qint64 start) {
    if (start >= 0) return ProcessStart(pid) == start;
    // Signal 0 only probes the pid; EPERM means the process exists but belongs to another user.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// A TCP port on 127.0.0.1 nothing listens on at the moment.
int FreeTcpPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Returns 0 when no socket can be had; Restart reports 0 as no free port.
    if (fd < 0) return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    // Binding to port 0 lets the kernel choose the port, which getsockname then reads back.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

// Runs a program as the user `uid`: directly when that is us, through runuser under root; false
// when neither can be.
bool RunAs(uid_t uid, const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (uid == ::geteuid()) {
        process.start(program, arguments);
    } else {
        const passwd* user = ::getpwuid(uid);
        // Switching user through runuser needs root.
        if (::geteuid() != 0 || user == nullptr) return false;
        process.start(QStringLiteral("runuser"),
                      QStringList{QStringLiteral("-u"), QString::fromLocal8Bit(user->pw_name),
                                  QStringLiteral("--"), program} +
                          arguments);
    }
    // Success needs a normal exit with code 0 within kCommandMs.
    return process.waitForFinished(kCommandMs) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// The postmaster named in a data folder, while it runs; 0 when none does.
qint64 RunningPostmaster(const QString& data) {
    QFile file(data + QStringLiteral("/postmaster.pid"));
    if (!file.open(QIODevice::ReadOnly)) return 0;
    // The first line of postmaster.pid is the pid; it counts only while that process lives and is
    // not a zombie.
    const qint64 pid = file.readLine().trimmed().toLongLong();
    return pid > 0 && ProcessStart(pid) >= 0 ? pid : 0;
}

// The servers and folders of test processes that are gone: each server stopped at once (its
// data is thrown away anyway), as the user it runs as, then its folder removed. A folder whose
// server cannot be stopped stays.
void RemoveLeftovers(const QString& bin) {
    // Matches the folder pattern Setup passes to mkdtemp.
    QDirIterator it(QStringLiteral("/tmp"), QStringList{QStringLiteral("fenrola-pg-*")},
                    QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    while (it.hasNext()) {
        const QString folder = it.next();
        QFile owner(folder + QLatin1Char('/') + QLatin1String(PgServer::kOwnerFile));
        if (!owner.open(QIODevice::ReadOnly)) continue;
        const QList<QByteArray> words = owner.readAll().simplified().split(' ');
        // An owner file that is not exactly "pid start" is skipped, and its folder stays.
        if (words.size() != 2) continue;
        const qint64 pid = words[0].toLongLong();
        if (pid <= 0 || OwnerRuns(pid, words[1].toLongLong())) continue;
        const QString data = folder + QStringLiteral("/data");
        if (RunningPostmaster(data) != 0) {
            struct stat info {};
            if (::stat(QFile::encodeName(data).constData(), &info) != 0) continue;
            // The server runs as the owner of its data folder, so it is stopped as that user;
            // immediate mode, since the data is discarded.
            RunAs(info.st_uid, bin + QStringLiteral("/pg_ctl"),
                  {QStringLiteral("-D"), data, QStringLiteral("-m"), QStringLiteral("immediate"),
                   QStringLiteral("-w"), QStringLiteral("stop")});
            // If the server still runs, its folder is kept rather than removed from under it.
            if (RunningPostmaster(data) != 0) continue;
        }
        QDir(folder).removeRecursively();
    }
}

}  // namespace

// Stops the server after the last test of the process, whatever their results.
class PgServerEnvironment : public ::testing::Environment {
  public:
    // Runs after all tests, so the server lives across every test of the process.
    void TearDown() override { PgServer::Finish(); }
};

namespace {
// Registered during static initialisation, so it exists before the tests start; googletest takes
// ownership of the environment.
[[maybe_unused]] const ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new PgServerEnvironment);
}  // namespace

void PgServer::Finish() {
    // Nothing to do when Get never ran or setup failed.
    if (Instance() == nullptr) return;
    Instance()->Shutdown();
    delete Instance();
    Instance() = nullptr;
}

// Only the first call tries. Later calls return the same server, or null with the same missing
// flag and reason, so a failed setup is not repeated for each test.
PgServer* PgServer::Get(bool& missing, QString& why) {
    static bool tried = false;
    static bool was_missing = false;
    static QString failure;
    if (!tried) {
        tried = true;
        auto* server = new PgServer;
        if (server->Setup(was_missing)) {
            Instance() = server;
        } else {
            failure = server->error_;
            // Removes whatever part of the folder the failed setup left.
            server->Shutdown();
            delete server;
        }
    }
    missing = was_missing;
    why = failure;
    return Instance();
}

bool PgServer::Run(const QString& program, const QStringList& arguments) {
    QProcess process;
    // Runs in the server folder, as nobody when we are root, since the server programs refuse to
    // run as root; on failure error_ holds the program's merged output.
    process.setWorkingDirectory(folder_);
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (as_nobody_)
        process.start(QStringLiteral("runuser"),
                      QStringList{QStringLiteral("-u"), QStringLiteral("nobody"),
                                  QStringLiteral("--"), program} +
                          arguments);
    else
        process.start(program, arguments);
    if (!process.waitForFinished(kCommandMs) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        error_ = QStringLiteral("%1 failed: %2").arg(program, process.readAll());
        return false;
    }
    return true;
}

bool PgServer::Setup(bool& missing) {
    bin_ = FindBinaries();
    // Missing, as opposed to failed: no server programs or no QPSQL driver.
    missing = bin_.isEmpty() || !QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"));
    if (missing) return false;
    as_nobody_ = ::geteuid() == 0;
    // Leftovers are cleared before this process's own folder exists.
    RemoveLeftovers(bin_);
    // Under /tmp, which nobody can reach, whatever TMPDIR says.
    QByteArray pattern("/tmp/fenrola-pg-XXXXXX");
    // mkdtemp replaces the XXXXXX in place, so pattern becomes the folder's path.
    if (::mkdtemp(pattern.data()) == nullptr) {
        error_ = QStringLiteral("no temporary folder for the server");
        return false;
    }
    folder_ = QString::fromLocal8Bit(pattern);
    // Before anything that could be left behind: whoever starts next knows whose it is.
    const qint64 pid = ::getpid();
    if (!WriteOwnFile(
            folder_ + QLatin1Char('/') + QLatin1String(kOwnerFile),
            QByteArray::number(pid) + ' ' + QByteArray::number(ProcessStart(pid)) + '\n')) {
        error_ = QStringLiteral("%1 cannot be marked as this process's").arg(folder_);
        return false;
    }
    data_ = folder_ + QStringLiteral("/data");
    const QString password_file = folder_ + QStringLiteral("/admin-password");
    // Under root the folder and the password file go to nobody, the user initdb and the server run
    // as.
    if (!WriteOwnFile(password_file, kAdminPassword) ||
        (as_nobody_ && (!GiveToNobody(folder_) || !GiveToNobody(password_file)))) {
        error_ = QStringLiteral("%1 cannot be prepared for the server").arg(folder_);
        return false;
    }
    // With scram-sha-256 every connection needs a password; --no-sync skips flushing data that is
    // thrown away anyway.
    if (!Run(bin_ + QStringLiteral("/initdb"),
             {QStringLiteral("-D"), data_, QStringLiteral("-U"), QString::fromLatin1(kAdmin),
              QStringLiteral("--pwfile=") + password_file, QStringLiteral("--auth=scram-sha-256"),
              QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--no-locale"),
              QStringLiteral("--no-sync"), QStringLiteral("--no-instructions")}))
        return false;
    // The admin password file is needed only by initdb.
    QFile::remove(password_file);
    if (!Start()) return false;
    // The tool's user reads its password as from ~/.pgpass.
    const QString pgpass = folder_ + QStringLiteral("/pgpass");
    // The pattern "*:*:*:user:password" matches any host, port and database for kUser.
    if (!WriteOwnFile(pgpass, QStringLiteral("*:*:*:%1:%2\n").arg(kUser, kPassword).toUtf8())) {
        error_ = QStringLiteral("%1 cannot be written").arg(pgpass);
        return false;
    }
    // libpq reads passwords from PGPASSFILE; PGPASSWORD is unset because it would take precedence
    // over the file.
    qputenv("PGPASSFILE", QFile::encodeName(pgpass));
    qunsetenv("PGPASSWORD");
    return Admin(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(kUser, kPassword));
}

bool PgServer::Start() {
    // Only the Unix socket in the folder unless TCP was asked for: no port to share with anything
    // else. pg_ctl waits (polling, up to -t seconds) until the server accepts connections.
    const QString options =
        QStringLiteral("-c listen_addresses='%1' -p %2 -k %3%4")
            .arg(tcp_ ? QStringLiteral("127.0.0.1") : QString(), QString::number(port_), folder_,
                 durable_ ? QString() : QStringLiteral(" -F"));
    if (!Run(bin_ + QStringLiteral("/pg_ctl"),
             {QStringLiteral("-D"), data_, QStringLiteral("-l"), folder_ + QStringLiteral("/log"),
              QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"),
              QStringLiteral("-o"), options, QStringLiteral("start")}))
        return false;
    // running_ is set only once pg_ctl reports the server accepting connections.
    running_ = true;
    return true;
}

bool PgServer::Restart(bool tcp, bool durable) {
    // Stops only a running server; a failed stop leaves the old mode in place.
    if (running_ && !Stop()) return false;
    tcp_ = tcp;
    durable_ = durable;
    if (tcp) {
        // TCP gets a fresh free port on each restart; socket-only restarts keep the previous
        // port_.
        port_ = FreeTcpPort();
        if (port_ == 0) {
            error_ = QStringLiteral("no free TCP port on 127.0.0.1");
            return false;
        }
    }
    return Start();
}

bool PgServer::Stop() {
    // Dropped before stopping; the next Admin call adds a fresh connection.
    if (QSqlDatabase::contains(QString::fromLatin1(kAdminConnection)))
        QSqlDatabase::removeDatabase(QString::fromLatin1(kAdminConnection));
    if (!Run(bin_ + QStringLiteral("/pg_ctl"),
             {QStringLiteral("-D"), data_, QStringLiteral("-m"), QStringLiteral("fast"),
              QStringLiteral("-w"), QStringLiteral("stop")}))
        return false;
    running_ = false;
    return true;
}

void PgServer::Shutdown() {
    // A failed stop does not keep the folder from being removed.
    if (running_) Stop();
    if (!folder_.isEmpty()) QDir(folder_).removeRecursively();
    folder_.clear();
}

bool PgServer::Admin(const QString& statement) {
    const QString name = QString::fromLatin1(kAdminConnection);
    QSqlDatabase db = QSqlDatabase::contains(name)
                          ? QSqlDatabase::database(name)
                          : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    // A host that is a folder path makes libpq use the Unix socket in it, even while TCP is on;
    // host and port are set on every call, so a restart is followed.
    db.setHostName(folder_);
    db.setPort(port_);
    db.setUserName(QString::fromLatin1(kAdmin));
    db.setPassword(QString::fromLatin1(kAdminPassword));
    db.setDatabaseName(QStringLiteral("postgres"));
    // The connection is opened only when closed, so it is reused between statements.
    if (!db.isOpen() && !db.open()) {
        error_ = db.lastError().text();
        return false;
    }
    QSqlQuery query(db);
    if (!query.exec(statement)) {
        error_ = QStringLiteral("%1: %2").arg(statement, query.lastError().text());
        return false;
    }
    return true;
}

QVariant PgServer::AdminValue(const QString& statement) {
    // SELECT 1 through Admin opens or reuses the connection and records any open error.
    if (!Admin(QStringLiteral("SELECT 1"))) return {};
    QSqlQuery query(QSqlDatabase::database(QString::fromLatin1(kAdminConnection)));
    if (!query.exec(statement) || !query.next()) {
        error_ = QStringLiteral("%1: %2").arg(statement, query.lastError().text());
        return {};
    }
    return query.value(0);
}

int PgServer::Terminate(const QString& database, bool waiting) {
    // Counts the sessions ended in that database, leaving out the admin's own; with waiting set,
    // only those blocked on a lock.
    const QVariant ended = AdminValue(
        QStringLiteral("SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE "
                       "datname = '%1' AND pid <> pg_backend_pid()%2")
            .arg(database, waiting ? QStringLiteral(" AND wait_event_type = 'Lock'") : QString()));
    // -1 marks a failed query, unlike a count of zero.
    return ended.isValid() ? ended.toInt() : -1;
}

int PgServer::WaitingForLock(const QString& database) {
    const QVariant waiting =
        AdminValue(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = '%1' "
                                  "AND wait_event_type = 'Lock'")
                       .arg(database));
    return waiting.isValid() ? waiting.toInt() : -1;
}

bool PgServer::AddRole(const QString& name) {
    QFile pgpass(qEnvironmentVariable("PGPASSFILE"));
    // Appends to the pgpass file that Setup wrote, so the new role can log in with the shared
    // kPassword.
    if (!pgpass.open(QIODevice::Append) ||
        pgpass.write(QStringLiteral("*:*:*:%1:%2\n").arg(name, kPassword).toUtf8()) < 0) {
        error_ = QStringLiteral("%1 cannot be written").arg(pgpass.fileName());
        return false;
    }
    return Admin(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(name, kPassword));
}

HistoryServer PgServer::NewDatabase() {
    // Databases are named history_1, history_2 and so on per server; a failed create is a
    // non-fatal test failure, and the address is returned anyway.
    const QString name = QStringLiteral("history_%1").arg(++databases_);
    EXPECT_TRUE(Admin(QStringLiteral("CREATE DATABASE %1 OWNER %2").arg(name, kUser)))
        << error_.toStdString();
    return Address(name);
}

HistoryServer PgServer::Address(const QString& database, const QString& user) const {
    HistoryServer server;
    server.user = user;
    // The folder as host means the Unix socket, matching Start's -k.
    server.host = folder_;
    server.port = port_;
    server.database = database;
    return server;
}

// Reachable only after Restart with tcp set.
HistoryServer PgServer::TcpAddress(const QString& database) const {
    HistoryServer server = Address(database);
    server.host = QStringLiteral("127.0.0.1");
    return server;
}

// The password comes from the pgpass file; the open result is not checked here, so callers check
// isOpen.
QSqlDatabase PgServer::Connect(const QString& connection, const QString& database) const {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
    db.setHostName(folder_);
    db.setPort(port_);
    db.setUserName(QString::fromLatin1(kUser));
    db.setDatabaseName(database);
    db.open();
    return db;
}

SilentServer::SilentServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(where);
    // A backlog long enough that every attempt of a test is kept to be counted.
    ok_ = listener_ >= 0 && ::bind(listener_, reinterpret_cast<sockaddr*>(&where), length) == 0 &&
          ::listen(listener_, 64) == 0 &&
          ::getsockname(listener_, reinterpret_cast<sockaddr*>(&where), &length) == 0 &&
          ::fcntl(listener_, F_SETFL, O_NONBLOCK) == 0;
    address_.user = QString::fromLatin1(PgServer::kUser);
    address_.host = QStringLiteral("127.0.0.1");
    // The port the kernel chose for the bind to port 0.
    address_.port = ntohs(where.sin_port);
    address_.database = QStringLiteral("history");
}

SilentServer::~SilentServer() {
    if (listener_ >= 0) ::close(listener_);
}

int SilentServer::Attempts() {
    int count = 0;
    // Drains the queued connections, closing each and counting it once; a later call counts only
    // newer attempts.
    for (int fd; (fd = ::accept(listener_, nullptr, nullptr)) >= 0; ++count) ::close(fd);
    return count;
}

}  // namespace fenrola::test
