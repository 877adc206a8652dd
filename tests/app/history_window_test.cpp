// The History window on a store filled with a small table of events: the list newest first with
// its texts, each filter and the search, a note shown at once and then found by the search, the
// kept set compared with the editor's and with another event's, put into the editor as one undo
// step, saved as a parameter file equal to the kept set and programmed into the unit through the
// window's Program; the commands of an event without a set are off, a kept set waits while a
// transfer runs, an unavailable history says why, and the window fits a netbook's screen in
// every language.

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QStatusBar>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <mutex>

#include "app/history_list_model.h"
#include "app/history_window.h"
#include "app/workshop_history.h"
#include "editor/compare_dialog.h"
#include "editor/editor.h"
#include "form_fixture.h"
#include "history/history_place.h"
#include "history/history_store.h"
#include "model/image_layout.h"
#include "model/parameter_file.h"
#include "model/target_file.h"
#include "pg_server.h"

namespace fenrola {
namespace {

constexpr int kCell = MapCell(kJetTp, 5, 3);
constexpr int kOtherType = 19;  // Yamaha YZF-R6 03-

qint64 At(int day, int hour = 10) {
    return QDateTime(QDate(2026, 3, day), QTime(hour, 0)).toMSecsSinceEpoch();
}

class HistoryWindowTest : public testing::FormFixture {
  protected:
    // The window on a history holding e1 (oldest) to e5 (newest).
    void Start(QStringList arguments = {"ENGLISH"}) {
        dialog_open = [this](QDialog& opened) {
            auto* compare = qobject_cast<CompareDialog*>(&opened);
            ASSERT_NE(compare, nullptr);
            shown.push_back(compare->Comparison());
            auto* list = opened.findChild<QTableWidget*>("TableCompareList");
            names = list ? QStringList{list->horizontalHeaderItem(3)->text(),
                                       list->horizontalHeaderItem(4)->text()}
                         : QStringList{};
        };
        Create(arguments);
        unit.memory() = form->Image();
        base = form->Image();
        set_a = base;
        set_a[kCell] = 130;
        set_a[kLimiter1] = static_cast<std::uint8_t>(base[kLimiter1] + 5);
        set_b = base;
        set_b[kLimiter1] = static_cast<std::uint8_t>(base[kLimiter1] + 9);
        HistoryStore store(form->History().Folder());
        ASSERT_TRUE(store.Available()) << store.Reason().toStdString();
        const UnitIdentity fnr{"FNR", 7, " 7. 3.2003", "09:05", ""};
        const UnitIdentity abc{"ABC", 5, " 1. 1.2004", "10:00", "Works"};
        const auto add = [&](const char* id, int day, HistoryAction action,
                             std::optional<UnitIdentity> who, std::optional<ParameterImage> set,
                             const char* file, const char* note) {
            HistoryEvent event;
            event.id = QLatin1String(id);
            event.time_ms = At(day);
            event.action = action;
            event.unit = who;
            if (set) {
                event.set = set;
                event.bike_type = (*set)[kBike];
            }
            event.file = QLatin1String(file);
            event.note = QString::fromUtf8(note);
            return event;
        };
        std::vector<HistoryEvent> events = {
            add("e1", 1, HistoryAction::Read, fnr, set_a, "", "Novák, 4AB 1234"),
            add("e2", 2, HistoryAction::Program, fnr, set_b, "", ""),
            add("e3", 3, HistoryAction::Open, std::nullopt, base, "/sets/winter.ign", ""),
            add("e4", 4, HistoryAction::RideLog, abc, std::nullopt, "/logs/ride_0304.csv", ""),
            add("e5", 5, HistoryAction::Verify, abc, set_b, "", "mileage 12000"),
        };
        events[1].TakeResult(Msg::ProgramOk, false);
        events[2].bike_type = kOtherType;
        events[4].TakeResult(Msg::VerifyError, true);
        for (const HistoryEvent& event : events) ASSERT_TRUE(store.Record(event));
    }
    void Open() {
        Action("MenuHistory")->trigger();
        dialog = form->findChild<QDialog*>("HistoryWindow");
        ASSERT_NE(dialog, nullptr);
        table = dialog->findChild<QTableView*>("TableHistory");
        ASSERT_NE(table, nullptr);
        Settle();
    }
    void Settle() { SettleHistory(); }
    QAction* Action(const char* name) { return form->findChild<QAction*>(QLatin1String(name)); }
    template <typename T>
    T* In(const char* name) {
        T* c = dialog->findChild<T*>(QLatin1String(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    const HistoryListModel& List() { return *form->HistoryView().List(); }
    QStringList Ids() {
        QStringList ids;
        for (const HistoryEvent& e : List().Events()) ids << e.id;
        return ids;
    }
    QString Cell(const char* id, int column) {
        const int row = List().RowOf(QLatin1String(id));
        return List().index(row, column).data().toString();
    }
    void Choose(QStringList ids) {
        QItemSelection selection;
        for (const QString& id : ids) {
            const int row = List().RowOf(id);
            ASSERT_GE(row, 0) << id.toStdString();
            selection.select(List().index(row, 0), List().index(row, 1));
        }
        table->selectionModel()->select(
            selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    void Click(const char* button) {
        auto* b = In<QPushButton>(button);
        ASSERT_TRUE(b->isEnabled()) << button;
        b->click();
        Settle();
    }
    bool UntilTransferEnds(int limit = 600) {
        for (int i = 0; i < limit && form->SessionPart().Transfer().Running(); ++i) Tick();
        return !form->SessionPart().Transfer().Running();
    }
    static ParameterImage Pages(ParameterImage image) {
        for (int i = 0; i < kPageSize; ++i) image[i] = 0;
        return image;
    }

    ParameterImage base, set_a, set_b;
    QDialog* dialog = nullptr;
    QTableView* table = nullptr;
    std::vector<SetComparison> shown;
    QStringList names;  // of the two sets, as the compare list's columns say
};

TEST_F(HistoryWindowTest, opens_listingEventsNewestFirstWithTheirTexts) {
    Start();
    EXPECT_EQ(Action("MenuHistory")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_H));
    Open();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isModal());
    EXPECT_EQ(dialog->windowTitle(), "History of sets");
    EXPECT_EQ(Ids(), (QStringList{"e5", "e4", "e3", "e2", "e1"}));
    EXPECT_EQ(table->model()->headerData(0, Qt::Horizontal).toString(), "Time");
    EXPECT_EQ(Cell("e5", HistoryListModel::kAction), "Verify");
    EXPECT_EQ(Cell("e5", HistoryListModel::kResult), "Verify error!");
    EXPECT_EQ(Cell("e4", HistoryListModel::kAction), "Ride log");
    EXPECT_EQ(Cell("e4", HistoryListModel::kUnit), "ABC05 · Works");
    EXPECT_EQ(Cell("e4", HistoryListModel::kFile), "ride_0304.csv");
    EXPECT_EQ(Cell("e3", HistoryListModel::kType), "Yamaha YZF-R6 03-");
    EXPECT_EQ(Cell("e3", HistoryListModel::kUnit), "");
    EXPECT_EQ(Cell("e1", HistoryListModel::kUnit), "FNR07");
    EXPECT_EQ(Cell("e1", HistoryListModel::kNote), "Novák, 4AB 1234");
    EXPECT_EQ(Cell("e1", HistoryListModel::kTime),
              QLocale(QLocale::English, QLocale::UnitedKingdom)
                  .toString(QDateTime::fromMSecsSinceEpoch(At(1)), QLocale::ShortFormat));
    EXPECT_EQ(In<QLabel>("LabelHistoryStatus")->text(), "5 events shown");
}

TEST_F(HistoryWindowTest, filtersAndSearch_listTheMatchingEvents) {
    Start();
    Open();
    auto* unit_edit = In<QLineEdit>("EditHistoryUnit");
    auto* type = In<QComboBox>("ComboHistoryType");
    auto* action = In<QComboBox>("ComboHistoryAction");
    auto* from = In<QDateEdit>("DateHistoryFrom");
    auto* to = In<QDateEdit>("DateHistoryTo");
    auto* search = In<QLineEdit>("EditHistorySearch");
    EXPECT_EQ(type->itemText(0), "(all)");
    EXPECT_EQ(from->text(), "any");
    const QDate any = from->date();
    struct Case {
        const char* name;
        const char* unit;
        int type;  // BIKE, -1 all
        std::optional<HistoryAction> action;
        int from_day;  // 0 any
        int to_day;
        const char* search;
        QStringList ids;
    };
    const int base_type = base[kBike];
    const Case cases[] = {
        {"nothing set", "", -1, {}, 0, 0, "", {"e5", "e4", "e3", "e2", "e1"}},
        {"unit by name", "abc", -1, {}, 0, 0, "", {"e5", "e4"}},
        {"unit by name and version", "FNR07", -1, {}, 0, 0, "", {"e2", "e1"}},
        {"motorcycle type", "", kOtherType, {}, 0, 0, "", {"e3"}},
        {"the other type", "", base_type, {}, 0, 0, "", {"e5", "e2", "e1"}},
        {"action", "", -1, HistoryAction::Program, 0, 0, "", {"e2"}},
        {"dates, the last day whole", "", -1, {}, 2, 3, "", {"e3", "e2"}},
        {"from a day on", "", -1, {}, 4, 0, "", {"e5", "e4"}},
        {"up to a day", "", -1, {}, 0, 1, "", {"e1"}},
        {"search in a note", "", -1, {}, 0, 0, "novák", {"e1"}},
        {"search in a file", "", -1, {}, 0, 0, "ride_03", {"e4"}},
        {"search in an identification text", "", -1, {}, 0, 0, "works", {"e5", "e4"}},
        {"filters combine", "abc", -1, HistoryAction::Verify, 0, 0, "", {"e5"}},
        {"nothing matches", "", -1, HistoryAction::Tuning, 0, 0, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unit_edit->setText(QString::fromUtf8(c.unit));
        type->setCurrentIndex(c.type < 0 ? 0 : type->findData(c.type));
        action->setCurrentIndex(c.action ? action->findData(static_cast<int>(*c.action)) : 0);
        from->setDate(c.from_day ? QDate(2026, 3, c.from_day) : any);
        to->setDate(c.to_day ? QDate(2026, 3, c.to_day) : any);
        search->setText(QString::fromUtf8(c.search));
        Settle();
        EXPECT_EQ(Ids(), c.ids);
    }
}

TEST_F(HistoryWindowTest, note_showsAtOnceAndIsFoundBySearch) {
    Start();
    Open();
    Choose({"e2"});
    auto* note = In<QLineEdit>("EditHistoryNote");
    EXPECT_EQ(note->text(), "");
    // The writer held up: the note is listed before it is on disk, through a reading of the
    // list too.
    std::mutex mutex;
    std::condition_variable released;
    bool go = false;
    form->History().Writer().Post([&](HistoryStore&) {
        std::unique_lock lock(mutex);
        released.wait(lock, [&] { return go; });
    });
    note->setText("Dvořák, registration 2B7 9999, 23 000 km");
    QTest::keyClick(note, Qt::Key_Return);
    EXPECT_EQ(Cell("e2", HistoryListModel::kNote), "Dvořák, registration 2B7 9999, 23 000 km");
    form->HistoryView().Refresh();
    Settle();
    EXPECT_EQ(Cell("e2", HistoryListModel::kNote), "Dvořák, registration 2B7 9999, 23 000 km");
    {
        std::lock_guard lock(mutex);
        go = true;
    }
    released.notify_all();
    form->History().Writer().Flush();
    In<QLineEdit>("EditHistorySearch")->setText("2B7 9999");
    Settle();
    EXPECT_EQ(Ids(), QStringList{"e2"});
    Choose({"e2"});
    EXPECT_EQ(note->text(), "Dvořák, registration 2B7 9999, 23 000 km");
    // Kept on disk for the next time.
    HistoryStore store(form->History().Folder());
    HistoryFilter filter;
    filter.note = "Dvořák";
    const auto found = store.Query(filter);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].id, "e2");
}

TEST_F(HistoryWindowTest, compare_withEditorAndBetweenEvents_showsTheRightSets) {
    Start();
    Open();
    Choose({"e1"});
    Click("ButtonHistoryCompareEditor");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(FormatComparison(shown[0]), FormatComparison(CompareSets(base, set_a)));
    EXPECT_FALSE(shown[0].Identical());
    EXPECT_EQ(names[0], "editor");
    EXPECT_TRUE(names[1].startsWith("Read of ")) << names[1].toStdString();

    // The older first: the list reads as what changed since.
    Choose({"e2", "e1"});
    EXPECT_FALSE(In<QPushButton>("ButtonHistoryCompareEditor")->isEnabled());
    Action("ActionHistoryCompareEvents")->trigger();
    Settle();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(FormatComparison(shown[1]), FormatComparison(CompareSets(set_a, set_b)));
    EXPECT_TRUE(names[0].startsWith("Read of ")) << names[0].toStdString();
    EXPECT_TRUE(names[1].startsWith("Program of ")) << names[1].toStdString();
    EXPECT_EQ(form->Image(), base);  // comparing leaves the editor alone
}

TEST_F(HistoryWindowTest, putIntoEditor_isOneUndoStep) {
    Start();
    Open();
    const int steps = form->EditorPart().History().Steps();
    Choose({"e1"});
    Click("ButtonHistoryPut");
    EXPECT_EQ(Pages(form->Image()), Pages(set_a));
    EXPECT_EQ(form->EditorPart().History().Steps(), steps + 1);
    EXPECT_EQ(Action("MenuUndo")->text(), "&Undo history set");
    EXPECT_TRUE(form->SetModified());
    Action("MenuUndo")->trigger();
    EXPECT_EQ(form->Image(), base);
}

TEST_F(HistoryWindowTest, saveAsFile_writesTheKeptSetAndKeepsTheSave) {
    Start();
    Open();
    const QString path = config.filePath("kept.ign");
    dialogs.file_answer = path;
    Choose({"e1"});
    Click("ButtonHistorySave");
    std::ifstream in(path.toStdString(), std::ios::binary);
    const auto saved = LoadParameterSet(in);
    ASSERT_TRUE(saved.has_value());
    const SetComparison comparison = CompareSets(set_a, *saved, SetOrigin::kHeld, SetOrigin::kFile);
    EXPECT_TRUE(comparison.Identical()) << FormatComparison(comparison);
    EXPECT_EQ(form->Image(), base);
    form->History().Writer().Flush();
    Action("MenuHistory")->trigger();
    Settle();
    ASSERT_EQ(List().Events().front().action, HistoryAction::Save);
    EXPECT_EQ(List().Events().front().file, path);
}

// A kept set's targets come back with it: put into the editor, and written beside a file saved
// from the history; a set kept without targets leaves the editor's and is saved with the
// defaults. A read keeps the editor's targets with the set it read.
TEST_F(HistoryWindowTest, keptTargets_comeBackWithTheSet) {
    Start();
    const TargetSet kept = DefaultTargets({.fullLoadMilli = 810, .highSpeedMilli = 20});
    {
        HistoryStore store(form->History().Folder());
        HistoryEvent event = HistoryEvent::Make(HistoryAction::Save);
        event.id = QStringLiteral("e6");
        event.time_ms = At(6);
        event.TakeImage(set_b);
        event.unit.reset();
        event.targets = kept;
        ASSERT_TRUE(store.Record(event)) << store.Reason().toStdString();
    }
    Open();
    const TargetSet mine = DefaultTargets({.partLoadMilli = 980});
    form->Targets() = mine;
    Choose({"e1"});
    Click("ButtonHistoryPut");
    EXPECT_EQ(Pages(form->Image()), Pages(set_a));
    EXPECT_EQ(form->Targets(), mine);
    Choose({"e6"});
    Click("ButtonHistoryPut");
    EXPECT_EQ(Pages(form->Image()), Pages(set_b));
    EXPECT_EQ(form->Targets(), kept);

    const QString with = config.filePath("with.ign");
    dialogs.file_answer = with;
    Click("ButtonHistorySave");
    EXPECT_EQ(ReadTargetFile(TargetFilePath(with.toStdString())).targets, kept);
    const QString without = config.filePath("without.ign");
    dialogs.file_answer = without;
    Choose({"e1"});
    Click("ButtonHistorySave");
    const TargetFileRead defaults = ReadTargetFile(TargetFilePath(without.toStdString()));
    EXPECT_EQ(defaults.state, TargetFileState::Read);
    EXPECT_EQ(defaults.targets, DefaultTargets());

    dialog->close();
    form->Targets() = mine;
    ReadAndKeep();
    HistoryStore store(form->History().Folder());
    HistoryFilter reads;
    reads.action = HistoryAction::Read;
    const std::vector<HistoryEvent> found = store.Query(reads);
    ASSERT_FALSE(found.empty());
    EXPECT_GT(found.front().time_ms, At(6));
    EXPECT_EQ(store.TargetsOf(found.front().id), mine);
}

TEST_F(HistoryWindowTest, program_putsTheSetIntoTheEditorAndProgramsTheUnit) {
    Start();
    Open();
    Choose({"e1"});
    Click("ButtonHistoryProgram");
    EXPECT_EQ(dialogs.questions.size(), 1);
    ASSERT_TRUE(form->SessionPart().Transfer().Running());
    ASSERT_TRUE(UntilTransferEnds());
    EXPECT_EQ(Pages(unit.memory()), Pages(set_a));
    EXPECT_EQ(Pages(form->Image()), Pages(set_a));

    // Declined: neither the editor nor the unit changes.
    dialogs.answer = Dialogs::Answer::No;
    Choose({"e2"});
    Click("ButtonHistoryProgram");
    EXPECT_FALSE(form->SessionPart().Transfer().Running());
    EXPECT_EQ(Pages(form->Image()), Pages(set_a));
}

TEST_F(HistoryWindowTest, eventWithoutSet_hasTheSetCommandsOff) {
    Start();
    Open();
    const char* const commands[] = {"ButtonHistoryCompareEditor", "ButtonHistoryPut",
                                    "ButtonHistorySave", "ButtonHistoryProgram"};
    Choose({"e4"});
    for (const char* name : commands) EXPECT_FALSE(In<QPushButton>(name)->isEnabled()) << name;
    EXPECT_FALSE(Action("ActionHistoryPut")->isEnabled());
    EXPECT_TRUE(In<QLineEdit>("EditHistoryNote")->isEnabled());  // a note is still welcome
    Choose({"e5", "e4"});
    EXPECT_FALSE(In<QPushButton>("ButtonHistoryCompareEvents")->isEnabled());
    Choose({"e5"});
    for (const char* name : commands) EXPECT_TRUE(In<QPushButton>(name)->isEnabled()) << name;
    Choose({});
    EXPECT_FALSE(In<QLineEdit>("EditHistoryNote")->isEnabled());
}

TEST_F(HistoryWindowTest, whileATransferRuns_aKeptSetWaits) {
    Start();
    Open();
    Action("MenuRead")->trigger();
    ASSERT_TRUE(form->SessionPart().Transfer().Running());
    const ParameterImage before = form->Image();
    Choose({"e1"});
    for (const char* name : {"ButtonHistoryPut", "ButtonHistoryProgram"}) {
        SCOPED_TRACE(name);
        form->statusBar()->clearMessage();
        Click(name);
        EXPECT_EQ(form->statusBar()->currentMessage(),
                  "A kept set cannot be used while a transfer or the tuning runs.");
        EXPECT_EQ(form->Image(), before);
    }
    EXPECT_TRUE(dialogs.questions.isEmpty());
}

// Answers come through the event loop: until then the list stays as it was and the status line
// says it is reading; a command goes on once its set has come, unless another is asked, the choice
// changed or the window closed meanwhile.
TEST_F(HistoryWindowTest, whileReading_theListStaysAndACommandWaitsForItsSet) {
    Start();
    Open();
    auto* status = In<QLabel>("LabelHistoryStatus");
    In<QLineEdit>("EditHistorySearch")->setText("novák");
    EXPECT_TRUE(form->HistoryView().Reading());
    EXPECT_EQ(status->text(), "Reading the history…");
    EXPECT_EQ(Ids(), (QStringList{"e5", "e4", "e3", "e2", "e1"}));
    Settle();
    EXPECT_EQ(Ids(), QStringList{"e1"});
    EXPECT_EQ(status->text(), "1 events shown");
    In<QLineEdit>("EditHistorySearch")->clear();
    Settle();

    struct Case {
        const char* name;
        std::function<void()> meanwhile;
        const char* said;  // on the status bar; empty: nothing
        bool put;          // the set went into the editor
    };
    const Case cases[] = {
        {"nothing else", [] {}, "", true},
        {"a second command", [this] { In<QPushButton>("ButtonHistoryPut")->click(); },
         "The set of the previous command is still being read.", true},
        {"another choice", [this] { Choose({"e5"}); }, "", false},
        {"the window closed", [this] { dialog->close(); }, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form->Image() = base;
        form->statusBar()->clearMessage();
        Open();
        Choose({"e1"});
        In<QPushButton>("ButtonHistoryPut")->click();
        EXPECT_EQ(form->Image(), base);  // not before the set has come
        c.meanwhile();
        EXPECT_EQ(form->statusBar()->currentMessage(), QString::fromUtf8(c.said));
        Settle();
        EXPECT_EQ(Pages(form->Image()), Pages(c.put ? set_a : base));
    }
}

TEST_F(HistoryWindowTest, unavailableHistory_saysWhyInsteadOfAList) {
    ASSERT_TRUE(QDir().mkpath(config.filePath("history/history.sqlite")));
    Create({"ENGLISH"});
    Open();
    auto* reason = In<QLabel>("LabelHistoryReason");
    EXPECT_TRUE(reason->isVisible());
    EXPECT_TRUE(reason->text().startsWith("The history is unavailable: "))
        << reason->text().toStdString();
    EXPECT_TRUE(reason->text().contains("not a regular file")) << reason->text().toStdString();
    EXPECT_FALSE(table->isVisible());
}

// Nothing recorded yet, and the file perhaps still being made: an empty history, not an
// unavailable one.
TEST_F(HistoryWindowTest, freshFolder_listsNoEventsAndNoFault) {
    Create({"ENGLISH"});
    Open();
    EXPECT_FALSE(In<QLabel>("LabelHistoryReason")->isVisible())
        << In<QLabel>("LabelHistoryReason")->text().toStdString();
    EXPECT_TRUE(table->isVisible());
    EXPECT_EQ(In<QLabel>("LabelHistoryStatus")->text(), "0 events shown");
    EXPECT_TRUE(Ids().isEmpty());
}

TEST_F(HistoryWindowTest, eachLanguage_hasItsTextsAndFitsANetbookScreen) {
    Start();
    struct Case {
        const char* item;
        const char* title;
        const char* put;
    };
    const Case cases[] = {{"MenuCzech", "Historie sad", "Vložit do edito&ru"},
                          {"MenuGerman", "Verlauf der Parametersätze", "In den Edito&r übernehmen"},
                          {"MenuEnglish", "History of sets", "Put into edito&r"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        Action(c.item)->trigger();
        Open();
        EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(In<QPushButton>("ButtonHistoryPut")->text(), QString::fromUtf8(c.put));
        const QSize least = dialog->minimumSizeHint();
        EXPECT_LE(least.width(), 1024);
        EXPECT_LE(least.height(), 600 - 48);  // the title bar and a panel
        EXPECT_LE(dialog->width(), 1024);
    }
}

TEST_F(HistoryWindowTest, languageChangedWhileOpen_isFollowedAtOnce) {
    Start();
    Open();
    Action("MenuGerman")->trigger();  // the History window stays open in front
    EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("Verlauf der Parametersätze"));
    EXPECT_EQ(In<QPushButton>("ButtonHistoryPut")->text(),
              QString::fromUtf8("In den Edito&r übernehmen"));
    Action("MenuEnglish")->trigger();
}

}  // namespace
}  // namespace fenrola

namespace fenrola {
namespace {

// On a server, what the server has not taken yet is listed too, marked, with its set usable; once
// sent, it is listed once, unmarked.
class QueuedHistoryWindow : public testing::FormFixture {
  protected:
    void OpenHistory() {
        Control<QAction>("MenuHistory")->trigger();
        SettleHistory();
    }
    const HistoryListModel& List() { return *form->HistoryView().List(); }
    QStringList Ids() {
        QStringList ids;
        for (const HistoryEvent& e : List().Events()) ids << e.id;
        return ids;
    }
    QStringList Waiting() {
        QStringList ids;
        for (int row = 0; row < List().rowCount(); ++row)
            if (List().Waiting(row)) ids << List().Event(row).id;
        return ids;
    }
    QString Status() { return Control<QLabel>("LabelHistoryStatus")->text(); }
};

TEST_F(QueuedHistoryWindow, serverStopped_listsTheWaitingEventsMarkedAndUsable) {
    FENROLA_PG_SERVER_OR_SKIP(server);
    const HistoryServer address = server->NewDatabase();
    history_address = address.Display().toUtf8();
    Create({"ENGLISH"});
    form->History().Writer().Flush();
    Tick();
    ReadAndKeep();  // on the server
    HistoryStore store(address);
    ASSERT_TRUE(store.Available()) << store.Reason().toStdString();
    ASSERT_EQ(store.Query({}).size(), 1u);
    const QString on_server = store.Query({})[0].id;

    ASSERT_TRUE(server->Stop()) << server->LastError().toStdString();
    unit.memory()[MapCell(kJetTp, 2, 2)] ^= 0x11;  // the second read keeps another set
    ReadAndKeep();
    ASSERT_EQ(form->History().Writer().Pending(), 1);
    OpenHistory();
    ASSERT_EQ(List().rowCount(), 1);
    const QString waiting = List().Event(0).id;
    EXPECT_NE(waiting, on_server);
    EXPECT_EQ(Waiting(), QStringList{waiting});
    EXPECT_EQ(List().index(0, HistoryListModel::kResult).data().toString(),
              "Verify OK (waiting for the server)");
    EXPECT_EQ(List().index(0, HistoryListModel::kTime).data(Qt::ToolTipRole).toString(),
              "This event waits in the local queue until the server takes it.");
    EXPECT_TRUE(Status().startsWith("The history's server does not answer. "))
        << Status().toStdString();
    // The server's reason, long as it is, wraps: the window stays within a netbook's screen.
    EXPECT_LE(form->HistoryView().Dialog()->minimumSizeHint().width(), 1024);

    // Its set comes from the queue: saved as a file, it is the unit's.
    const QString path = config.filePath("waiting.ign");
    dialogs.file_answer = path;
    auto* table = Control<QTableView>("TableHistory");
    table->selectRow(0);
    auto* save = Control<QPushButton>("ButtonHistorySave");
    ASSERT_TRUE(save->isEnabled());
    save->click();
    SettleHistory();
    std::ifstream in(path.toStdString(), std::ios::binary);
    const auto saved = LoadParameterSet(in);
    ASSERT_TRUE(saved.has_value()) << form->statusBar()->currentMessage().toStdString();
    const SetComparison comparison =
        CompareSets(unit.memory(), *saved, SetOrigin::kHeld, SetOrigin::kFile);
    EXPECT_TRUE(comparison.Identical()) << FormatComparison(comparison);

    // The server back and the queue sent: each listed once, none marked.
    ASSERT_TRUE(server->Start()) << server->LastError().toStdString();
    {
        HistoryStore queue(HistoryQueueFolder(form->History().Place()));
        HistoryStore again(address);
        ASSERT_GE(SendQueuedEvents(queue, again), 1);
    }
    form->HistoryView().Refresh();
    SettleHistory();
    const QStringList ids = Ids();
    EXPECT_EQ(ids.count(waiting), 1) << ids.join(", ").toStdString();
    EXPECT_EQ(ids.count(on_server), 1) << ids.join(", ").toStdString();
    EXPECT_TRUE(Waiting().isEmpty()) << Waiting().join(", ").toStdString();
    EXPECT_EQ(List().index(List().RowOf(waiting), HistoryListModel::kResult).data().toString(),
              "Verify OK");
    EXPECT_TRUE(Status().endsWith("events shown")) << Status().toStdString();
}

// A server that takes the connection and never answers (a listening socket nobody accepts on):
// the window opens at once saying it reads, and the tool closes while the read runs.
TEST_F(QueuedHistoryWindow, serverThatNeverAnswers_holdsNeitherTheWindowNorItsEnd) {
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
        GTEST_SKIP() << "libqt6sql6-psql is not installed (scripts/deps.sh installs it)";
    test::SilentServer silent;
    ASSERT_TRUE(silent.Ok());
    history_address = silent.Address().Display().toUtf8();
    Create({"ENGLISH"});
    Control<QAction>("MenuHistory")->trigger();
    EXPECT_TRUE(form->HistoryView().Reading());
    EXPECT_EQ(Status(), "Reading the history…");
    EXPECT_EQ(List().rowCount(), 0);
    form.reset();  // the reader and the writer end within their connect timeout
}

}  // namespace
}  // namespace fenrola
