#include "pg_server.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cstdlib>
#include <memory>

namespace fenrola::test {

namespace {

constexpr int kCommandMs = 120000;
constexpr const char* kAdmin = "postgres";
constexpr const char* kAdminPassword = "admin-secret-3";
constexpr const char* kAdminConnection = "pg_server_admin";

// The newest installed server's programs; PostgreSQL 15 is what Debian 12 gives.
QString FindBinaries() {
    QDir root(QStringLiteral("/usr/lib/postgresql"));
    QStringList versions = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(versions.begin(), versions.end(),
              [](const QString& a, const QString& b) { return a.toInt() > b.toInt(); });
    for (const QString& version : versions) {
        const QString bin = root.filePath(version + QStringLiteral("/bin"));
        if (QFile::exists(bin + QStringLiteral("/initdb")) &&
            QFile::exists(bin + QStringLiteral("/pg_ctl")))
            return bin;
    }
    return {};
}

bool WriteOwnFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return file.write(bytes) == bytes.size();
}

bool GiveToNobody(const QString& path) {
    const passwd* nobody = ::getpwnam("nobody");
    return nobody != nullptr &&
           ::chown(QFile::encodeName(path).constData(), nobody->pw_uid, nobody->pw_gid) == 0;
}

PgServer*& Instance() {
    static PgServer* server = nullptr;
    return server;
}

}  // namespace

// Stops the server after the last test of the process, whatever their results.
class PgServerEnvironment : public ::testing::Environment {
  public:
    void TearDown() override {
        if (Instance() == nullptr) return;
        Instance()->Shutdown();
        delete Instance();
        Instance() = nullptr;
    }
};

namespace {
[[maybe_unused]] const ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new PgServerEnvironment);
}  // namespace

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
    missing = bin_.isEmpty() || !QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"));
    if (missing) return false;
    as_nobody_ = ::geteuid() == 0;
    // Under /tmp, which nobody can reach, whatever TMPDIR says.
    QByteArray pattern("/tmp/fenrola-pg-XXXXXX");
    if (::mkdtemp(pattern.data()) == nullptr) {
        error_ = QStringLiteral("no temporary folder for the server");
        return false;
    }
    folder_ = QString::fromLocal8Bit(pattern);
    data_ = folder_ + QStringLiteral("/data");
    const QString password_file = folder_ + QStringLiteral("/admin-password");
    if (!WriteOwnFile(password_file, kAdminPassword) ||
        (as_nobody_ && (!GiveToNobody(folder_) || !GiveToNobody(password_file)))) {
        error_ = QStringLiteral("%1 cannot be prepared for the server").arg(folder_);
        return false;
    }
    if (!Run(bin_ + QStringLiteral("/initdb"),
             {QStringLiteral("-D"), data_, QStringLiteral("-U"), QString::fromLatin1(kAdmin),
              QStringLiteral("--pwfile=") + password_file, QStringLiteral("--auth=scram-sha-256"),
              QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--no-locale"),
              QStringLiteral("--no-sync"), QStringLiteral("--no-instructions")}))
        return false;
    QFile::remove(password_file);
    if (!Start()) return false;
    // The tool's user reads its password as from ~/.pgpass.
    const QString pgpass = folder_ + QStringLiteral("/pgpass");
    if (!WriteOwnFile(pgpass, QStringLiteral("*:*:*:%1:%2\n").arg(kUser, kPassword).toUtf8())) {
        error_ = QStringLiteral("%1 cannot be written").arg(pgpass);
        return false;
    }
    qputenv("PGPASSFILE", QFile::encodeName(pgpass));
    qunsetenv("PGPASSWORD");
    return Admin(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(kUser, kPassword));
}

bool PgServer::Start() {
    // Only the Unix socket in the folder: no port to share with anything else. pg_ctl waits
    // (polling, up to -t seconds) until the server accepts connections.
    if (!Run(bin_ + QStringLiteral("/pg_ctl"),
             {QStringLiteral("-D"), data_, QStringLiteral("-l"), folder_ + QStringLiteral("/log"),
              QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"),
              QStringLiteral("-o"), QStringLiteral("-c listen_addresses='' -k %1 -F").arg(folder_),
              QStringLiteral("start")}))
        return false;
    running_ = true;
    return true;
}

bool PgServer::Stop() {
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
    if (running_) Stop();
    if (!folder_.isEmpty()) QDir(folder_).removeRecursively();
    folder_.clear();
}

bool PgServer::Admin(const QString& statement) {
    const QString name = QString::fromLatin1(kAdminConnection);
    QSqlDatabase db = QSqlDatabase::contains(name)
                          ? QSqlDatabase::database(name)
                          : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setHostName(folder_);
    db.setUserName(QString::fromLatin1(kAdmin));
    db.setPassword(QString::fromLatin1(kAdminPassword));
    db.setDatabaseName(QStringLiteral("postgres"));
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

HistoryServer PgServer::NewDatabase() {
    const QString name = QStringLiteral("history_%1").arg(++databases_);
    EXPECT_TRUE(Admin(QStringLiteral("CREATE DATABASE %1 OWNER %2").arg(name, kUser)))
        << error_.toStdString();
    return Address(name);
}

HistoryServer PgServer::Address(const QString& database, const QString& user) const {
    HistoryServer server;
    server.user = user;
    server.host = folder_;
    server.database = database;
    return server;
}

QSqlDatabase PgServer::Connect(const QString& connection, const QString& database) const {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
    db.setHostName(folder_);
    db.setUserName(QString::fromLatin1(kUser));
    db.setDatabaseName(database);
    db.open();
    return db;
}

}  // namespace fenrola::test
