// The command line's history on the server FENROLA04_DATABASE names: a transfer's event goes to
// the server and not to the local file, and history lists, shows and notes it there; an address
// that names no server is said on standard error, naming the variable and never the password,
// and the history stays in the local file.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <sstream>
#include <string>

#include "cli/cli_history.h"
#include "cli_run.h"
#include "history/history_place.h"
#include "history/history_store.h"
#include "pg_server.h"

namespace fenrola::cli {
namespace {

// The data folder and FENROLA04_DATABASE of one test, restored after it.
class CliServerHistory : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        old_dir_ = qgetenv("FENROLA04_DATA_DIR");
        old_address_ = qgetenv(HistoryPlace::kVariable);
        qputenv("FENROLA04_DATA_DIR", dir_.path().toUtf8());
    }
    void TearDown() override {
        qputenv("FENROLA04_DATA_DIR", old_dir_);
        if (old_address_.isNull())
            qunsetenv(HistoryPlace::kVariable);
        else
            qputenv(HistoryPlace::kVariable, old_address_);
    }
    bool LocalFileExists() const {
        return QDir(dir_.path()).exists(QString::fromLatin1(HistoryStore::kFileName));
    }
    static HistoryEvent Event(const char* id) {
        HistoryEvent event = HistoryEvent::Make(HistoryAction::Read);
        event.id = QString::fromLatin1(id);
        event.port = QStringLiteral("/dev/ttyUSB0");
        event.TakeResult(Msg::VerifyOk, false);
        return event;
    }
    // Records as a transfer does, with what it said on standard error.
    static std::string Record(const HistoryEvent& event) {
        std::ostringstream out, err;
        CliIo io{out, err, false};
        CliHistory(io).Record(event);
        return err.str();
    }

    QTemporaryDir dir_;
    QByteArray old_dir_, old_address_;
};

TEST_F(CliServerHistory, onAServer_transfersAreKeptThereAndHistoryReadsThem) {
    FENROLA_PG_SERVER_OR_SKIP(server);
    const HistoryServer address = server->NewDatabase();
    qputenv(HistoryPlace::kVariable, address.Display().toUtf8());
    EXPECT_EQ(Record(Event("0c1a-read")), "");
    EXPECT_EQ(Record(Event("0c1b-read")), "");
    EXPECT_FALSE(LocalFileExists());

    const CliRun listed = Cli({"history"});
    ASSERT_EQ(listed.status, kExitOk) << listed.err;
    EXPECT_TRUE(Contains(listed.out, "0c1a-read\t")) << listed.out;
    EXPECT_TRUE(Contains(listed.out, "0c1b-read\t")) << listed.out;
    const CliRun noted = Cli({"history", "note", "0c1a", "clutch"});
    EXPECT_EQ(noted.status, kExitOk) << noted.err;
    const CliRun shown = Cli({"history", "show", "0c1a"});
    EXPECT_TRUE(Contains(shown.out, "note: clutch\n")) << shown.out;
    EXPECT_FALSE(LocalFileExists());

    // Seen from the server itself, not only through the tool.
    HistoryStore store(address);
    ASSERT_TRUE(store.Available()) << store.Reason().toStdString();
    EXPECT_EQ(store.CountRows(QStringLiteral("events")), 2);
}

TEST_F(CliServerHistory, serverNotAnswering_historyFailsNamingItAndARecordOnlyWarns) {
    FENROLA_PG_SERVER_OR_SKIP(server);
    const HistoryServer missing = server->Address(QStringLiteral("no_such_database"));
    qputenv(HistoryPlace::kVariable, missing.Display().toUtf8());
    const CliRun listed = Cli({"history"});
    EXPECT_EQ(listed.status, kExitFailed);
    EXPECT_TRUE(Contains(listed.err, missing.Display().toStdString())) << listed.err;
    const std::string warned = Record(Event("0c2a-read"));
    EXPECT_TRUE(Contains(warned, "fenrola04-cli: warning: the history " +
                                     missing.Display().toStdString() + " did not keep the read"))
        << warned;
    EXPECT_FALSE(LocalFileExists());
}

// A record the server did not take waits in the local queue; history sync sends it once the
// server answers, and only once.
TEST_F(CliServerHistory, serverDown_aRecordWaitsAndHistorySyncSendsItOnce) {
    FENROLA_PG_SERVER_OR_SKIP(server);
    const HistoryServer address = server->NewDatabase();
    const std::string shown = address.Display().toStdString();
    qputenv(HistoryPlace::kVariable, address.Display().toUtf8());
    const CliRun nothing = Cli({"history", "sync"});
    EXPECT_EQ(nothing.status, kExitOk) << nothing.err;
    EXPECT_EQ(nothing.out, "nothing waits for " + shown + "\n");

    ASSERT_TRUE(server->Stop()) << server->LastError().toStdString();
    const std::string warned = Record(Event("0c4a-read"));
    EXPECT_TRUE(Contains(warned, "waits in the local queue")) << warned;
    const CliRun down = Cli({"history", "sync"});
    EXPECT_EQ(down.status, kExitFailed);
    EXPECT_EQ(down.out, "0 events sent to " + shown + ", 1 still waiting\n");
    ASSERT_TRUE(server->Start()) << server->LastError().toStdString();

    const CliRun sent = Cli({"history", "sync"});
    EXPECT_EQ(sent.status, kExitOk) << sent.err;
    EXPECT_EQ(sent.out, "1 event sent to " + shown + ", 0 still waiting\n");
    const CliRun again = Cli({"history", "sync"});
    EXPECT_EQ(again.out, "0 events sent to " + shown + ", 0 still waiting\n");
    HistoryStore store(address);
    EXPECT_EQ(store.CountRows(QStringLiteral("events")), 1);
    EXPECT_TRUE(Contains(Cli({"history"}).out, "0c4a-read\t"));
    EXPECT_FALSE(LocalFileExists());

    qunsetenv(HistoryPlace::kVariable);
    const CliRun local = Cli({"history", "sync"});
    EXPECT_EQ(local.status, kExitFailed);
    EXPECT_TRUE(Contains(local.err, "FENROLA04_DATABASE names no server")) << local.err;
}

TEST_F(CliServerHistory, badAddress_isSaidWithoutItsPasswordAndTheLocalFileIsUsed) {
    qputenv(HistoryPlace::kVariable, "postgresql://bench:hunter2@db.example/workshop");
    const std::string warned = Record(Event("0c3a-read"));
    EXPECT_TRUE(Contains(warned, "fenrola04-cli: warning: FENROLA04_DATABASE: ")) << warned;
    EXPECT_TRUE(Contains(warned, "The history stays in the local file " +
                                     dir_.filePath("history.sqlite").toStdString()))
        << warned;
    EXPECT_TRUE(LocalFileExists());
    const CliRun listed = Cli({"history"});
    EXPECT_EQ(listed.status, kExitOk) << listed.err;
    EXPECT_TRUE(Contains(listed.out, "0c3a-read\t")) << listed.out;
    EXPECT_TRUE(Contains(listed.err, "FENROLA04_DATABASE: ")) << listed.err;
    for (const std::string& said : {warned, listed.err, listed.out})
        EXPECT_FALSE(Contains(said, "hunter2")) << said;
}

}  // namespace
}  // namespace fenrola::cli
