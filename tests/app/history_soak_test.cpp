// The window's history on a server through many Program cycles while the server is stopped for a
// stretch in the middle and then started again: each Program of a unit not read in this
// connection keeps a restore point (the unit's set) and the program (the editor's set); at the end
// every one of them is on the server once, in the order they happened, and the local queue is
// empty. bench_history_soak runs the same longer and says how long.
#include <QAction>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include "app/workshop_history.h"
#include "editor/editor.h"
#include "form_fixture.h"
#include "history/history_place.h"
#include "history/history_store.h"
#include "lang/messages.h"
#include "model/image_layout.h"
#include "pg_server.h"

namespace fenrola {
namespace {

bool SamePages(const ParameterImage& a, const ParameterImage& b) {
    for (int i = kPageSize; i < kImageSize; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

using HistorySoak = testing::FormFixture;

TEST_F(HistorySoak, serverStoppedDuringProgramCycles_everyEventArrivesOnceInOrder) {
    FENROLA_PG_SERVER_OR_SKIP(server);
    constexpr int kCycles = 40;
    constexpr int kStopAt = 14;   // the server is down for the cycles from here
    constexpr int kStartAt = 26;  // to here
    const HistoryServer address = server->NewDatabase();
    history_address = address.Display().toUtf8();
    Create({"ENGLISH"});
    // No ride log: each port closed would keep one, as many as the monitor's frames made.
    Control<QAction>("MenuRecord")->setChecked(false);
    form->History().Writer().Flush();
    Tick();
    ASSERT_TRUE(form->History().Writer().Available())
        << form->History().Writer().Reason().toStdString();
    const ParameterImage first = unit.memory();
    // What each event must carry, in the order they happen.
    struct Expected {
        HistoryAction action;
        ParameterImage set;
    };
    std::vector<Expected> expected;
    int max_pending = 0;
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        SCOPED_TRACE(cycle);
        if (cycle == kStopAt) {
            ASSERT_TRUE(server->Stop()) << server->LastError().toStdString();
        }
        if (cycle == kStartAt) {
            ASSERT_TRUE(server->Start()) << server->LastError().toStdString();
        }
        // The port opened anew: the unit behind it counts as not read, and Program keeps its set
        // first.
        Control<QAction>("MenuCom1")->trigger();
        Tick(3);
        const ParameterImage before = unit.memory();
        form->Image()[kLimiter1] = static_cast<std::uint8_t>(first[kLimiter1] ^ (cycle % 7 + 1));
        form->EditorPart().ShowImage();
        Control<QAction>("MenuProgram")->trigger();
        for (int i = 0; i < 400 && form->SessionPart().Transfer().Running(); ++i) Tick();
        ASSERT_EQ(form->SessionPart().Transfer().Outcome(), std::optional<Msg>(Msg::VerifyOk));
        ASSERT_TRUE(SamePages(unit.memory(), form->Image()));
        expected.push_back({HistoryAction::RestorePoint, before});
        expected.push_back({HistoryAction::Program, unit.memory()});
        form->History().Writer().Flush();
        max_pending = std::max(max_pending, form->History().Writer().Pending());
        Tick(10);  // the unit's saving countdown, the status bar
    }
    // The events of the stretch waited in the local queue; the first after it sent them.
    EXPECT_EQ(max_pending, 2 * (kStartAt - kStopAt));
    HistoryWriter& writer = form->History().Writer();
    writer.Flush();
    EXPECT_EQ(writer.Pending(), 0);
    EXPECT_TRUE(writer.Available()) << writer.Reason().toStdString();

    QStringList ids;
    QStringList actions;
    {
        QSqlDatabase db = server->Connect(QStringLiteral("soak_check"), address.database);
        ASSERT_TRUE(db.isOpen()) << db.lastError().text().toStdString();
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec(QStringLiteral("SELECT id, action FROM events ORDER BY seq")));
        while (query.next()) {
            ids << query.value(0).toString();
            actions << query.value(1).toString();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("soak_check"));
    QStringList expected_actions;
    for (const Expected& e : expected)
        expected_actions << QString::fromLatin1(
            HistoryActionName(e.action).data(),
            static_cast<int>(HistoryActionName(e.action).size()));
    ASSERT_EQ(actions.join(' ').toStdString(), expected_actions.join(' ').toStdString());
    HistoryStore store(address);
    ASSERT_TRUE(store.Available()) << store.Reason().toStdString();
    for (int i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(i);
        const std::optional<ParameterImage> set = store.SetOf(ids[i]);
        ASSERT_TRUE(set.has_value());
        EXPECT_TRUE(SamePages(*set, expected[i].set));
    }
    HistoryStore queue(HistoryQueueFolder(form->History().Place()));
    EXPECT_EQ(queue.CountRows(QStringLiteral("events")), 0);
    // Nothing went to the local history file.
    EXPECT_FALSE(QDir(config.filePath(QStringLiteral("history")))
                     .exists(QString::fromLatin1(HistoryStore::kFileName)));
}

}  // namespace
}  // namespace fenrola
