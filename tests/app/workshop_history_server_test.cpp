// The window's history on the server FENROLA04_DATABASE names: the status bar names the server
// once at start, a Read is kept there (not in the local file) and the History window lists it; a
// server that does not answer is said with its address while reading works on; an address that
// names no server is said, without its password, and the history stays in the local file.
#include <QAction>
#include <QDir>
#include <QLabel>
#include <QStatusBar>

#include "app/history_list_model.h"
#include "app/history_window.h"
#include "app/workshop_history.h"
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

// Each language says which server is in use and that it does not answer.
TEST(ServerHistoryTexts, eachLanguage_saysTheServerAndThatItDoesNotAnswer) {
    const QString reason = QStringLiteral("why");
    EXPECT_EQ(WorkshopHistory::FaultText(kCzech, HistoryFault::Unreachable, reason),
              QStringLiteral("Server historie neodpovídá. why"));
    EXPECT_EQ(WorkshopHistory::FaultText(kEnglish, HistoryFault::Unreachable, reason),
              QStringLiteral("The history's server does not answer. why"));
    EXPECT_EQ(WorkshopHistory::FaultText(kGerman, HistoryFault::Unreachable, reason),
              QStringLiteral("Der Server des Verlaufs antwortet nicht. why"));
}

}  // namespace
}  // namespace fenrola
