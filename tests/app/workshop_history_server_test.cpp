// The window's history on the server FENROLA04_DATABASE names: the status bar names the server
// once at start, a Read is kept there (not in the local file) and the History window lists it; a
// server that does not answer is said with its address while reading works on; an address that
// names no server is said, without its password, and the history stays in the local file.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStatusBar>

#include "app/history_list_model.h"
#include "app/history_window.h"
#include "app/workshop_history.h"
#include "editor/message_list.h"
#include "form_fixture.h"
#include "history/history_place.h"
#include "history/history_store.h"
#include "lang/messages.h"
#include "pg_server.h"

namespace fenrola {
namespace {

class ServerHistoryWindow : public testing::FormFixture {
  protected:
    QString HistoryDir() { return config.filePath(QStringLiteral("history")); }
    bool LocalFileExists() {
        return QDir(HistoryDir()).exists(QString::fromLatin1(HistoryStore::kFileName));
    }
    QString StatusBar() { return form->statusBar()->currentMessage(); }
    // The window opened, its history's state said.
    void Start() {
        Create({"ENGLISH"});
        form->History().Writer().Flush();
        Tick();
    }
};

TEST_F(ServerHistoryWindow, onAServer_isNamedAtStartAndAReadIsKeptThere) {
    FENROLA_PG_SERVER_OR_SKIP(server);
    const HistoryServer address = server->NewDatabase();
    history_address = address.Display().toUtf8();
    Start();
    EXPECT_EQ(StatusBar(), "History on " + address.Display());
    EXPECT_TRUE(form->History().Place().OnServer());
    ReadAndKeep();
    HistoryStore store(address);
    ASSERT_TRUE(store.Available()) << store.Reason().toStdString();
    const std::vector<HistoryEvent> events = store.Query({});
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].action, HistoryAction::Read);
    ASSERT_TRUE(events[0].unit.has_value());
    EXPECT_EQ(*events[0].unit, UnitIdentityOf(unit.memory()));
    EXPECT_FALSE(LocalFileExists());

    // The History window reads the same server.
    Control<QAction>("MenuHistory")->trigger();
    SettleHistory();
    const HistoryListModel* list = form->HistoryView().List();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->Events().size(), 1u);
    EXPECT_EQ(list->Events()[0].id, events[0].id);
    EXPECT_FALSE(LocalFileExists());
}

// A server that stops after the start: the read's event waits in the local queue, which the
// status bar says, and reaches the server once it answers again, without a new event to carry
// it; the status bar says so.
TEST_F(ServerHistoryWindow, serverStopped_theReadWaitsAndIsSentWhenItAnswers) {
    FENROLA_PG_SERVER_OR_SKIP(server);
    const HistoryServer address = server->NewDatabase();
    history_address = address.Display().toUtf8();
    Start();
    ASSERT_TRUE(server->Stop()) << server->LastError().toStdString();
    ReadAndKeep();
    EXPECT_TRUE(StatusBar().startsWith(
        "The history's server did not take the event; it waits in the local queue: "))
        << StatusBar().toStdString();
    EXPECT_EQ(form->History().Writer().Pending(), 1);
    ASSERT_TRUE(server->Start()) << server->LastError().toStdString();
    // Nothing new is recorded: the waiting event is tried again within about 10 s of ticks.
    int ticks = 0;
    for (; ticks < 400 && form->History().Writer().Pending() > 0; ++ticks) {
        Tick();
        form->History().Writer().Flush();
    }
    EXPECT_EQ(form->History().Writer().Pending(), 0);
    EXPECT_GE(ticks, 150) << "tried again at once, not after a while";
    Tick();
    EXPECT_EQ(StatusBar(),
              "The history's waiting events reached the server " + address.Display() + ".");
    HistoryStore store(address);
    EXPECT_EQ(store.CountRows(QStringLiteral("events")), 1);
    ReadAndKeep();
    EXPECT_EQ(form->History().Writer().Pending(), 0);
    EXPECT_EQ(store.CountRows(QStringLiteral("events")), 2);
}

TEST_F(ServerHistoryWindow, serverNotAnswering_isSaidWithItsAddressAndReadingWorksOn) {
    FENROLA_PG_SERVER_OR_SKIP(server);
    const HistoryServer missing = server->Address(QStringLiteral("no_such_database"));
    history_address = missing.Display().toUtf8();
    Start();
    EXPECT_TRUE(StatusBar().startsWith("The history's server does not answer. The history server " +
                                       missing.Display()))
        << StatusBar().toStdString();
    ReadAndKeep();
    EXPECT_EQ(Control<QLabel>("LabelHlaseni")->text(), "Verify OK");
    EXPECT_FALSE(LocalFileExists());
}

TEST_F(ServerHistoryWindow, badAddress_isSaidWithoutItsPasswordAndTheLocalFileKeepsTheRead) {
    history_address = "postgresql://bench:hunter2@db.example/workshop";
    Start();
    const QString said = StatusBar();
    EXPECT_TRUE(said.startsWith("FENROLA04_DATABASE: ")) << said.toStdString();
    EXPECT_TRUE(said.endsWith(
        "The history stays in the local file " +
        QDir::toNativeSeparators(
            QDir(HistoryDir()).filePath(QString::fromLatin1(HistoryStore::kFileName))) +
        "."))
        << said.toStdString();
    EXPECT_FALSE(said.contains("hunter2"));
    ReadAndKeep();
    HistoryStore store(HistoryDir());
    EXPECT_EQ(store.CountRows(QStringLiteral("events")), 1);
}

// The queue holds an earlier event it cannot give up (its removal refused): a new event waits
// behind it, and the status bar says why rather than nothing.
TEST_F(ServerHistoryWindow, queueThatCannotBeEmptied_isSaidWithItsReason) {
    FENROLA_PG_SERVER_OR_SKIP(server);
    const HistoryServer address = server->NewDatabase();
    const QString queue_folder = HistoryQueueFolder(HistoryPlace{HistoryDir(), address, {}});
    {
        HistoryStore queue(queue_folder);
        ASSERT_TRUE(queue.Record(HistoryEvent::Make(HistoryAction::Save)));
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "queue_keeper");
        db.setDatabaseName(QDir(queue_folder).filePath(HistoryStore::kFileName));
        ASSERT_TRUE(db.open());
        ASSERT_TRUE(QSqlQuery(db).exec(
            QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON events BEGIN "
                           "SELECT RAISE(ABORT, 'the queue may not shrink'); END")));
        db.close();
    }
    QSqlDatabase::removeDatabase("queue_keeper");
    history_address = address.Display().toUtf8();
    Start();
    ReadAndKeep();
    const QString lead = QStringLiteral(
        "The history's server did not take the event; it waits in the local queue: ");
    bool said = false;
    for (const auto& entry : form->Messages().Entries()) {
        if (!entry.text.startsWith(lead)) continue;
        said = true;
        EXPECT_TRUE(entry.text.contains(QStringLiteral("the queue may not shrink")))
            << entry.text.toStdString();
    }
    EXPECT_TRUE(said);
}

// Neither the server (it refuses at once) nor the local queue (a file where its folder would be)
// takes the read: the status bar says the event and both reasons, the event stays in memory, and
// at the end it is counted on standard error.
TEST_F(ServerHistoryWindow, eventNotEvenTheQueueTakes_isSaidWithTheEventAndCountedAtTheEnd) {
    ASSERT_TRUE(QDir().mkpath(HistoryDir()));
    {
        QFile blocker(QDir(HistoryDir()).filePath(QStringLiteral("queue")));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    history_address = "postgresql://fenrola@127.0.0.1:1/history";
    Start();
    ReadAndKeep();
    const QString said = StatusBar();
    EXPECT_TRUE(said.startsWith(QStringLiteral(
        "A history event cannot be kept, not even in the local queue; it stays in memory only "
        "until the window closes: the read of ")))
        << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("127.0.0.1"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("cannot keep it either: The folder ")))
        << said.toStdString();
    EXPECT_EQ(form->History().Writer().Pending(), 1);
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { warnings << text; });
    form.reset();
    qInstallMessageHandler(previous);
    EXPECT_TRUE(warnings.join('\n').contains(
        QStringLiteral("1 event of the history could not be kept, not even in the local queue")))
        << warnings.join('\n').toStdString();
}

// Each language says which server is in use and that it does not answer.
TEST(ServerHistoryTexts, eachLanguage_saysTheServerAndThatItDoesNotAnswer) {
    const QString reason = QStringLiteral("why");
    EXPECT_EQ(WorkshopHistory::FaultText(kCzech, HistoryFault::Unreachable, reason),
              QStringLiteral("Server historie neodpovídá. why"));
    EXPECT_EQ(WorkshopHistory::FaultText(kEnglish, HistoryFault::Unreachable, reason),
              QStringLiteral("The history's server does not answer. why"));
    EXPECT_EQ(WorkshopHistory::FaultText(kGerman, HistoryFault::Unreachable, reason),
              QStringLiteral("Der Server des Verlaufs antwortet nicht. why"));
    // A full disk, as a full disk, not as a database that failed.
    EXPECT_EQ(WorkshopHistory::FaultText(kEnglish, HistoryFault::Full, reason),
              QStringLiteral("History unavailable: the disk is full. why"));
}

}  // namespace
}  // namespace fenrola
