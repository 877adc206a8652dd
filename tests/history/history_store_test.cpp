// The history store on a real SQLite file in a temporary folder and, for what both share, on a
// database of a real PostgreSQL server: each kind of event read back whole, sets stored once, a
// repeated id kept once, the filters of Query, searches that ignore the case of every letter, the
// schema made from nothing and opened again unchanged, a first-version file brought up to date, a
// damaged file moved aside with its bytes intact, a newer schema refused without a byte changed, an
// unusable place failing softly, and two stores writing at once. Each action keeps its stored
// name.

#include <gtest/gtest.h>

#include <unistd.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QVariant>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "history/history_check_marks.h"
#include "history/history_event.h"
#include "history/history_schema.h"
#include "history/history_search.h"
#include "history/history_store.h"
#include "model/image_layout.h"
#include "pg_server.h"

namespace fenrola {

void PrintTo(const UnitIdentity& unit, std::ostream* out) {
    *out << '{' << unit.name.toStdString() << ' ' << unit.version << " '" << unit.date.toStdString()
         << "' '" << unit.time.toStdString() << "' '" << unit.text.toStdString() << "'}";
}

namespace {

// A set whose parameter pages follow `seed`, of a unit named by `name` and `version`.
ParameterImage MakeImage(int seed, const char* name = "FNR", int version = 7) {
    ParameterImage image;
    for (int i = kPageSize; i < kImageSize; ++i) image[i] = static_cast<std::uint8_t>(i * 7 + seed);
    for (int i = 0; i < kIdentityNameLength; ++i) image[kIdentityName + i] = name[i];
    image[kIdentityVersion] = static_cast<std::uint8_t>(version);
    image[kIdentityDay] = 7;
    image[kIdentityMonth] = 32;  // March
    image[kIdentityYear] = 3;
    image[kIdentityHour] = 9;
    image[kIdentityMinute] = 5;
    image[kBike] = static_cast<std::uint8_t>(seed % 29);
    return image;
}

// Pages 1 to 5 of an image; page 0 is not part of a stored set.
ParameterImage SetPart(ParameterImage image) {
    for (int i = 0; i < kPageSize; ++i) image[i] = 0;
    return image;
}

// A stored set's bytes (pages 1 to 5) as the image SetOf gives back.
ParameterImage ImageOfBytes(const QByteArray& bytes) {
    ParameterImage image;
    for (int i = 0; i < bytes.size(); ++i)
        image[kPageSize + i] = static_cast<std::uint8_t>(bytes[i]);
    return image;
}

HistoryEvent MakeEvent(const QString& id, qint64 time_ms, HistoryAction action,
                       const std::optional<ParameterImage>& image = std::nullopt) {
    HistoryEvent event;
    event.id = id;
    event.time_ms = time_ms;
    event.action = action;
    if (image) event.TakeImage(*image);
    return event;
}

QByteArray FileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

std::vector<QString> Ids(const std::vector<HistoryEvent>& events) {
    std::vector<QString> ids;
    for (const HistoryEvent& e : events) ids.push_back(e.id);
    return ids;
}

class HistoryStoreTest : public ::testing::Test {
  protected:
    QString Folder() const { return dir_.path(); }
    QString FilePath() const { return dir_.filePath(QString::fromLatin1(HistoryStore::kFileName)); }
    QTemporaryDir dir_;
};

enum class BackEnd { Sqlite, Postgres };

void PrintTo(BackEnd back_end, std::ostream* out) {
    *out << (back_end == BackEnd::Sqlite ? "SQLite" : "PostgreSQL");
}

// The behaviours both databases share: each test runs on a new SQLite file and on a new database
// of the test's PostgreSQL server.
class HistoryBackEndTest : public ::testing::TestWithParam<BackEnd> {
  protected:
    void SetUp() override {
        if (GetParam() == BackEnd::Postgres) {
            FENROLA_PG_SERVER_OR_SKIP(server);
            server_ = server->NewDatabase();
            pg_ = server;
        }
    }
    // Whether the history has its search index, read through a connection of its own.
    bool HasSearchIndex() {
        const QString name = QStringLiteral("search_index_probe");
        bool has = false;
        {
            QSqlDatabase db = pg_ ? pg_->Connect(name, server_->database)
                                  : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            if (!pg_) db.setDatabaseName(dir_.filePath(HistoryStore::kFileName));
            has = (db.isOpen() || db.open()) && HistoryHasSearchIndex(db);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        return has;
    }
    HistoryStore& Open() {
        if (GetParam() == BackEnd::Sqlite)
            store_ = std::make_unique<HistoryStore>(dir_.path());
        else
            store_ = std::make_unique<HistoryStore>(*server_);
        EXPECT_TRUE(store_->Available()) << store_->Reason().toStdString();
        return *store_;
    }
    QTemporaryDir dir_;
    std::optional<HistoryServer> server_;
    test::PgServer* pg_ = nullptr;
    std::unique_ptr<HistoryStore> store_;
};

INSTANTIATE_TEST_SUITE_P(BackEnds, HistoryBackEndTest,
                         ::testing::Values(BackEnd::Sqlite, BackEnd::Postgres),
                         [](const ::testing::TestParamInfo<BackEnd>& param) {
                             return param.param == BackEnd::Sqlite ? "Sqlite" : "Postgres";
                         });

TEST(UnitIdentityTest, pageZero_givesNameVersionDateTimeAndText) {
    ParameterImage image = MakeImage(1);
    UnitIdentity unit = UnitIdentityOf(image);
    EXPECT_EQ(unit, (UnitIdentity{"FNR", 7, " 7. 3.2003", "09:05", ""}));
    const char text[] = "Race 2003";
    for (int i = 0; text[i] != 0; ++i) image[kIdentityText + i] = text[i];
    unit = UnitIdentityOf(image);
    EXPECT_EQ(unit, (UnitIdentity{"FNR", 7, " 7. 3.2003", "09:05", "Race 2003"}));
}

TEST(HistoryEventTest, transferResult_keepsTheEnglishTextAndWhetherItFailed) {
    struct Case {
        Msg msg;
        bool failed;
        const char* text;
    };
    for (const Case& c :
         {Case{Msg::VerifyOk, false, "Verify OK"}, Case{Msg::VerifyError, true, "Verify error!"},
          Case{Msg::ReadError, true, "Read error!"}}) {
        HistoryEvent event = HistoryEvent::Make(HistoryAction::Verify);
        event.TakeResult(c.msg, c.failed);
        EXPECT_EQ(event.result, QString::fromLatin1(c.text));
        EXPECT_EQ(event.Failed(), c.failed) << c.text;
    }
}

TEST(HistoryEventTest, folder_isTheDataFolderWhenSetElseTheUsersDataLocation) {
    const QByteArray old = qgetenv("FENROLA04_DATA_DIR");
    qputenv("FENROLA04_DATA_DIR", "/tmp/bench-data");
    EXPECT_EQ(HistoryFolder(), QStringLiteral("/tmp/bench-data"));
    qunsetenv("FENROLA04_DATA_DIR");
    EXPECT_TRUE(HistoryFolder().endsWith(QStringLiteral("/fenrola04")))
        << HistoryFolder().toStdString();
    if (!old.isEmpty()) qputenv("FENROLA04_DATA_DIR", old);
}

TEST_P(HistoryBackEndTest, eachAction_readsBackWithItsUnitSetAndResult) {
    const HistoryAction actions[] = {HistoryAction::Read,    HistoryAction::Verify,
                                     HistoryAction::Program, HistoryAction::Open,
                                     HistoryAction::Save,    HistoryAction::Tuning,
                                     HistoryAction::RideLog, HistoryAction::RestorePoint};
    HistoryStore& store = Open();
    ASSERT_TRUE(store.Available()) << store.Reason().toStdString();
    int seed = 0;
    for (HistoryAction action : actions) {
        SCOPED_TRACE(std::string(HistoryActionName(action)));
        ++seed;
        HistoryEvent event = HistoryEvent::Make(action);
        event.TakeImage(MakeImage(seed));
        event.result_code = seed % 3;
        event.result = QStringLiteral("result %1").arg(seed);
        event.port = QStringLiteral("COM2");
        event.device = QStringLiteral("/dev/ttyUSB0");
        event.file = QStringLiteral("/data/logs/ride %1.csv").arg(seed);
        event.span_start_ms = 1'700'000'000'000 + seed;
        event.span_length_ms = 60'000 * seed;
        event.note = QStringLiteral("Kolín – škoda %1").arg(seed);
        ASSERT_TRUE(store.Record(event)) << store.Reason().toStdString();

        HistoryFilter filter;
        filter.action = action;
        const std::vector<HistoryEvent> found = store.Query(filter);
        ASSERT_EQ(found.size(), 1u);
        const HistoryEvent& back = found[0];
        EXPECT_EQ(back.id, event.id);
        EXPECT_EQ(back.time_ms, event.time_ms);
        EXPECT_EQ(back.action, action);
        EXPECT_EQ(back.result_code, event.result_code);
        EXPECT_EQ(back.result, event.result);
        EXPECT_EQ(back.port, event.port);
        EXPECT_EQ(back.device, event.device);
        EXPECT_EQ(back.unit, event.unit);
        EXPECT_EQ(back.bike_type, seed % 29);
        EXPECT_EQ(back.file, event.file);
        EXPECT_EQ(back.span_start_ms, event.span_start_ms);
        EXPECT_EQ(back.span_length_ms, event.span_length_ms);
        EXPECT_EQ(back.note, event.note);
        EXPECT_EQ(back.set_hash.size(), 64);
        EXPECT_EQ(store.SetOf(event.id), SetPart(MakeImage(seed)));
    }
}

TEST_P(HistoryBackEndTest, eventWithoutUnitOrSet_readsBackWithNone) {
    HistoryStore& store = Open();
    HistoryEvent event = MakeEvent(QStringLiteral("plain"), 5, HistoryAction::Open);
    ASSERT_TRUE(store.Record(event));
    const std::vector<HistoryEvent> found = store.Query({});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_FALSE(found[0].unit);
    EXPECT_FALSE(found[0].bike_type);
    EXPECT_FALSE(found[0].span_start_ms);
    EXPECT_TRUE(found[0].set_hash.isEmpty());
    EXPECT_FALSE(store.SetOf(event.id));
    EXPECT_EQ(store.CountRows(QStringLiteral("sets")), 0);
}

TEST_P(HistoryBackEndTest, identicalSets_areStoredOnce) {
    HistoryStore& store = Open();
    // Another unit (page 0) with the same parameter pages is the same set.
    ASSERT_TRUE(store.Record(MakeEvent("a", 1, HistoryAction::Read, MakeImage(1))));
    ASSERT_TRUE(store.Record(MakeEvent("b", 2, HistoryAction::Program, MakeImage(1))));
    ASSERT_TRUE(store.Record(MakeEvent("c", 3, HistoryAction::Save, MakeImage(1, "XYZ", 9))));
    EXPECT_EQ(store.CountRows(QStringLiteral("sets")), 1);
    ParameterImage changed = MakeImage(1);
    changed.at(5, 99) ^= 1;  // the last byte of the set
    ASSERT_TRUE(store.Record(MakeEvent("d", 4, HistoryAction::Save, changed)));
    EXPECT_EQ(store.CountRows(QStringLiteral("sets")), 2);
    EXPECT_EQ(store.CountRows(QStringLiteral("events")), 4);
    EXPECT_EQ(store.SetOf("c"), SetPart(MakeImage(1)));
    EXPECT_EQ(store.SetOf("d"), SetPart(changed));
}

TEST_P(HistoryBackEndTest, sameIdRecordedTwice_isOneEventAsFirstRecorded) {
    HistoryStore& store = Open();
    HistoryEvent event = MakeEvent("once", 10, HistoryAction::Program, MakeImage(2));
    event.note = QStringLiteral("first");
    ASSERT_TRUE(store.Record(event));
    event.note = QStringLiteral("retry");
    event.set = MakeImage(3);
    EXPECT_TRUE(store.Record(event));  // a retry is not a failure
    const std::vector<HistoryEvent> found = store.Query({});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].note, QStringLiteral("first"));
    EXPECT_EQ(store.SetOf("once"), SetPart(MakeImage(2)));
}

TEST_P(HistoryBackEndTest, query_filtersAndOrdersNewestFirst) {
    HistoryStore& store = Open();
    struct Row {
        const char* id;
        qint64 time_ms;
        HistoryAction action;
        const char* name;
        int seed;  // the set's BIKE is seed % 29
        const char* note;
        const char* text;  // identification text
    };
    const Row rows[] = {
        {"r1", 1000, HistoryAction::Read, "FNR", 1, "cold start", ""},
        {"p1", 2000, HistoryAction::Program, "FNR", 1, "after the race", ""},
        {"r2", 3000, HistoryAction::Read, "ABC", 2, "100% tuned", ""},
        {"t1", 4000, HistoryAction::Tuning, "ABC", 2, "", "Works team"},
        {"l1", 5000, HistoryAction::RideLog, "FNR", 3, "Rain_test", ""},
    };
    for (const Row& row : rows) {
        ParameterImage image = MakeImage(row.seed, row.name);
        for (int i = 0; row.text[i] != 0; ++i) image[kIdentityText + i] = row.text[i];
        HistoryEvent event = MakeEvent(row.id, row.time_ms, row.action, image);
        event.note = QString::fromUtf8(row.note);
        ASSERT_TRUE(store.Record(event));
    }
    struct Case {
        const char* name;
        HistoryFilter filter;
        std::vector<QString> ids;
    };
    auto filter = [](auto set) {
        HistoryFilter f;
        set(f);
        return f;
    };
    const Case cases[] = {
        {"all, newest first", {}, {"l1", "t1", "r2", "p1", "r1"}},
        {"unit by name", filter([](HistoryFilter& f) { f.unit = "fnr"; }), {"l1", "p1", "r1"}},
        {"unit by name and version", filter([](HistoryFilter& f) { f.unit = "ABC07"; }), {"r2"}},
        {"unit by identification text", filter([](HistoryFilter& f) { f.unit = "works"; }), {"t1"}},
        {"motorcycle type", filter([](HistoryFilter& f) { f.bike_type = 2; }), {"t1", "r2"}},
        {"action", filter([](HistoryFilter& f) { f.action = HistoryAction::Read; }), {"r2", "r1"}},
        {"since inclusive, until exclusive",
         filter([](HistoryFilter& f) {
             f.since_ms = 2000;
             f.until_ms = 4000;
         }),
         {"r2", "p1"}},
        {"note text", filter([](HistoryFilter& f) { f.note = "RACE"; }), {"p1"}},
        {"percent in a note is literal", filter([](HistoryFilter& f) { f.note = "0%"; }), {"r2"}},
        {"underscore in a note is literal",
         filter([](HistoryFilter& f) { f.note = "n_t"; }),
         {"l1"}},
        {"filters combine",
         filter([](HistoryFilter& f) {
             f.unit = "FNR";
             f.action = HistoryAction::Read;
         }),
         {"r1"}},
        {"id by its beginning", filter([](HistoryFilter& f) { f.id_prefix = "r"; }), {"r2", "r1"}},
        {"whole id", filter([](HistoryFilter& f) { f.id_prefix = "P1"; }), {"p1"}},
        {"id's beginning only, not its middle",
         filter([](HistoryFilter& f) { f.id_prefix = "1"; }),
         {}},
        {"percent in an id is literal", filter([](HistoryFilter& f) { f.id_prefix = "%1"; }), {}},
        {"limit keeps the newest", filter([](HistoryFilter& f) { f.limit = 2; }), {"l1", "t1"}},
        {"nothing matches", filter([](HistoryFilter& f) { f.note = "snow"; }), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Ids(store.Query(c.filter)), c.ids);
    }
}

// The search box's text: one word found in whichever field holds it, and with the other filters.
TEST_P(HistoryBackEndTest, queryText_matchesNoteUnitOrFile) {
    HistoryStore& store = Open();
    struct Row {
        const char* id;
        qint64 time_ms;
        HistoryAction action;
        const char* name;
        const char* text;  // identification text
        const char* file;
        const char* note;
    };
    const Row rows[] = {
        {"n1", 1000, HistoryAction::Read, "FNR", "", "", "Novak, 4 AB 1234"},
        {"f1", 2000, HistoryAction::Save, "FNR", "", "/sets/novak_winter.ign", ""},
        {"u1", 3000, HistoryAction::Read, "ABC", "Novak racing", "", ""},
        {"x1", 4000, HistoryAction::Program, "XYZ", "", "/sets/other.ign", "new jets"},
    };
    for (const Row& row : rows) {
        ParameterImage image = MakeImage(1, row.name);
        for (int i = 0; row.text[i] != 0; ++i) image[kIdentityText + i] = row.text[i];
        HistoryEvent event = MakeEvent(row.id, row.time_ms, row.action, image);
        event.file = QString::fromUtf8(row.file);
        event.note = QString::fromUtf8(row.note);
        ASSERT_TRUE(store.Record(event));
    }
    struct Case {
        const char* name;
        const char* text;
        std::optional<HistoryAction> action;
        std::vector<QString> ids;
    };
    const Case cases[] = {
        {"in a note, a file and an identification text", "NOVAK", {}, {"u1", "f1", "n1"}},
        {"by name and version", "xyz07", {}, {"x1"}},
        {"in a file only", "winter", {}, {"f1"}},
        {"in a note only", "1234", {}, {"n1"}},
        {"with an action", "novak", HistoryAction::Read, {"u1", "n1"}},
        {"underscore is literal", "k_w", {}, {"f1"}},
        {"nothing matches", "snow", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HistoryFilter filter;
        filter.text = QString::fromUtf8(c.text);
        filter.action = c.action;
        EXPECT_EQ(Ids(store.Query(filter)), c.ids);
    }
}

// Every letter's case is ignored, not only A to Z: Czech and German names in notes, in the unit's
// identification text (Windows-1250 on the unit) and name, and in file names; diacritics count.
TEST_P(HistoryBackEndTest, search_ignoresTheCaseOfEveryLetter) {
    HistoryStore& store = Open();
    struct Row {
        const char* id;
        const char* name;  // Windows-1250, as on the unit
        const char* text;  // identification text, Windows-1250
        const char* file;  // UTF-8, as the others below
        const char* note;
    };
    const Row rows[] = {
        {"n1", "FNR", "", "", "Jan Novák, 4AB 1234"},
        {"n2", "FNR", "", "", "Herr MÜLLER, Hauptstraße 5"},
        {"n3", "FNR", "", "", "100% Žluťoučký_kůň"},
        {"u1", "FNR", "\xC8\x45RN\xDD z\xE1vody", "", ""},
        {"u2", "\xD6ST", "", "", ""},
        {"f1", "FNR", "", "/sady/Šťastný_ZIMA.ign", ""},
        {"s1", "FNR", "", "", ""},  // its note is set afterwards
    };
    qint64 time_ms = 1000;
    for (const Row& row : rows) {
        ParameterImage image = MakeImage(1, row.name);
        for (int i = 0; row.text[i] != 0; ++i) image[kIdentityText + i] = row.text[i];
        HistoryEvent event = MakeEvent(row.id, time_ms += 1000, HistoryAction::Read, image);
        event.file = QString::fromUtf8(row.file);
        event.note = QString::fromUtf8(row.note);
        ASSERT_TRUE(store.Record(event));
    }
    ASSERT_EQ(UnitIdentityOf(MakeImage(1, "\xD6ST")).name, QStringLiteral("ÖST"));
    ASSERT_TRUE(store.SetNote("s1", QStringLiteral("Antonín DVOŘÁK")));
    enum class Field { Note, Unit, Text };
    struct Case {
        const char* name;
        Field field;
        const char* part;
        std::vector<QString> ids;
    };
    const Case cases[] = {
        {"Czech note, lower finds mixed", Field::Note, "novák", {"n1"}},
        {"Czech note, upper finds mixed", Field::Note, "NOVÁK", {"n1"}},
        {"German note, lower finds upper", Field::Note, "müller", {"n2"}},
        {"German note, capital sharp s", Field::Note, "HAUPTSTRAẞE", {"n2"}},
        {"note with háček and ring, upper", Field::Note, "ŽLUŤOUČKÝ", {"n3"}},
        {"note set afterwards, lower", Field::Note, "dvořák", {"s1"}},
        {"diacritics are not dropped", Field::Note, "novak", {}},
        {"an accent typed apart finds it composed", Field::Note, "NOVA\xCC\x81K", {"n1"}},
        {"percent is literal", Field::Note, "0% ž", {"n3"}},
        {"percent matches nothing else", Field::Note, "1%4", {}},
        {"underscore is literal", Field::Note, "Ý_KŮ", {"n3"}},
        {"underscore matches nothing else", Field::Note, "n_vák", {}},
        {"identification text, lower", Field::Unit, "černý", {"u1"}},
        {"identification text, upper", Field::Unit, "ZÁVODY", {"u1"}},
        {"unit name, lower", Field::Unit, "öst", {"u2"}},
        {"unit name and version, lower", Field::Unit, "öst07", {"u2"}},
        {"the unit filter does not look into notes", Field::Unit, "novák", {}},
        {"search box, a note", Field::Text, "MÜLLER", {"n2"}},
        {"search box, an identification text", Field::Text, "Černý", {"u1"}},
        {"search box, a unit name", Field::Text, "Öst", {"u2"}},
        {"search box, a file", Field::Text, "šťastný_zima", {"f1"}},
        {"search box, a note set afterwards", Field::Text, "Dvořák", {"s1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HistoryFilter filter;
        QString& field = c.field == Field::Note   ? filter.note
                         : c.field == Field::Unit ? filter.unit
                                                  : filter.text;
        field = QString::fromUtf8(c.part);
        EXPECT_EQ(Ids(store.Query(filter)), c.ids);
    }
}

// The searches go through the search index where it serves them: it follows every note changed
// and every event removed (a new event may take a removed one's rowid), and a searched text is
// taken literally, also its quotes and the index's own operators; texts of one or two letters and
// texts found in many events give the same answers as the others.
TEST_P(HistoryBackEndTest, searchIndex_followsEveryChangeAndTakesTextsLiterally) {
    HistoryStore& store = Open();
    ASSERT_TRUE(HasSearchIndex());
    struct Row {
        const char* id;
        const char* note;
        const char* file;
    };
    const Row rows[] = {
        {"a1", "alpha \"quoted\" OR NEAR(x y) col:umn *", "/sady/Šťastný.ign"},
        {"a2", "gamma", ""},
        {"a3", "omega", ""},
        {"a4", "Ωμέγα kůň", ""},
        {"a5", "to be removed with a4", ""},
    };
    qint64 time_ms = 1000;
    for (const Row& row : rows) {
        HistoryEvent event = MakeEvent(row.id, time_ms += 1000, HistoryAction::Read, MakeImage(1));
        event.note = QString::fromUtf8(row.note);
        event.file = QString::fromUtf8(row.file);
        ASSERT_TRUE(store.Record(event));
    }
    ASSERT_TRUE(store.SetNote("a2", QStringLiteral("delta")));
    // The newest removed, and a new event recorded after it.
    ASSERT_TRUE(store.Remove(QStringLiteral("a3")));
    ASSERT_TRUE(store.Remove(std::vector<QString>{"a4", "a5"}));
    HistoryEvent sigma = MakeEvent("a6", time_ms += 1000, HistoryAction::Read, MakeImage(1));
    sigma.note = QStringLiteral("sigma");
    ASSERT_TRUE(store.Record(sigma));
    // Another time, so that the same text is in many events.
    for (int i = 0; i < 30; ++i) {
        HistoryEvent many = MakeEvent(QStringLiteral("m%1").arg(i, 2, 10, QLatin1Char('0')),
                                      100 + i, HistoryAction::Save, MakeImage(2));
        many.note = QStringLiteral("many the same");
        ASSERT_TRUE(store.Record(many));
    }
    const std::vector<QString> all_many = [] {
        std::vector<QString> ids;
        for (int i = 29; i >= 0; --i)
            ids.push_back(QStringLiteral("m%1").arg(i, 2, 10, QLatin1Char('0')));
        return ids;
    }();
    struct Case {
        const char* name;
        const char* text;
        std::vector<QString> ids;
    };
    const Case cases[] = {
        {"a note changed: the new text", "delta", {"a2"}},
        {"a note changed: not the old", "gamma", {}},
        {"a removed event", "omega", {}},
        {"events removed together", "removed", {}},
        {"a removed event's text in the event after it", "Ωμέγα", {}},
        {"the event after a removed one", "SIGMA", {"a6"}},
        {"quotes", "\"quoted\"", {"a1"}},
        {"a quote alone", "\"", {"a1"}},
        {"OR and NEAR are words", "\" or near(", {"a1"}},
        {"a column name and a star", "col:umn *", {"a1"}},
        {"two letters", "lp", {"a1"}},
        {"one letter", "Ť", {"a1"}},
        {"three letters", "ťas", {"a1"}},
        {"a text in many events", "same", all_many},
        {"a text in none", "snow", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HistoryFilter filter;
        filter.text = QString::fromUtf8(c.text);
        EXPECT_EQ(Ids(store.Query(filter)), c.ids);
    }
    // The newest of many, and several searched texts at once.
    HistoryFilter newest;
    newest.note = QStringLiteral("MANY");
    newest.limit = 3;
    EXPECT_EQ(Ids(store.Query(newest)), (std::vector<QString>{"m29", "m28", "m27"}));
    HistoryFilter both;
    both.note = QStringLiteral("alpha");
    both.text = QStringLiteral("šť");
    both.unit = QStringLiteral("fnr07");
    EXPECT_EQ(Ids(store.Query(both)), std::vector<QString>{"a1"});
    both.unit = QStringLiteral("abc");
    EXPECT_TRUE(store.Query(both).empty());
}

// More events than a search scans among the newest before it asks the index: whether a text fills
// the list from the newest ones or not, the answer is the newest events holding it, in time order
// (ties in the order they were kept), also across the newest ones' edge.
TEST_P(HistoryBackEndTest, search_findsTheNewestWhetherAmongTheNewestOrOlder) {
    HistoryStore& store = Open();
    constexpr int kEvents = kNewestEvents + 100;
    const auto note = [](int i) {
        QString text = QStringLiteral("event %1").arg(i);
        if (i % 100 == 0) text += QStringLiteral(" often");
        if (i >= 5 && i <= 7) text += QStringLiteral(" rare");
        if (i >= 96 && i <= 103) text += QStringLiteral(" edge");  // the newest ones begin at 100
        return text;
    };
    const QString name = QStringLiteral("bulk_events");
    {
        QSqlDatabase db = pg_ ? pg_->Connect(name, server_->database)
                              : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        if (!pg_) db.setDatabaseName(dir_.filePath(HistoryStore::kFileName));
        ASSERT_TRUE(db.isOpen() || db.open());
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec(QStringLiteral("BEGIN")));
        ASSERT_TRUE(query.prepare(QStringLiteral(
            "INSERT INTO events (id, time_ms, action, result_code, result, port, device, file, "
            "note, note_folded) VALUES (?, ?, 'read', 0, '', '', '', '', ?, ?)")));
        for (int i = 0; i < kEvents; ++i) {
            query.bindValue(0, QStringLiteral("e%1").arg(i, 5, 10, QLatin1Char('0')));
            query.bindValue(1, static_cast<qint64>(i / 2));  // two events each time
            query.bindValue(2, note(i));
            query.bindValue(3, FoldedForSearch(note(i)));
            ASSERT_TRUE(query.exec()) << query.lastError().text().toStdString();
        }
        ASSERT_TRUE(query.exec(QStringLiteral("COMMIT")));
        query = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    struct Case {
        const char* text;
        int limit;
    };
    const Case cases[] = {
        {"often", 3}, {"often", 1000}, {"RARE", 1000}, {"edge", 1},  {"edge", 4},
        {"edge", 5},  {"edge", 1000},  {"event 2", 5}, {"snow", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " limit " + std::to_string(c.limit));
        std::vector<QString> expected;
        const QString part = FoldedForSearch(QString::fromUtf8(c.text));
        for (int i = kEvents - 1; i >= 0 && static_cast<int>(expected.size()) < c.limit; --i)
            if (FoldedForSearch(note(i)).contains(part))
                expected.push_back(QStringLiteral("e%1").arg(i, 5, 10, QLatin1Char('0')));
        HistoryFilter filter;
        filter.text = QString::fromUtf8(c.text);
        filter.limit = c.limit;
        EXPECT_EQ(Ids(store.Query(filter)), expected);
    }
}

TEST_P(HistoryBackEndTest, lastForUnit_isTheNewestEventOfThatUnitWithASet) {
    HistoryStore& store = Open();
    ASSERT_TRUE(store.Record(MakeEvent("old", 100, HistoryAction::Program, MakeImage(1))));
    ASSERT_TRUE(store.Record(MakeEvent("new", 200, HistoryAction::Program, MakeImage(2))));
    HistoryEvent no_set = MakeEvent("open", 300, HistoryAction::Open, MakeImage(3));
    no_set.set.reset();
    ASSERT_TRUE(store.Record(no_set));
    // Newer, but not sets the unit held: the editor's set of a ride log, a program that failed.
    ASSERT_TRUE(store.Record(MakeEvent("ride", 310, HistoryAction::RideLog, MakeImage(5))));
    HistoryEvent failed = MakeEvent("failed", 320, HistoryAction::Program, MakeImage(6));
    failed.TakeResult(Msg::ProgramError, true);
    ASSERT_TRUE(store.Record(failed));
    ASSERT_TRUE(store.Record(MakeEvent("other", 400, HistoryAction::Program, MakeImage(4, "XYZ"))));
    const std::optional<HistoryEvent> last = store.LastForUnit(UnitIdentityOf(MakeImage(1)));
    ASSERT_TRUE(last);
    EXPECT_EQ(last->id, QStringLiteral("new"));
    EXPECT_EQ(last->set, SetPart(MakeImage(2)));
    EXPECT_FALSE(store.LastForUnit(UnitIdentityOf(MakeImage(1, "QQQ"))));
}

TEST_P(HistoryBackEndTest, setNote_replacesTheNoteOfThatEventOnly) {
    HistoryStore& store = Open();
    ASSERT_TRUE(store.Record(MakeEvent("a", 1, HistoryAction::Read)));
    ASSERT_TRUE(store.Record(MakeEvent("b", 2, HistoryAction::Read)));
    ASSERT_TRUE(store.SetNote("a", QStringLiteral("new exhaust")));
    HistoryFilter filter;
    filter.note = QStringLiteral("exhaust");
    EXPECT_EQ(Ids(store.Query(filter)), std::vector<QString>{"a"});
    EXPECT_FALSE(store.SetNote("missing", QStringLiteral("x")));
    EXPECT_FALSE(store.Reason().isEmpty());
}

// Each action is stored under a fixed name that older and newer versions and the command line's
// --action read: the names in the file, and read back from them; a name no version wrote is none.
// Targets whose cells follow `seed`, each cell different.
TargetSet MakeTargets(int seed) {
    TargetSet targets;
    int milli = kTargetLambdaMin + seed;
    for (TargetTable& table : targets.tables)
        for (std::uint16_t& cell : table.milli)
            cell = static_cast<std::uint16_t>(kTargetLambdaMin + (milli++ * 7) % 1001);
    return targets;
}

TEST_P(HistoryBackEndTest, targets_keptWithTheEventOncePerContentAndNoneWithout) {
    HistoryStore& store = Open();
    HistoryEvent first = MakeEvent("a", 1, HistoryAction::Open, MakeImage(1));
    first.targets = MakeTargets(1);
    HistoryEvent same = MakeEvent("b", 2, HistoryAction::Program, MakeImage(2));
    same.targets = MakeTargets(1);
    HistoryEvent other = MakeEvent("c", 3, HistoryAction::Read, MakeImage(1));
    other.targets = MakeTargets(2);
    HistoryEvent without_targets = MakeEvent("d", 4, HistoryAction::Read, MakeImage(1));
    for (const HistoryEvent* event : {&first, &same, &other, &without_targets})
        ASSERT_TRUE(store.Record(*event)) << store.Reason().toStdString();
    EXPECT_EQ(store.TargetsOf("a"), MakeTargets(1));
    EXPECT_EQ(store.TargetsOf("b"), MakeTargets(1));
    EXPECT_EQ(store.TargetsOf("c"), MakeTargets(2));
    EXPECT_FALSE(store.TargetsOf("d"));
    EXPECT_FALSE(store.TargetsOf("missing"));
    EXPECT_EQ(store.CountRows(QStringLiteral("target_sets")), 2);
    // The unit's newest kept set comes with its targets: what a restore gives back.
    const std::optional<HistoryEvent> last = store.LastForUnit(UnitIdentityOf(MakeImage(1)));
    ASSERT_TRUE(last);
    EXPECT_EQ(last->id, QStringLiteral("d"));
    EXPECT_FALSE(last->targets);
    ASSERT_TRUE(store.Remove(QStringLiteral("d")));
    EXPECT_EQ(store.LastForUnit(UnitIdentityOf(MakeImage(1)))->targets, MakeTargets(2));
}

// A history of schema version 3, as every bench has it before targets were kept: brought up to
// date by a writer, its events read as before and with no targets, and new events keep theirs.
TEST_P(HistoryBackEndTest, versionThreeHistory_isMigratedAndItsEventsHaveNoTargets) {
    const QString name = QStringLiteral("v3");
    {
        QSqlDatabase db = pg_ ? pg_->Connect(name, server_->database)
                              : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        if (!pg_) db.setDatabaseName(dir_.filePath(HistoryStore::kFileName));
        ASSERT_TRUE(db.isOpen() || db.open()) << db.lastError().text().toStdString();
        QSqlError error;
        ASSERT_TRUE(MigrateHistory(db, error, 3)) << error.text().toStdString();
        ASSERT_EQ(HistorySchemaVersion(db), 3);
        QSqlQuery query(db);
        ASSERT_TRUE(
            query.prepare(QStringLiteral("INSERT INTO sets (hash, bytes) VALUES ('h', ?)")));
        query.addBindValue(QByteArray(kPageSize * 5, '\x5A'));
        ASSERT_TRUE(query.exec()) << query.lastError().text().toStdString();
        ASSERT_TRUE(query.exec(QStringLiteral(
            "INSERT INTO events (id, time_ms, action, result_code, result, port, device, "
            "unit_label, unit_name, unit_version, unit_date, unit_time, unit_text, bike_type, "
            "set_id, file, note) SELECT 'old', 5, 'program', 0, 'Program OK', 'COM1', '', "
            "'FNR07', 'FNR', 7, ' 7. 3.2003', '09:05', '', 3, id, '', 'before' FROM sets")))
            << query.lastError().text().toStdString();
        query = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    HistoryStore& store = Open();
    EXPECT_EQ(store.SchemaVersion(), kHistorySchemaVersion);
    EXPECT_EQ(store.CountRows(QStringLiteral("schema_migrations")), kHistorySchemaVersion);
    const std::vector<HistoryEvent> found = store.Query({});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].note, QStringLiteral("before"));
    EXPECT_EQ(store.SetOf("old"), ImageOfBytes(QByteArray(kPageSize * 5, '\x5A')));
    EXPECT_FALSE(store.TargetsOf("old"));
    EXPECT_EQ(store.CountRows(QStringLiteral("target_sets")), 0);
    HistoryEvent event = MakeEvent("new", 6, HistoryAction::Save, MakeImage(1));
    event.targets = MakeTargets(3);
    ASSERT_TRUE(store.Record(event)) << store.Reason().toStdString();
    EXPECT_EQ(store.TargetsOf("new"), MakeTargets(3));
}

TEST_F(HistoryStoreTest, eachAction_isStoredUnderItsFixedName) {
    const std::pair<HistoryAction, const char*> names[] = {
        {HistoryAction::Read, "read"},        {HistoryAction::Verify, "verify"},
        {HistoryAction::Program, "program"},  {HistoryAction::Open, "open"},
        {HistoryAction::Save, "save"},        {HistoryAction::Tuning, "tuning"},
        {HistoryAction::RideLog, "ride_log"}, {HistoryAction::RestorePoint, "restore_point"},
    };
    std::map<QString, QString> expected;  // event id to the stored name
    {
        HistoryStore store(Folder());
        ASSERT_TRUE(store.Available()) << store.Reason().toStdString();
        for (const auto& [action, name] : names) {
            SCOPED_TRACE(name);
            EXPECT_EQ(HistoryActionName(action), name);
            EXPECT_EQ(HistoryActionFromName(name), action);
            const HistoryEvent event = HistoryEvent::Make(action);
            ASSERT_TRUE(store.Record(event)) << store.Reason().toStdString();
            expected[event.id] = QString::fromLatin1(name);
        }
    }
    std::map<QString, QString> stored;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("action_names"));
        db.setDatabaseName(FilePath());
        ASSERT_TRUE(db.open());
        QSqlQuery query(QStringLiteral("SELECT id, action FROM events"), db);
        while (query.next()) stored[query.value(0).toString()] = query.value(1).toString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("action_names"));
    EXPECT_EQ(stored, expected);
    for (const char* other : {"", "Read", "ride log", "restore", "programme"})
        EXPECT_EQ(HistoryActionFromName(other), std::nullopt) << other;
}

TEST_F(HistoryStoreTest, emptyFile_isMigratedAndReopeningChangesNothing) {
    WriteFile(FilePath(), {});
    {
        HistoryStore store(Folder());
        ASSERT_TRUE(store.Available()) << store.Reason().toStdString();
        EXPECT_TRUE(store.MovedAside().isEmpty());
        EXPECT_EQ(store.SchemaVersion(), kHistorySchemaVersion);
        EXPECT_EQ(store.CountRows(QStringLiteral("schema_migrations")), kHistorySchemaVersion);
        ASSERT_TRUE(store.Record(MakeEvent("kept", 1, HistoryAction::Save, MakeImage(1))));
    }
    HistoryStore again(Folder());
    ASSERT_TRUE(again.Available()) << again.Reason().toStdString();
    EXPECT_EQ(again.SchemaVersion(), kHistorySchemaVersion);
    EXPECT_EQ(again.CountRows(QStringLiteral("schema_migrations")), kHistorySchemaVersion);
    EXPECT_EQ(Ids(again.Query({})), std::vector<QString>{"kept"});
    EXPECT_EQ(again.SetOf("kept"), SetPart(MakeImage(1)));
}

// Every column of every row, as text, in the order of the ids.
std::vector<QStringList> Rows(const QString& path, const QString& columns) {
    std::vector<QStringList> rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "rows");
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            query.exec(QStringLiteral("SELECT %1 FROM events ORDER BY id").arg(columns));
            while (query.next()) {
                QStringList row;
                for (int i = 0; i < query.record().count(); ++i)
                    row << (query.value(i).isNull() ? QStringLiteral("<null>")
                                                    : query.value(i).toString());
                rows.push_back(row);
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("rows");
    return rows;
}

// Whether the file has the search index, read through a connection of its own.
bool FileHasSearchIndex(const QString& path) {
    bool has = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "index_probe");
        db.setDatabaseName(path);
        has = db.open() && HistoryHasSearchIndex(db);
        db.close();
    }
    QSqlDatabase::removeDatabase("index_probe");
    return has;
}

// A history written by the first version of the schema, with Czech and German names in its notes,
// identification texts and files: brought up to date when a writer opens it, with nothing lost and
// the old events found by the searches that ignore case; a reader leaves it alone until then.
TEST_F(HistoryStoreTest, versionOneFile_isMigratedKeepingEveryEventAndFoundIgnoringCase) {
    // More events than the migration takes in one batch.
    constexpr int kEvents = 4500;
    const QByteArray set_bytes(kPageSize * 5, '\x5A');
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "v1");
        db.setDatabaseName(FilePath());
        ASSERT_TRUE(db.open());
        QSqlError error;
        ASSERT_TRUE(MigrateHistory(db, error, 1)) << error.text().toStdString();
        ASSERT_EQ(HistorySchemaVersion(db), 1);
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec(QStringLiteral("BEGIN")));
        query.prepare(QStringLiteral("INSERT INTO sets (hash, bytes) VALUES ('h1', ?)"));
        query.addBindValue(set_bytes);
        ASSERT_TRUE(query.exec());
        ASSERT_TRUE(query.prepare(QStringLiteral(
            "INSERT INTO events (id, time_ms, action, result_code, result, port, device, "
            "unit_label, unit_name, unit_version, unit_date, unit_time, unit_text, bike_type, "
            "set_id, file, span_start_ms, span_length_ms, note) "
            "VALUES (?, ?, 'read', 0, 'Read OK', 'COM1', '/dev/ttyUSB0', ?, ?, 7, ' 7. 3.2003', "
            "'09:05', ?, 3, ?, ?, NULL, NULL, ?)")));
        for (int i = 0; i < kEvents; ++i) {
            const bool identified = i % 5 == 0;
            const bool without_unit = i % 7 == 0;
            const QString text = identified ? QStringLiteral("ČERNÝ závody") : QString();
            const QVariant null_text(QMetaType::fromType<QString>());
            query.bindValue(0, QStringLiteral("e%1").arg(i, 5, 10, QLatin1Char('0')));
            query.bindValue(1, 1000 + i);
            query.bindValue(2, without_unit
                                   ? null_text
                                   : QVariant(identified ? text : QStringLiteral("FNR07")));
            query.bindValue(3, without_unit ? null_text : QVariant(QStringLiteral("FNR")));
            query.bindValue(
                4, without_unit ? null_text : QVariant(identified ? text : QStringLiteral("")));
            query.bindValue(5, i % 2 == 0 ? QVariant(1) : QVariant(QMetaType::fromType<qint64>()));
            query.bindValue(
                6, i % 4 == 0 ? QStringLiteral("/sady/Šťastný %1.ign").arg(i) : QStringLiteral(""));
            query.bindValue(7, i % 3 == 0   ? QStringLiteral("Novák %1").arg(i)
                               : i % 3 == 1 ? QStringLiteral("Herr MÜLLER %1").arg(i)
                                            : QStringLiteral(""));
            ASSERT_TRUE(query.exec()) << query.lastError().text().toStdString();
        }
        ASSERT_TRUE(query.exec(QStringLiteral("COMMIT")));
        query = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase("v1");
    const QString v1_columns = QStringLiteral(
        "id, time_ms, action, result_code, result, port, device, unit_label, unit_name, "
        "unit_version, unit_date, unit_time, unit_text, bike_type, set_id, file, span_start_ms, "
        "span_length_ms, note");
    const std::vector<QStringList> before = Rows(FilePath(), v1_columns);
    ASSERT_EQ(before.size(), static_cast<size_t>(kEvents));
    const QByteArray v1_bytes = FileBytes(FilePath());
    {
        HistoryStore reader(Folder(), 100, HistoryStore::Mode::Reader);
        EXPECT_FALSE(reader.Available());
        EXPECT_EQ(reader.Fault(), HistoryFault::Failed);
        EXPECT_TRUE(reader.Reason().contains(QStringLiteral("schema version 1")))
            << reader.Reason().toStdString();
        EXPECT_TRUE(reader.Query({}).empty());
    }
    EXPECT_EQ(FileBytes(FilePath()), v1_bytes);

    // How many of the events each search should find.
    int novak = 0, muller = 0, cerny = 0, stastny = 0;
    for (int i = 0; i < kEvents; ++i) {
        novak += i % 3 == 0;
        muller += i % 3 == 1;
        cerny += i % 5 == 0 && i % 7 != 0;
        stastny += i % 4 == 0;
    }
    struct Case {
        const char* name;
        HistoryFilter filter;
        int found;
    };
    const auto filter = [](auto set) {
        HistoryFilter f;
        f.limit = kEvents;
        set(f);
        return f;
    };
    const Case cases[] = {
        {"all", filter([](HistoryFilter&) {}), kEvents},
        {"note, upper", filter([](HistoryFilter& f) { f.note = "NOVÁK"; }), novak},
        {"note, lower", filter([](HistoryFilter& f) { f.note = "müller"; }), muller},
        {"unit, lower", filter([](HistoryFilter& f) { f.unit = "černý"; }), cerny},
        {"search box, a file", filter([](HistoryFilter& f) { f.text = "šŤastný"; }), stastny},
        {"search box, a note", filter([](HistoryFilter& f) { f.text = "MÜLLER 1"; }),
         static_cast<int>(std::count_if(before.begin(), before.end(),
                                        [](const QStringList& r) {
                                            return r.last().startsWith(
                                                QStringLiteral("Herr MÜLLER 1"));
                                        }))},
    };
    const auto check = [&](HistoryStore& store) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(static_cast<int>(store.Query(c.filter).size()), c.found);
        }
        EXPECT_EQ(store.SetOf("e00000"), ImageOfBytes(set_bytes));
        EXPECT_FALSE(store.SetOf("e00001"));
    };
    {
        HistoryStore store(Folder());
        ASSERT_TRUE(store.Available()) << store.Reason().toStdString();
        EXPECT_EQ(store.SchemaVersion(), kHistorySchemaVersion);
        EXPECT_EQ(store.CountRows(QStringLiteral("schema_migrations")), kHistorySchemaVersion);
        EXPECT_EQ(store.CountRows(QStringLiteral("events")), kEvents);
        EXPECT_EQ(store.CountRows(QStringLiteral("sets")), 1);
        check(store);
    }
    EXPECT_TRUE(FileHasSearchIndex(FilePath()));
    EXPECT_EQ(Rows(FilePath(), v1_columns), before);
    const std::vector<QStringList> migrated = Rows(FilePath(), QStringLiteral("*"));
    {
        HistoryStore reader(Folder(), 100, HistoryStore::Mode::Reader);
        ASSERT_TRUE(reader.Available()) << reader.Reason().toStdString();
        check(reader);
    }
    {
        HistoryStore again(Folder());
        ASSERT_TRUE(again.Available()) << again.Reason().toStdString();
        EXPECT_EQ(again.SchemaVersion(), kHistorySchemaVersion);
        EXPECT_EQ(again.CountRows(QStringLiteral("schema_migrations")), kHistorySchemaVersion);
    }
    EXPECT_EQ(Rows(FilePath(), QStringLiteral("*")), migrated);
}

TEST_F(HistoryStoreTest, missingFolder_isMade) {
    const QString folder = dir_.filePath(QStringLiteral("a/b/history"));
    HistoryStore store(folder);
    ASSERT_TRUE(store.Available()) << store.Reason().toStdString();
    EXPECT_TRUE(QFileInfo(store.Path()).isFile());
    EXPECT_TRUE(store.Record(MakeEvent("x", 1, HistoryAction::Read)));
}

// The bytes of a sound database whose page 2 and beyond are overwritten.
QByteArray DamagedDatabase(const QString& folder) {
    {
        HistoryStore store(folder);
        for (int i = 0; i < 50; ++i)
            store.Record(MakeEvent(QString::number(i), i, HistoryAction::Read, MakeImage(i)));
    }
    QByteArray bytes = FileBytes(QDir(folder).filePath(HistoryStore::kFileName));
    for (qsizetype i = 4096; i < bytes.size(); ++i) bytes[i] = static_cast<char>(0xA5 ^ i);
    QDir(folder).removeRecursively();
    return bytes;
}

TEST_F(HistoryStoreTest, damagedFile_isMovedAsideUnchangedAndANewOneBegun) {
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    QByteArray garbage(10000, '\0');
    for (int i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>(i * 31 + 7);
    const Case cases[] = {
        {"not a database", garbage},
        {"fails the integrity check", DamagedDatabase(dir_.filePath(QStringLiteral("source")))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = dir_.filePath(QString::fromLatin1(c.name));
        QDir().mkpath(folder);
        const QString path = QDir(folder).filePath(HistoryStore::kFileName);
        WriteFile(path, c.bytes);
        HistoryStore store(folder);
        ASSERT_TRUE(store.Available()) << store.Reason().toStdString();
        ASSERT_FALSE(store.MovedAside().isEmpty());
        EXPECT_NE(store.MovedAside(), path);
        EXPECT_TRUE(store.MovedAside().startsWith(path));
        EXPECT_EQ(FileBytes(store.MovedAside()), c.bytes);
        EXPECT_EQ(store.CountRows(QStringLiteral("events")), 0);
        EXPECT_TRUE(store.Record(MakeEvent("fresh", 1, HistoryAction::Read, MakeImage(1))));
        EXPECT_EQ(store.CountRows(QStringLiteral("events")), 1);
    }
}

// Damages the events table's first page of a closed file: the integrity check finds it, opening
// (which reads only the first page and the migrations' table) does not.
void DamageEventsTable(const QString& path) {
    int page_size = 0, root = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "damage");
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec(QStringLiteral("PRAGMA page_size")) && query.next());
        page_size = query.value(0).toInt();
        ASSERT_TRUE(query.exec(QStringLiteral(
                        "SELECT rootpage FROM sqlite_master WHERE name = 'events'")) &&
                    query.next());
        root = query.value(0).toInt();
        query = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase("damage");
    ASSERT_GT(root, 1);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(static_cast<qint64>(root - 1) * page_size));
    ASSERT_EQ(file.write(QByteArray(16, '\x7F')), 16);  // no b-tree page type
}

// The integrity check runs when it is due, not on every open: a clean reopen on the day of the
// last check leaves even a damaged table unnoticed (only a search of it fails), while a writer
// killed while it had the file open, no check known, or one a day old (or in the future) checks
// it and moves the damaged file aside.
TEST_F(HistoryStoreTest, integrityCheck_runsAfterAnUncleanEndOrOnceADay) {
    const auto stamp = [](qint64 offset_ms) {
        return [offset_ms](const QString& path) {
            const QByteArray ms =
                QByteArray::number(QDateTime::currentMSecsSinceEpoch() + offset_ms);
            WriteFile(HistoryCheckMarks::CheckedFile(path), ms + '\n');
        };
    };
    struct Case {
        const char* name;
        std::function<void(const QString& path)> after_close;
        bool checked;
    };
    const Case cases[] = {
        {"a clean reopen the same day", [](const QString&) {}, false},
        {"a stamp an hour old", stamp(-3600'000), false},
        {"a writer killed with the file open",
         [](const QString& path) {
             QProcess child;
             child.start(QStringLiteral(HISTORY_CHILD_EXE),
                         {QFileInfo(path).path(), QStringLiteral("1"), QStringLiteral("k"),
                          QStringLiteral("--wait-go")});
             ASSERT_TRUE(child.waitForReadyRead(30000));
             ASSERT_EQ(child.readLine().trimmed(), QByteArray("ready"));
             child.kill();
             ASSERT_TRUE(child.waitForFinished(30000));
         },
         true},
        {"no check known",
         [](const QString& path) { QFile::remove(HistoryCheckMarks::CheckedFile(path)); }, true},
        {"the last check a day ago", stamp(-HistoryCheckMarks::kCheckEveryMs - 60'000), true},
        {"the last check in the future", stamp(3600'000), true},
        {"an unreadable stamp",
         [](const QString& path) { WriteFile(HistoryCheckMarks::CheckedFile(path), "yesterday"); },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = dir_.filePath(QString::fromLatin1(c.name));
        const QString path = QDir(folder).filePath(HistoryStore::kFileName);
        {
            HistoryStore store(folder);
            ASSERT_TRUE(store.Available()) << store.Reason().toStdString();
            for (int i = 0; i < 40; ++i)
                ASSERT_TRUE(store.Record(
                    MakeEvent(QString::number(i), i, HistoryAction::Read, MakeImage(i))));
        }
        ASSERT_TRUE(QFileInfo::exists(HistoryCheckMarks::CheckedFile(path)));
        EXPECT_EQ(QFileInfo(HistoryCheckMarks::CheckedFile(path)).permissions().toInt() & 0x0077, 0)
            << "the user's alone";
        c.after_close(path);
        DamageEventsTable(path);
        const QByteArray damaged = FileBytes(path);
        {
            HistoryStore store(folder);
            ASSERT_TRUE(store.Available()) << store.Reason().toStdString();
            EXPECT_EQ(!store.MovedAside().isEmpty(), c.checked);
            if (c.checked) {
                EXPECT_EQ(FileBytes(store.MovedAside()), damaged);
                EXPECT_EQ(store.CountRows(QStringLiteral("events")), 0);
            } else {
                EXPECT_TRUE(store.Query({}).empty());
                EXPECT_EQ(store.FailedCalls(), 1) << "the damaged table is read";
            }
        }
        // No mark of an open writer is left behind, the killed one's neither once checked.
        EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*-open-*")}, QDir::Files), QStringList());
    }
}

// Two writers of one file in this process hold one mark, kept until the last closes; a writer
// of another process that is still running is no unclean end.
TEST_F(HistoryStoreTest, openMarks_lastUntilTheLastWriterClosesAndARunningOneIsNoUncleanEnd) {
    const QString mark = HistoryCheckMarks::OpenMark(FilePath(), ::getpid());
    const auto marks = [this] {
        return QDir(Folder()).entryList({QStringLiteral("*-open-*")}, QDir::Files);
    };
    {
        auto first = std::make_unique<HistoryStore>(Folder());
        ASSERT_TRUE(first->Available());
        EXPECT_EQ(marks(), QStringList{QFileInfo(mark).fileName()});
        HistoryStore second(Folder() + QStringLiteral("/."));
        ASSERT_TRUE(second.Available());
        first.reset();
        EXPECT_EQ(marks(), QStringList{QFileInfo(mark).fileName()});
    }
    EXPECT_TRUE(marks().isEmpty());

    QProcess child;
    child.start(QStringLiteral(HISTORY_CHILD_EXE),
                {Folder(), QStringLiteral("1"), QStringLiteral("r"), QStringLiteral("--wait-go")});
    ASSERT_TRUE(child.waitForReadyRead(30000));
    ASSERT_EQ(child.readLine().trimmed(), QByteArray("ready"));
    EXPECT_EQ(marks().size(), 1);
    DamageEventsTable(FilePath());
    {
        HistoryStore store(Folder());
        ASSERT_TRUE(store.Available());
        EXPECT_TRUE(store.MovedAside().isEmpty());
    }
    child.write("\n");
    EXPECT_TRUE(child.waitForFinished(30000));
    EXPECT_TRUE(marks().isEmpty());
}

TEST_F(HistoryStoreTest, newerSchema_isRefusedAndTheFileLeftUnchanged) {
    {
        HistoryStore store(Folder());
        ASSERT_TRUE(store.Record(MakeEvent("old", 1, HistoryAction::Read, MakeImage(1))));
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "newer");
        db.setDatabaseName(FilePath());
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec(QStringLiteral("INSERT INTO schema_migrations VALUES (%1, 0)")
                                   .arg(kHistorySchemaVersion + 1)));
        query = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase("newer");
    const QByteArray before = FileBytes(FilePath());
    const QStringList files_before = QDir(Folder()).entryList(QDir::Files);
    {
        HistoryStore store(Folder());
        EXPECT_FALSE(store.Available());
        EXPECT_EQ(store.Fault(), HistoryFault::NewerSchema);
        EXPECT_TRUE(store.Reason().contains(QString::number(kHistorySchemaVersion + 1)));
        EXPECT_TRUE(store.MovedAside().isEmpty());
        EXPECT_FALSE(store.Record(MakeEvent("new", 2, HistoryAction::Read, MakeImage(2))));
        EXPECT_TRUE(store.Query({}).empty());
        EXPECT_FALSE(store.SetNote("old", QStringLiteral("x")));
    }
    EXPECT_EQ(FileBytes(FilePath()), before);
    EXPECT_EQ(QDir(Folder()).entryList(QDir::Files), files_before);
}

// A reader takes the file as a writer left it and changes nothing, whatever it finds.
TEST_F(HistoryStoreTest, reader_readsAWritersFileAndRefusesAnyOtherUntouched) {
    const auto newer = [this] {
        { HistoryStore store(Folder()); }
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "newer_reader");
        db.setDatabaseName(FilePath());
        ASSERT_TRUE(db.open());
        QSqlQuery(db).exec(QStringLiteral("INSERT INTO schema_migrations VALUES (%1, 0)")
                               .arg(kHistorySchemaVersion + 1));
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("newer_reader");
    };
    struct Case {
        const char* name;
        std::function<void()> make;
        std::optional<HistoryFault> fault;  // none: available
    };
    const Case cases[] = {
        {"a writer's file",
         [this] {
             HistoryStore store(Folder());
             ASSERT_TRUE(store.Record(MakeEvent("a", 1, HistoryAction::Read, MakeImage(4))));
         },
         std::nullopt},
        {"no file yet", [] {}, HistoryFault::NotYetMade},
        {"a newer schema", newer, HistoryFault::NewerSchema},
        {"not a database", [this] { WriteFile(FilePath(), QByteArray(4096, 'x')); },
         HistoryFault::Failed},
        // As a writer's SQLite leaves it before the tables are made.
        {"an empty file", [this] { WriteFile(FilePath(), {}); }, HistoryFault::NotYetMade},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& name : QDir(Folder()).entryList(QDir::Files))
            QDir(Folder()).remove(name);
        c.make();
        const QStringList files = QDir(Folder()).entryList(QDir::Files);
        const QByteArray before = FileBytes(FilePath());
        {
            HistoryStore reader(Folder(), 100, HistoryStore::Mode::Reader);
            EXPECT_EQ(reader.Available(), !c.fault);
            if (c.fault) {
                EXPECT_EQ(reader.Fault(), *c.fault);
                EXPECT_TRUE(reader.Reason().contains(FilePath())) << reader.Reason().toStdString();
                EXPECT_TRUE(reader.Query({}).empty());
            } else {
                EXPECT_EQ(Ids(reader.Query({})), std::vector<QString>{"a"});
                EXPECT_EQ(reader.SetOf("a"), SetPart(MakeImage(4)));
            }
        }
        EXPECT_EQ(FileBytes(FilePath()), before);
        EXPECT_EQ(QDir(Folder()).entryList(QDir::Files), files);
    }
}

TEST_F(HistoryStoreTest, unusablePlace_makesTheStoreUnavailableAndEveryCallFailSoftly) {
    struct Case {
        const char* name;
        HistoryFault fault;
        void (*prepare)(const QString& folder);
    };
    const Case cases[] = {
        {"folder is a file", HistoryFault::FolderUnavailable,
         [](const QString& folder) { WriteFile(folder, "x"); }},
        {"history file is a folder", HistoryFault::NotAFile,
         [](const QString& folder) {
             QDir().mkpath(QDir(folder).filePath(HistoryStore::kFileName));
         }},
        {"history file is a link", HistoryFault::NotAFile,
         [](const QString& folder) {
             QDir().mkpath(folder);
             QFile::link(folder + "/elsewhere", QDir(folder).filePath(HistoryStore::kFileName));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = dir_.filePath(QString::fromLatin1(c.name));
        c.prepare(folder);
        HistoryStore store(folder);
        EXPECT_FALSE(store.Available());
        EXPECT_EQ(store.Fault(), c.fault);
        EXPECT_FALSE(store.Reason().isEmpty());
        EXPECT_FALSE(store.Record(MakeEvent("x", 1, HistoryAction::Read, MakeImage(1))));
        EXPECT_TRUE(store.Query({}).empty());
        EXPECT_FALSE(store.SetOf("x"));
        EXPECT_FALSE(store.SetNote("x", QStringLiteral("n")));
        EXPECT_FALSE(store.LastForUnit(UnitIdentityOf(MakeImage(1))));
        EXPECT_EQ(store.CountRows(QStringLiteral("events")), -1);
        EXPECT_FALSE(QFileInfo::exists(folder + "/elsewhere"));
    }
}

TEST_F(HistoryStoreTest, lockHeldElsewhere_failsSoftlyAndWritingResumesAfter) {
    constexpr int kShortWaitMs = 50;
    HistoryStore store(Folder(), kShortWaitMs);
    ASSERT_TRUE(store.Available());
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "holder");
    db.setDatabaseName(FilePath());
    ASSERT_TRUE(db.open());
    {
        QSqlQuery hold(db);
        ASSERT_TRUE(hold.exec(QStringLiteral("BEGIN IMMEDIATE")));
    }
    {
        HistoryStore second(Folder(), kShortWaitMs);
        EXPECT_FALSE(second.Available());
        EXPECT_EQ(second.Fault(), HistoryFault::Locked);
        EXPECT_FALSE(second.Reason().isEmpty());
    }
    EXPECT_FALSE(store.Record(MakeEvent("waits", 1, HistoryAction::Read, MakeImage(1))));
    EXPECT_FALSE(store.Reason().isEmpty());
    EXPECT_TRUE(store.Available());
    {
        QSqlQuery release(db);
        ASSERT_TRUE(release.exec(QStringLiteral("COMMIT")));
    }
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase("holder");
    EXPECT_TRUE(store.Record(MakeEvent("waits", 1, HistoryAction::Read, MakeImage(1))));
    EXPECT_EQ(Ids(store.Query({})), std::vector<QString>{"waits"});
    EXPECT_EQ(store.CountRows(QStringLiteral("sets")), 1);
}

TEST_F(HistoryStoreTest, unreadableFile_isRefusedAndLeftAsItIs) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads any file";
    {
        HistoryStore store(Folder());
        ASSERT_TRUE(store.Record(MakeEvent("old", 1, HistoryAction::Read)));
    }
    const QByteArray before = FileBytes(FilePath());
    ASSERT_TRUE(QFile::setPermissions(FilePath(), QFileDevice::Permissions()));
    {
        HistoryStore store(Folder());
        EXPECT_FALSE(store.Available());
        EXPECT_EQ(store.Fault(), HistoryFault::Unreadable);
        EXPECT_TRUE(store.Reason().contains(FilePath()));
        EXPECT_TRUE(store.MovedAside().isEmpty());
    }
    ASSERT_TRUE(
        QFile::setPermissions(FilePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_EQ(FileBytes(FilePath()), before);
}

TEST_F(HistoryStoreTest, twoStoresWritingAtOnce_keepEveryEvent) {
    constexpr int kEach = 200;
    bool all_recorded[2] = {true, true};
    auto write = [&](int writer) {
        HistoryStore store(Folder());
        if (!store.Available()) all_recorded[writer] = false;
        for (int i = 0; i < kEach; ++i) {
            HistoryEvent event = HistoryEvent::Make(HistoryAction::Read);
            event.TakeImage(MakeImage(writer * kEach + i));
            if (!store.Record(event)) all_recorded[writer] = false;
        }
    };
    std::thread first(write, 0);
    std::thread second(write, 1);
    first.join();
    second.join();
    EXPECT_TRUE(all_recorded[0]);
    EXPECT_TRUE(all_recorded[1]);
    HistoryStore store(Folder());
    EXPECT_EQ(store.CountRows(QStringLiteral("events")), 2 * kEach);
    EXPECT_EQ(store.CountRows(QStringLiteral("sets")), 2 * kEach);
    // Both opened the new file at once: it was migrated once.
    EXPECT_EQ(store.CountRows(QStringLiteral("schema_migrations")), kHistorySchemaVersion);
}

}  // namespace
}  // namespace fenrola
