// The window's history of sets against the simulated unit: every Read, Verify and Program keeps
// its event with the unit, the set and the result (a failed read keeps no set, a failed program
// the set it sent), a read for comparing is a read of the unit, files opened and saved are kept;
// Program of a unit whose set is not known in this connection reads a restore point first, not
// after a Read, not with the setting off (then the wire carries only the specified program), and
// not at all when that read fails; after a Read the status bar recognises the unit; and a history
// that cannot be used is said in the status bar while the transfers work on.
#include <pwd.h>
#include <unistd.h>

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTabWidget>

#include "app/edit_menu.h"
#include "app/workshop_history.h"
#include "editor/editor.h"
#include "form_fixture.h"
#include "history/history_schema.h"
#include "history/history_store.h"
#include "history/ride_log_events.h"
#include "link/qt_text.h"
#include "model/image_layout.h"

namespace fenrola {
namespace {

bool SamePages(const ParameterImage& a, const ParameterImage& b) {
    for (int i = kPageSize; i < kImageSize; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

class WorkshopHistoryWindow : public testing::FormFixture {
  protected:
    QString HistoryDir() { return config.filePath(QStringLiteral("history")); }
    QString Message() { return Control<QLabel>("LabelHlaseni")->text(); }
    QString StatusBar() { return form->statusBar()->currentMessage(); }
    QAction* Action(const char* name) { return Control<QAction>(name); }
    // Ticks until no transfer runs (at most `limit` ticks).
    void RunTransfer(int limit = 200) {
        for (int i = 0; i < limit && form->SessionPart().Transfer().Running(); ++i) Tick();
    }
    // Everything the window recorded, newest first, with each event's set read back.
    std::vector<HistoryEvent> Events() {
        form->History().Writer().Flush();
        HistoryStore store(HistoryDir());
        EXPECT_TRUE(store.Available()) << store.Reason().toStdString();
        std::vector<HistoryEvent> events = store.Query({});
        for (HistoryEvent& e : events) e.set = store.SetOf(e.id);
        return events;
    }
    // The window's answers posted back from the writer's thread.
    void Settle() {
        form->History().Writer().Flush();
        QCoreApplication::processEvents();
    }
    // A set the editor holds that differs from the unit's.
    void EditorSetDiffers() {
        form->Image()[kLimiter1] = static_cast<std::uint8_t>(unit.memory()[kLimiter1] ^ 0x05);
        form->EditorPart().ShowImage();
    }
    std::uint32_t Requests(std::uint8_t command) const { return unit.counters().requests[command]; }
};

// Each transfer's event: the action, the unit as it answered, the set and the result.
TEST_F(WorkshopHistoryWindow, eachTransfer_keepsItsActionUnitSetAndResult) {
    enum class Start { Read, Verify, Program };
    struct Case {
        const char* name;
        Start start;
        std::uint8_t silent;  // a request the unit ignores; 0 none
        HistoryAction action;
        const char* result;
        bool failed;
        bool unit_known;  // the identity page answered in this connection
        bool set_kept;    // else none
    };
    const Case cases[] = {
        {"read", Start::Read, 0, HistoryAction::Read, "Verify OK", false, true, true},
        {"read, page 3 unanswered", Start::Read, 0x43, HistoryAction::Read, "Read error!", true,
         true, false},
        {"read, identity unanswered", Start::Read, 0x40, HistoryAction::Read, "Read error!", true,
         false, false},
        {"verify", Start::Verify, 0, HistoryAction::Verify, "Verify OK", false, false, true},
        {"verify, page 2 unanswered", Start::Verify, 0x42, HistoryAction::Verify, "Verify error!",
         true, false, true},
        {"program", Start::Program, 0, HistoryAction::Program, "Verify OK", false, true, true},
        {"program, page 4 unanswered", Start::Program, 0x04, HistoryAction::Program,
         "Program error!", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unit = sim::SimUnit{};
        if (c.silent) unit.faults().silentCommands = {c.silent};
        config.remove();
        ASSERT_TRUE(QDir().mkpath(config.path()));
        Create({"ENGLISH"});
        RestorePointOff();
        const ParameterImage unit_before = unit.memory();
        if (c.start == Start::Program) EditorSetDiffers();
        if (c.start == Start::Verify) form->Image() = unit.memory();  // the unit's set
        form->EditorPart().ShowImage();
        const ParameterImage editor_before = form->Image();
        switch (c.start) {
            case Start::Read:
                Action("MenuRead")->trigger();
                break;
            case Start::Verify:
                Action("MenuVerify")->trigger();
                break;
            case Start::Program:
                Action("MenuProgram")->trigger();
                break;
        }
        RunTransfer();
        const std::vector<HistoryEvent> events = Events();
        ASSERT_EQ(events.size(), 1u);
        const HistoryEvent& e = events[0];
        EXPECT_EQ(e.action, c.action);
        EXPECT_EQ(e.result, QString::fromLatin1(c.result));
        EXPECT_EQ(e.Failed(), c.failed);
        EXPECT_EQ(e.port, "COM1");
        EXPECT_EQ(e.device, devices.value(0));
        EXPECT_EQ(e.unit.has_value(), c.unit_known);
        if (c.unit_known && e.unit) {
            EXPECT_EQ(*e.unit, UnitIdentityOf(unit.memory()));
        }
        ASSERT_EQ(e.set.has_value(), c.set_kept);
        if (c.set_kept) {
            // A read keeps what it read, the others what the window sent.
            const ParameterImage& expected = c.start == Start::Read ? unit_before : editor_before;
            EXPECT_TRUE(SamePages(*e.set, expected));
            EXPECT_EQ(e.bike_type, expected[kBike]);
        }
        form.reset();
    }
}

TEST_F(WorkshopHistoryWindow, openAndSave_keepTheFileAndTheSet) {
    Create({"ENGLISH"});
    EditorSetDiffers();
    const QString path = config.filePath("bike.ign");
    dialogs.file_answer = path;
    Action("MenuSave")->trigger();
    const ParameterImage saved = form->Image();
    form->Image()[kLimiter1] = static_cast<std::uint8_t>(form->Image()[kLimiter1] + 1);
    Action("MenuOpen")->trigger();
    const std::vector<HistoryEvent> events = Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].action, HistoryAction::Save);
    EXPECT_EQ(events[0].action, HistoryAction::Open);
    for (const HistoryEvent& e : events) {
        EXPECT_EQ(e.file, path);
        EXPECT_FALSE(e.Failed());
        EXPECT_FALSE(e.unit.has_value());  // a file is no unit
        ASSERT_TRUE(e.set.has_value());
        EXPECT_TRUE(SamePages(*e.set, saved));
    }
}

TEST_F(WorkshopHistoryWindow, readForComparing_isAReadOfTheUnitWithItsSet) {
    Create({"ENGLISH"});
    EditorSetDiffers();
    dialog_open = [](QDialog&) {};
    Action("MenuCompareUnit")->trigger();
    RunTransfer();
    const std::vector<HistoryEvent> events = Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].action, HistoryAction::Read);
    EXPECT_EQ(events[0].result, "Verify OK");
    ASSERT_TRUE(events[0].set.has_value());
    EXPECT_TRUE(SamePages(*events[0].set, unit.memory()));
    EXPECT_FALSE(SamePages(form->Image(), unit.memory()));  // the editor kept its own
}

// A tuning run is kept when it is switched off, with its journal; the ride log when the port
// closes. Both with the editor's set at their end.
TEST_F(WorkshopHistoryWindow, tuningRunAndRideLog_areKeptWhenTheyEnd) {
    Create({"ENGLISH"});
    unit.memory() = form->Image();
    Action("MenuRead")->trigger();  // the unit answers with its identity
    RunTransfer();
    const UnitIdentity identity = UnitIdentityOf(unit.memory());
    unit.engine().probe().SetNoiseMv(0);
    unit.engine().Hold(4000, 30, 50);
    // The log and its journal open on their own thread, long before a real run's first move.
    for (int i = 0; i < 50 && form->RideLog().JournalPath().isEmpty(); ++i) {
        Tick();
        form->RideLog().Drain();
    }
    ASSERT_FALSE(form->RideLog().JournalPath().isEmpty());
    const int cell = MapCell(kJetTp, 5, 3);
    Control<QTabWidget>("PageControl1")->setCurrentIndex(1);
    Control<QCheckBox>("CheckBoxLadeniPovoleno")->click();
    Control<QCheckBox>("CheckBoxLadeniOn")->click();
    const std::uint8_t start = form->Image()[cell];
    for (int i = 0; i < 2000 && form->Image()[cell] == start; ++i) Tick();
    ASSERT_NE(form->Image()[cell], start);
    EXPECT_EQ(Events().size(), 1u);  // the read: the run and the log go on
    Control<QCheckBox>("CheckBoxLadeniOn")->click();
    Tick();
    const ParameterImage tuned = form->Image();
    form->RideLog().Drain();
    const QString log = form->RideLog().FilePath();
    const QString journal = form->RideLog().JournalPath();
    ASSERT_FALSE(log.isEmpty());
    form->MenuCom1Click(2);  // the port closes, and the log with it
    std::vector<HistoryEvent> events = Events();
    ASSERT_EQ(events.size(), 3u);
    events.pop_back();  // the read
    const struct {
        const HistoryEvent& event;
        HistoryAction action;
        QString file;
    } expected[] = {{events[1], HistoryAction::Tuning, journal},
                    {events[0], HistoryAction::RideLog, log}};
    for (const auto& [e, action, file] : expected) {
        SCOPED_TRACE(std::string(HistoryActionName(action)));
        EXPECT_EQ(e.action, action);
        EXPECT_EQ(e.file, file);
        EXPECT_EQ(e.port, "COM1");
        // Kept though the port closed (and the unit was forgotten) before the log ended.
        EXPECT_EQ(e.unit, std::optional<UnitIdentity>(identity));
        ASSERT_TRUE(e.span_start_ms && e.span_length_ms);
        EXPECT_LE(*e.span_start_ms, e.time_ms);
        EXPECT_EQ(*e.span_start_ms + *e.span_length_ms, e.time_ms);
        ASSERT_TRUE(e.set.has_value());
        EXPECT_TRUE(SamePages(*e.set, tuned));
    }
    // The log's event has the id a later start would give it: never a second one.
    EXPECT_EQ(events[0].id, RideLogEventId(log));
    form.reset();
    Create({"ENGLISH"});
    EXPECT_EQ(Events().size(), 3u);
}

TEST_F(WorkshopHistoryWindow, programOfAnUnreadUnit_keepsARestorePointThenProgramsAsBefore) {
    Create({"ENGLISH"});
    ASSERT_TRUE(Action("MenuRestorePoint")->isChecked());
    EditorSetDiffers();
    const ParameterImage unit_before = unit.memory();
    const ParameterImage editor = form->Image();
    Action("MenuProgram")->trigger();
    EXPECT_EQ(StatusBar(), "Reading the unit's set for the restore point…");
    EXPECT_EQ(form->SessionPart().Transfer().Mode(), TransferMode::Read);
    EXPECT_NE(Message(), "Read device:");  // the result line is the editor's, not the read's
    RunTransfer();
    EXPECT_EQ(Message(), "Program device: OK");
    EXPECT_EQ(StatusBar(), "Restore point kept, programming.");
    EXPECT_TRUE(SamePages(unit.memory(), editor));
    // The read (six pages, five verified), then the program (six pages, five verified): pages 1
    // to 5 are asked for three times.
    for (std::uint8_t page = 0; page <= 5; ++page) {
        EXPECT_EQ(Requests(0x40 + page), page == 0 ? 1u : 3u) << int(page);
        EXPECT_EQ(Requests(0x00 + page), 1u) << int(page);
    }
    const std::vector<HistoryEvent> events = Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].action, HistoryAction::RestorePoint);
    EXPECT_EQ(events[0].action, HistoryAction::Program);
    ASSERT_TRUE(events[1].set && events[0].set);
    EXPECT_TRUE(SamePages(*events[1].set, unit_before));
    EXPECT_TRUE(SamePages(*events[0].set, editor));
    ASSERT_TRUE(events[1].unit.has_value());
    EXPECT_EQ(*events[1].unit, UnitIdentityOf(unit_before));
    EXPECT_EQ(events[1].result, "Verify OK");
}

// A set known in this connection is not read again; with the setting off the wire carries the
// specified program alone, and the setting survives a restart.
TEST_F(WorkshopHistoryWindow, noRestorePoint_afterAReadOrWithTheSettingOff) {
    struct Case {
        const char* name;
        bool read_first;
        bool setting_on;
    };
    const Case cases[] = {{"after a read", true, true}, {"setting off", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unit = sim::SimUnit{};
        config.remove();
        ASSERT_TRUE(QDir().mkpath(config.path()));
        Create({"ENGLISH"});
        if (!c.setting_on) RestorePointOff();
        if (c.read_first) {
            Action("MenuRead")->trigger();
            RunTransfer();
        }
        EditorSetDiffers();
        Action("MenuProgram")->trigger();
        EXPECT_EQ(form->SessionPart().Transfer().Mode(), TransferMode::Program);
        RunTransfer();
        EXPECT_EQ(Message(), "Program device: OK");
        const std::uint32_t reads = c.read_first ? 1u : 0u;
        for (std::uint8_t page = 0; page <= 5; ++page) {
            EXPECT_EQ(Requests(0x40 + page), page == 0 ? reads : reads * 2 + 1) << int(page);
            EXPECT_EQ(Requests(0x00 + page), 1u) << int(page);
        }
        std::vector<HistoryAction> actions;
        for (const HistoryEvent& e : Events()) actions.push_back(e.action);
        std::vector<HistoryAction> expected{HistoryAction::Program};
        if (c.read_first) expected.push_back(HistoryAction::Read);
        EXPECT_EQ(actions, expected);
        form->close();
        form.reset();
        Create({"ENGLISH"});
        EXPECT_EQ(Action("MenuRestorePoint")->isChecked(), c.setting_on);
        form.reset();
    }
}

TEST_F(WorkshopHistoryWindow, restorePointUnreadable_programDoesNotStartAndSaysWhy) {
    unit.faults().silentCommands = {0x43};
    Create({"ENGLISH"});
    EditorSetDiffers();
    const ParameterImage unit_before = unit.memory();
    Action("MenuProgram")->trigger();
    RunTransfer();
    QCoreApplication::processEvents();  // the box opens once the tick has returned
    const QString why =
        "Not programmed: the restore point could not be read (Read error!). The Device menu's "
        "item “Restore point before Program” turns it off.";
    EXPECT_EQ(StatusBar(), why);
    EXPECT_EQ(dialogs.messages, QStringList{why});
    EXPECT_EQ(form->SessionPart().Transfer().Mode(), TransferMode::None);
    for (std::uint8_t page = 0; page <= 5; ++page) EXPECT_EQ(Requests(page), 0u) << int(page);
    EXPECT_TRUE(SamePages(unit.memory(), unit_before));
    // The history says why Program did not run: a failed restore point that keeps no set.
    const std::vector<HistoryEvent> events = Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].action, HistoryAction::RestorePoint);
    EXPECT_TRUE(events[0].Failed());
    EXPECT_EQ(events[0].result, QStringLiteral("Read error!"));
    EXPECT_FALSE(events[0].set.has_value());
}

TEST_F(WorkshopHistoryWindow, programAfterChange_ofAnUnreadUnit_keepsARestorePointFirst) {
    Create({"ENGLISH"});
    const ParameterImage unit_before = unit.memory();
    EditorSetDiffers();
    Control<QCheckBox>("CheckBoxProgHned")->click();
    EXPECT_EQ(form->SessionPart().Transfer().Mode(), TransferMode::Read);
    RunTransfer();
    EXPECT_EQ(Message(), "Program device: OK");
    EXPECT_TRUE(SamePages(unit.memory(), form->Image()));
    EXPECT_EQ(Requests(0x40), 1u);
    const std::vector<HistoryEvent> events = Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].action, HistoryAction::RestorePoint);
    ASSERT_TRUE(events[1].set.has_value());
    EXPECT_TRUE(SamePages(*events[1].set, unit_before));
    EXPECT_EQ(events[0].action, HistoryAction::Program);
    // The unit's set is known now: the next change programs at once.
    form->Image()[kLimiter1] = static_cast<std::uint8_t>(form->Image()[kLimiter1] + 1);
    form->EditorPart().ShowImage();
    form->EditorPart().AfterEdit();
    EXPECT_EQ(form->SessionPart().Transfer().Mode(), TransferMode::Program);
}

TEST_F(WorkshopHistoryWindow, undoWhileTheRestorePointIsRead_isRefusedAsDuringProgram) {
    Create({"ENGLISH"});
    EditorSetDiffers();
    form->EditorPart().Settle();
    Action("MenuProgram")->trigger();
    ASSERT_TRUE(form->SessionPart().Transfer().Running());
    const ParameterImage before = form->Image();
    form->Edit().MenuUndoClick();
    EXPECT_TRUE(SamePages(form->Image(), before));
    EXPECT_EQ(StatusBar(), Said(kEnglish, Msg::UndoRefused));
}

// After a read the status bar says whether the unit was seen and how its set stands; the result
// line keeps "Verify OK".
TEST_F(WorkshopHistoryWindow, readOfAUnit_isRecognisedByItsKeptEvents) {
    constexpr qint64 kEarlier = 1'700'000'000'000;
    struct Case {
        const char* name;
        int language;
        std::optional<HistoryAction> kept;  // none: nothing kept for the unit
        bool same_set;
        QString expected;
    };
    const QString en = WorkshopHistory::When(kEnglish, kEarlier);
    const QString cs = WorkshopHistory::When(kCzech, kEarlier);
    const QString de = WorkshopHistory::When(kGerman, kEarlier);
    const Case cases[] = {
        {"never seen", kEnglish, std::nullopt, false, "Unit FNR07 not seen before"},
        {"same set, programmed", kEnglish, HistoryAction::Program, true,
         "Unit FNR07 last seen " + en + "; set as programmed on " + en},
        {"same set, read", kEnglish, HistoryAction::Read, true,
         "Unit FNR07 last seen " + en + "; set as read on " + en},
        {"changed set", kEnglish, HistoryAction::Program, false,
         "Unit FNR07 last seen " + en + "; set changed since " + en},
        {"Czech, same set", kCzech, HistoryAction::Program, true,
         "Jednotka FNR07 naposledy viděna " + cs + "; sada jako při programování dne " + cs},
        {"German, changed set", kGerman, HistoryAction::Program, false,
         "Einheit FNR07 zuletzt gesehen am " + de + "; Satz seit " + de + " geändert"},
    };
    const char* arguments[] = {"CESKY", "ENGLISH", "DEUTSCH"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        config.remove();
        ASSERT_TRUE(QDir().mkpath(config.path()));
        if (c.kept) {
            HistoryStore store(HistoryDir());
            HistoryEvent e = HistoryEvent::Make(*c.kept);
            e.time_ms = kEarlier;
            ParameterImage set = unit.memory();
            if (!c.same_set) set.at(3, 7) ^= 0x10;
            e.TakeImage(set);
            ASSERT_TRUE(store.Record(e));
        }
        Create({arguments[c.language]});
        Action("MenuRead")->trigger();
        RunTransfer();
        Settle();
        EXPECT_EQ(StatusBar().toStdString(), c.expected.toStdString());
        EXPECT_EQ(Message(), Said(c.language, Msg::VerifyOk));
        EXPECT_TRUE(Shown("LabelHlaseni"));
        form.reset();
    }
}

TEST(WorkshopHistoryTexts, datesAreWrittenAsEachLanguageWritesThem) {
    const qint64 at = QDateTime(QDate(2026, 12, 3), QTime(9, 5)).toMSecsSinceEpoch();
    EXPECT_EQ(WorkshopHistory::When(kCzech, at), "3. 12. 2026 9:05");
    EXPECT_EQ(WorkshopHistory::When(kEnglish, at), "3 Dec 2026 09:05");
    EXPECT_EQ(WorkshopHistory::When(kGerman, at), "03.12.2026 09:05");
}

QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A history that cannot be used is said with its reason; reading and programming work on.
TEST_F(WorkshopHistoryWindow, unavailableHistory_isSaidAndTransfersWorkOn) {
    struct Case {
        const char* name;
        void (*prepare)(const QString& folder);
        const char* said;  // the start of the status bar's line
        bool restore_point_kept;
    };
    const Case cases[] = {
        {"folder is a file",
         [](const QString& folder) {
             QFile f(folder);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         },
         "History unavailable: its folder cannot be made. ", false},
        {"newer schema",
         [](const QString& folder) {
             { HistoryStore make(folder); }
             {
                 QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "newer");
                 db.setDatabaseName(QDir(folder).filePath(HistoryStore::kFileName));
                 ASSERT_TRUE(db.open());
                 ASSERT_TRUE(QSqlQuery(db).exec(
                     QStringLiteral("INSERT INTO schema_migrations VALUES (%1, 0)")
                         .arg(kHistorySchemaVersion + 1)));
                 db.close();
             }
             QSqlDatabase::removeDatabase("newer");
         },
         "History unavailable: the history file was written by a newer version of the tool and "
         "is left untouched. ",
         false},
        {"damaged file",
         [](const QString& folder) {
             QDir().mkpath(folder);
             QFile f(QDir(folder).filePath(HistoryStore::kFileName));
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(QByteArray(5000, 'x'));
         },
         "The history file was damaged: it was moved to ", true},
        // Made only as root: left exactly as it is.
        {"history of another user",
         [](const QString& folder) {
             { HistoryStore make(folder); }
             const passwd* nobody = ::getpwnam("nobody");
             ASSERT_NE(nobody, nullptr);
             ASSERT_EQ(
                 ::chown(
                     QFile::encodeName(QDir(folder).filePath(HistoryStore::kFileName)).constData(),
                     nobody->pw_uid, nobody->pw_gid),
                 0);
         },
         "History unavailable: the history file or its folder belongs to another user or lies "
         "where another user could have put it; it is left untouched. ",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool foreign = std::string(c.name) == "history of another user";
        if (foreign && ::geteuid() != 0) continue;
        unit = sim::SimUnit{};
        config.remove();
        ASSERT_TRUE(QDir().mkpath(config.path()));
        c.prepare(HistoryDir());
        const QString file = QDir(HistoryDir()).filePath(HistoryStore::kFileName);
        const QByteArray before = foreign ? ReadBytes(file) : QByteArray();
        Create({"ENGLISH"});
        form->History().Writer().Flush();
        Tick();
        EXPECT_TRUE(StatusBar().startsWith(QString::fromUtf8(c.said))) << StatusBar().toStdString();
        EXPECT_GT(StatusBar().size(), static_cast<qsizetype>(strlen(c.said)));  // and why
        Action("MenuRead")->trigger();
        RunTransfer();
        EXPECT_EQ(Message(), "Verify OK");
        // A new unit's set is not known: the restore point is read, then the program runs.
        form->SessionPart().ForgetUnitSet();
        EditorSetDiffers();
        Action("MenuProgram")->trigger();
        RunTransfer();
        EXPECT_EQ(Message(), "Program device: OK");
        EXPECT_TRUE(SamePages(unit.memory(), form->Image()));
        EXPECT_EQ(StatusBar(), c.restore_point_kept
                                   ? "Restore point kept, programming."
                                   : "The unit's set was read, but the restore point cannot be "
                                     "kept: the history is unavailable. Programming.");
        form.reset();
        if (foreign) {
            EXPECT_EQ(ReadBytes(file), before);
            EXPECT_FALSE(QFile::exists(file + QStringLiteral("-wal")));
        }
    }
}

// A write that fails later (as on a full disk) is said once, not for every event.
TEST_F(WorkshopHistoryWindow, failingWrites_areSaidOnceUntilWritingWorksAgain) {
    Create({"ENGLISH"});
    form->History().Writer().Flush();
    const auto trigger = [this](bool on) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "full");
        db.setDatabaseName(QDir(HistoryDir()).filePath(HistoryStore::kFileName));
        ASSERT_TRUE(db.open());
        ASSERT_TRUE(QSqlQuery(db).exec(
            on ? QStringLiteral("CREATE TRIGGER full BEFORE INSERT ON events BEGIN "
                                "SELECT RAISE(ABORT, 'database or disk is full'); END")
               : QStringLiteral("DROP TRIGGER full")));
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("full");
    };
    trigger(true);
    const auto said = [this] {
        int n = 0;
        for (const auto& entry : form->Messages().Entries())
            if (entry.text.startsWith("History not recorded: ")) ++n;
        return n;
    };
    for (int i = 0; i < 3; ++i) {
        Action("MenuRead")->trigger();
        RunTransfer();
        form->History().Writer().Flush();
        Tick();
    }
    EXPECT_EQ(said(), 1);
    bool with_reason = false;
    for (const auto& entry : form->Messages().Entries())
        with_reason = with_reason || (entry.text.startsWith("History not recorded: ") &&
                                      entry.text.contains("disk is full"));
    EXPECT_TRUE(with_reason);
    trigger(false);
    Action("MenuRead")->trigger();
    RunTransfer();
    form->History().Writer().Flush();
    Tick();
    EXPECT_EQ(form->History().Writer().Pending(), 0);
    EXPECT_EQ(Events().size(), 4u);  // the held events written with the last
    trigger(true);
    Action("MenuRead")->trigger();
    RunTransfer();
    form->History().Writer().Flush();
    Tick();
    EXPECT_EQ(said(), 2);  // a new failure after writing worked again
}

// A window killed while it recorded leaves its log without an event: the next start records it,
// once, however often the window starts; a log that has its event (as older versions made it, by
// its file), a tuning journal and a log of this window are left alone.
TEST_F(WorkshopHistoryWindow, rideLogOfAKilledWindow_isRecordedAtTheNextStartOnce) {
    const QString logs = config.filePath(QStringLiteral("logs"));
    ASSERT_TRUE(QDir().mkpath(logs));
    const auto write = [&](const QString& name, const QDateTime& changed) {
        QFile file(QDir(logs).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("time_ms;rpm\n0;1200\n");
        file.close();  // written out before the time is set
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        ASSERT_TRUE(file.setFileTime(changed, QFileDevice::FileModificationTime));
    };
    const QDateTime start = QDateTime::currentDateTime().addSecs(-3600);
    const QDateTime started = QDateTime::fromString(start.toString("yyyy-MM-dd_HH-mm-ss"),
                                                    QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
    const QString killed = start.toString("yyyy-MM-dd_HH-mm-ss") + QStringLiteral(".csv");
    const QString closed =
        start.addDays(-2).toString("yyyy-MM-dd_HH-mm-ss") + QStringLiteral(".csv");
    write(killed, start.addSecs(600));
    write(start.toString("yyyy-MM-dd_HH-mm-ss") + QStringLiteral(".tuning.csv"),
          start.addSecs(600));
    write(closed, start.addDays(-2).addSecs(60));
    {
        HistoryStore store(HistoryDir());
        HistoryEvent old = HistoryEvent::Make(HistoryAction::RideLog);
        old.time_ms = start.addDays(-2).addSecs(61).toMSecsSinceEpoch();
        old.file = QDir(logs).filePath(closed);
        ASSERT_TRUE(store.Record(old));
    }
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        Create({"ENGLISH"});
        const std::vector<HistoryEvent> events = Events();
        ASSERT_EQ(events.size(), 2u);
        const HistoryEvent& left = events[0];
        EXPECT_EQ(left.action, HistoryAction::RideLog);
        EXPECT_EQ(left.file, QDir(logs).filePath(killed));
        EXPECT_EQ(left.time_ms, start.addSecs(600).toMSecsSinceEpoch());
        EXPECT_EQ(left.span_start_ms, started.toMSecsSinceEpoch());
        EXPECT_EQ(left.span_length_ms,
                  600'000 + start.toMSecsSinceEpoch() - started.toMSecsSinceEpoch());
        EXPECT_FALSE(left.Failed());
        EXPECT_EQ(events[1].file, QDir(logs).filePath(closed));
        form.reset();
    }
}

}  // namespace
}  // namespace fenrola
