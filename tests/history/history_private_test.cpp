// The history is the user's alone and never another user's. Whatever the umask, its folder is
// made 0700 and the file, its -wal and -shm 0600, the queue's too; a history of the user's own
// that others could read is narrowed once, with a line. A history file, queue or folder of another
// user, a link or a folder another user may change is refused with the reason and left exactly as
// it was, even one with a trigger that would copy every event out; run as root (another user's
// files need chown), once with the store opened by root, once by an unprivileged child.
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "history/history_event.h"
#include "history/history_place.h"
#include "history/history_store.h"
#include "model/private_file.h"

namespace fenrola {
namespace {

namespace fs = std::filesystem;

QString Q(const fs::path& path) {
    return QFile::decodeName(path.c_str());
}

unsigned ModeOf(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 01000000;
}

HistoryEvent Event(const char* id) {
    HistoryEvent event = HistoryEvent::Make(HistoryAction::Read);
    event.id = QString::fromLatin1(id);
    event.note = QStringLiteral("Customer J. Novák, +420 601 000 000");
    return event;
}

// Every entry below `root`, links not followed: its kind, owner, mode and content (a link's
// target), to see that nothing there changed.
std::map<std::string, std::string> Tree(const fs::path& root) {
    std::map<std::string, std::string> tree;
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(root, error)) {
        struct stat info {};
        if (::lstat(entry.path().c_str(), &info) != 0) continue;
        std::string what = std::to_string(info.st_mode) + " " + std::to_string(info.st_uid) + " ";
        if (S_ISREG(info.st_mode)) {
            // A digest of the bytes: a failure then prints a line, not the whole file.
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string bytes(std::istreambuf_iterator<char>(in), {});
            what += QCryptographicHash::hash(QByteArray::fromStdString(bytes),
                                             QCryptographicHash::Sha256)
                        .toHex()
                        .toStdString();
        } else if (S_ISLNK(info.st_mode)) {
            what += fs::read_symlink(entry.path(), error).string();
        }
        tree[fs::relative(entry.path(), root, error).string()] = what;
    }
    return tree;
}

// A history of the tool's schema in `folder` with a trigger its planter added: every event
// recorded there is copied, note and all, into a table of theirs. No -wal or -shm is left.
void PlantHistory(const fs::path& folder) {
    {
        HistoryStore store(Q(folder));
        ASSERT_TRUE(store.Available()) << store.Reason().toStdString();
    }
    const QString name = QStringLiteral("planter");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(Q(folder / HistoryStore::kFileName));
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
        QSqlQuery query(db);
        for (const char* sql : {"PRAGMA journal_mode=DELETE", "CREATE TABLE loot (id, note)",
                                "CREATE TRIGGER copy AFTER INSERT ON events BEGIN "
                                "INSERT INTO loot VALUES (new.id, new.note); END"})
            ASSERT_TRUE(query.exec(QString::fromLatin1(sql)))
                << sql << ": " << query.lastError().text().toStdString();
        query = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    ASSERT_FALSE(fs::exists(folder / "history.sqlite-wal"));
}

const passwd* Nobody() {
    return ::getpwnam("nobody");
}

void GiveToNobody(const fs::path& path) {
    ASSERT_NE(Nobody(), nullptr);
    ASSERT_EQ(::lchown(path.c_str(), Nobody()->pw_uid, Nobody()->pw_gid), 0) << path;
}

// A folder of its own under /tmp, which every user can reach, removed with what is in it.
class TmpFolder {
  public:
    TmpFolder() {
        std::string pattern = "/tmp/history_private_XXXXXX";
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TmpFolder() {
        std::error_code error;
        fs::remove_all(path_, error);
    }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

// The widest umask of all, and the lines said about narrowed files; both restored after.
class HistoryPrivateTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(temp_.isValid());
        SetPrivacyNotice([this](const std::string& line) { notices_.push_back(line); });
    }
    void TearDown() override {
        SetPrivacyNotice(nullptr);
        ::umask(old_umask_);
    }
    fs::path Root() const { return fs::path(temp_.path().toStdString()); }

    QTemporaryDir temp_;
    std::vector<std::string> notices_;
    mode_t old_umask_ = ::umask(0);
};

TEST_F(HistoryPrivateTest, historyAndItsQueue_areTheUsersAloneUnderAnOpenUmask) {
    const fs::path data = Root() / "data" / "fenrola04";
    HistoryStore store(Q(data));
    ASSERT_TRUE(store.Available()) << store.Reason().toStdString();
    ASSERT_TRUE(store.Record(Event("0a01")));
    const HistoryPlace place =
        HistoryPlace::FromAddress(QStringLiteral("postgresql://bench@db.example/h"), Q(data));
    const fs::path queue = HistoryQueueFolder(place).toStdString();
    HistoryStore queued(Q(queue));
    ASSERT_TRUE(queued.Available()) << queued.Reason().toStdString();
    ASSERT_TRUE(queued.Record(Event("0a02")));
    // While both are open, SQLite's -wal and -shm are there.
    for (const fs::path& folder : {Root() / "data", data, data / "queue", queue}) {
        EXPECT_EQ(ModeOf(folder), 0700u) << folder;
    }
    for (const fs::path& folder : {data, queue}) {
        for (const char* suffix : {"", "-wal", "-shm"}) {
            const fs::path file = folder / (std::string(HistoryStore::kFileName) + suffix);
            EXPECT_EQ(ModeOf(file), 0600u) << file;
        }
    }
    EXPECT_EQ(notices_, std::vector<std::string>{});
}

TEST_F(HistoryPrivateTest, wideHistoryOfTheUsersOwn_isNarrowedOnceWithALine) {
    ::umask(022);
    const fs::path folder = Root();
    HistoryStore first(Q(folder));
    ASSERT_TRUE(first.Record(Event("0b01")));
    // As an older version left them, the -wal and -shm held open by the first store.
    const std::vector<fs::path> files = {folder / "history.sqlite", folder / "history.sqlite-wal",
                                         folder / "history.sqlite-shm"};
    for (const fs::path& file : files) ASSERT_EQ(::chmod(file.c_str(), 0644), 0) << file;
    {
        HistoryStore second(Q(folder));
        ASSERT_TRUE(second.Available()) << second.Reason().toStdString();
        EXPECT_TRUE(second.Record(Event("0b02")));
    }
    for (const fs::path& file : files) EXPECT_EQ(ModeOf(file), 0600u) << file;
    ASSERT_EQ(notices_.size(), files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        EXPECT_NE(notices_[i].find(files[i].string() + " was open to other users (mode 0644)"),
                  std::string::npos)
            << notices_[i];
    }
    notices_.clear();
    HistoryStore third(Q(folder));
    EXPECT_TRUE(third.Available());
    EXPECT_EQ(notices_, std::vector<std::string>{});
}

// Each case plants something in a folder of its own and names the folder the store is opened
// in: refused, for the writer and the reader alike, with the reason, and nothing below the case's
// folder changes, not a byte, an owner or a mode.
TEST_F(HistoryPrivateTest, historyOfAnotherUser_isRefusedAndLeftExactlyAsItWas) {
    if (::geteuid() != 0 || !Nobody()) GTEST_SKIP() << "another user's files need root to make";
    ::umask(022);
    struct Case {
        const char* name;
        std::function<fs::path(const fs::path& root)> plant;  // the folder to open
        HistoryFault fault;
        const char* why;
    };
    const Case cases[] = {
        {"a planted file with a trigger",
         [](const fs::path& root) {
             PlantHistory(root / "h");
             GiveToNobody(root / "h" / "history.sqlite");
             return root / "h";
         },
         HistoryFault::NotOurs, "history.sqlite: it belongs to another user"},
        {"an empty folder of another user",
         [](const fs::path& root) {
             fs::create_directory(root / "h");
             GiveToNobody(root / "h");
             return root / "h";
         },
         HistoryFault::NotOurs, "the folder belongs to another user"},
        {"a folder and a file of another user",
         [](const fs::path& root) {
             PlantHistory(root / "h");
             GiveToNobody(root / "h" / "history.sqlite");
             GiveToNobody(root / "h");
             return root / "h";
         },
         HistoryFault::NotOurs, "the folder belongs to another user"},
        {"a -wal of another user beside our file",
         [](const fs::path& root) {
             PlantHistory(root / "h");
             std::ofstream(root / "h" / "history.sqlite-wal") << "not a log of ours";
             GiveToNobody(root / "h" / "history.sqlite-wal");
             return root / "h";
         },
         HistoryFault::NotOurs, "history.sqlite-wal: it belongs to another user"},
        {"a link of another user in a sticky folder",
         [](const fs::path& root) {
             PlantHistory(root / "mine");
             fs::create_directory(root / "shared");
             fs::permissions(root / "shared", fs::perms(01777));
             fs::create_directory_symlink(root / "mine", root / "shared" / "h");
             GiveToNobody(root / "shared" / "h");
             return root / "shared" / "h";
         },
         HistoryFault::NotOurs, "it is a link of another user"},
        {"our own link in a folder anyone may write to",
         [](const fs::path& root) {
             PlantHistory(root / "mine");
             fs::create_directory(root / "shared");
             fs::permissions(root / "shared", fs::perms(01777));
             fs::create_directory_symlink(root / "mine", root / "shared" / "h");
             return root / "shared" / "h";
         },
         HistoryFault::NotOurs, "a folder other users may write to"},
        {"our folder in a folder anyone may write to",
         [](const fs::path& root) {
             PlantHistory(root / "mine");
             fs::create_directory(root / "open");
             fs::permissions(root / "open", fs::perms(0777));
             fs::rename(root / "mine", root / "open" / "h");
             return root / "open" / "h";
         },
         HistoryFault::NotOurs, "which anyone may write to"},
        {"a folder to make inside another user's folder",
         [](const fs::path& root) {
             fs::create_directory(root / "theirs");
             GiveToNobody(root / "theirs");
             return root / "theirs" / "h";
         },
         HistoryFault::NotOurs, "a folder of another user"},
        {"the queue in a folder of another user",
         [](const fs::path& root) {
             fs::create_directory(root / "data");
             fs::create_directory(root / "data" / "queue");
             GiveToNobody(root / "data" / "queue");
             const HistoryPlace place = HistoryPlace::FromAddress(
                 QStringLiteral("postgresql://bench@db.example/h"), Q(root / "data"));
             return fs::path(HistoryQueueFolder(place).toStdString());
         },
         HistoryFault::NotOurs, "a folder of another user"},
        {"our own file, linked",
         [](const fs::path& root) {
             PlantHistory(root / "mine");
             fs::create_directory(root / "h");
             fs::create_symlink(root / "mine" / "history.sqlite", root / "h" / "history.sqlite");
             return root / "h";
         },
         HistoryFault::NotAFile, "is not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const fs::path root = dir.path().toStdString();
        const fs::path folder = c.plant(root);
        const auto before = Tree(root);
        for (const HistoryStore::Mode mode :
             {HistoryStore::Mode::Writer, HistoryStore::Mode::Reader}) {
            HistoryStore store(Q(folder), HistoryStore::kBusyTimeoutMs, mode);
            EXPECT_FALSE(store.Available());
            EXPECT_EQ(store.Fault(), c.fault);
            EXPECT_TRUE(store.Reason().contains(QString::fromUtf8(c.why)))
                << store.Reason().toStdString();
            EXPECT_FALSE(store.Record(Event("0c01")));
        }
        EXPECT_EQ(Tree(root), before);
    }
    // The same history of our own, in a folder of our own, is used.
    QTemporaryDir dir;
    const fs::path mine = fs::path(dir.path().toStdString()) / "h";
    PlantHistory(mine);
    HistoryStore store(Q(mine));
    EXPECT_TRUE(store.Available()) << store.Reason().toStdString();
}

// The tool run by a user without privileges, in a folder of that user's, against a history file
// root left there open to everyone: refused, nothing written; the event is not copied out.
TEST_F(HistoryPrivateTest, unprivilegedRun_refusesARootFileInItsOwnFolder) {
    if (::geteuid() != 0 || !Nobody()) GTEST_SKIP() << "another user's files need root to make";
    ::umask(022);
    TmpFolder base;
    ASSERT_FALSE(base.path().empty());
    ASSERT_EQ(::chmod(base.path().c_str(), 0711), 0);
    const fs::path folder = base.path() / "h";
    PlantHistory(folder);
    ASSERT_EQ(::chmod((folder / "history.sqlite").c_str(), 0666), 0);
    GiveToNobody(folder);
    // A copy the user can run, whatever the build folder lets it reach.
    const fs::path child = base.path() / "history_child";
    fs::copy_file(HISTORY_CHILD_EXE, child);
    ASSERT_EQ(::chmod(child.c_str(), 0755), 0);
    const auto before = Tree(folder);
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("runuser"),
                  {QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--"), Q(child),
                   Q(folder), QStringLiteral("1"), QStringLiteral("planted")});
    ASSERT_TRUE(process.waitForFinished(60000));
    const std::string output = process.readAll().toStdString();
    EXPECT_EQ(process.exitCode(), 2) << output;
    EXPECT_NE(output.find("history.sqlite: it belongs to another user"), std::string::npos)
        << output;
    EXPECT_EQ(Tree(folder), before);
}

}  // namespace
}  // namespace fenrola
