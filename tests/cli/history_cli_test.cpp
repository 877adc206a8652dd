// The command line's history without a unit, on a history of its own in a temporary data folder:
// wrong history lines (filters, ids, show and note) give status 2 with the command's usage; dates
// read as local midnight or as an ISO date-time; the list is newest first with each filter and its
// columns tab-separated, a note kept on one line; show prints an event and with -o writes the set
// it keeps as the file reader takes it back; an unknown, ambiguous or set-less id and an unwritable
// file fail with 1 and write nothing; note keeps and removes a note; a history that cannot be used
// fails the history command but only warns, once, a transfer's record; a transfer's event takes
// its unit only from a page 0 that came from the unit, and its set and file only when asked.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/cli_args.h"
#include "cli/cli_history.h"
#include "cli_run.h"
#include "history/history_store.h"
#include "model/bike_types.h"
#include "model/image_layout.h"
#include "model/parameter_file.h"
#include "model/target_file.h"
#include "model/validate.h"

namespace fenrola::cli {
namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t from = 0;
    for (std::size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1)
        fields.push_back(line.substr(from, tab - from));
    fields.push_back(line.substr(from));
    return fields;
}

// A type's defaults in a unit named `name`, version 7, made 7 March 2003 at 09:05.
ParameterImage UnitSet(int type, const char* name = "FNR") {
    ParameterImage image;
    image[kBike] = static_cast<std::uint8_t>(type);
    ApplyTypeSettings(image);
    LoadDefaults(image);
    ValidateImage(image);
    for (int i = 0; i < kIdentityNameLength; ++i) image[kIdentityName + i] = name[i];
    image[kIdentityVersion] = 7;
    image[kIdentityDay] = 7;
    image[kIdentityMonth] = 32;  // March
    image[kIdentityYear] = 3;
    image[kIdentityHour] = 9;
    image[kIdentityMinute] = 5;
    image[kIdentityProtocol] = kProtocolVersion;
    return image;
}

std::string FileText(const ParameterImage& image) {
    std::ostringstream text;
    WriteParameterFile(text, image, false);
    return text.str();
}

std::string ReadAll(const QString& path) {
    std::ifstream in(path.toStdString(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// No test of this binary writes the user's own history: the data folder is a temporary one, and
// neither the user's FENROLA04_DATABASE nor the window's setting of the user names a server.
class TemporaryDataFolder : public ::testing::Environment {
  public:
    void SetUp() override {
        qputenv("FENROLA04_DATA_DIR", dir_.path().toUtf8());
        qputenv("FENROLA04_CONFIG_DIR", dir_.path().toUtf8());
        qunsetenv("FENROLA04_DATABASE");
    }

  private:
    QTemporaryDir dir_;
};
[[maybe_unused]] ::testing::Environment* const kDataFolder =
    ::testing::AddGlobalTestEnvironment(new TemporaryDataFolder);

// Each test's history in a data folder of its own, as $FENROLA04_DATA_DIR names it.
class CliHistoryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        old_ = qgetenv("FENROLA04_DATA_DIR");
        qputenv("FENROLA04_DATA_DIR", dir_.path().toUtf8());
    }
    void TearDown() override { qputenv("FENROLA04_DATA_DIR", old_); }
    QString Path(const QString& name) const { return dir_.filePath(name); }
    std::string PathOf(const char* name) const {
        return Path(QString::fromLatin1(name)).toStdString();
    }
    void Keep(const HistoryEvent& event) {
        HistoryStore store(dir_.path());
        ASSERT_TRUE(store.Record(event)) << store.Reason().toStdString();
    }
    static HistoryEvent Event(const char* id, const char* local_time, HistoryAction action,
                              const std::optional<ParameterImage>& image = std::nullopt) {
        HistoryEvent event = HistoryEvent::Make(action);
        event.id = QString::fromLatin1(id);
        event.time_ms =
            QDateTime::fromString(QString::fromLatin1(local_time), Qt::ISODate).toMSecsSinceEpoch();
        if (image) event.TakeImage(*image);
        event.TakeResult(Msg::VerifyOk, false);
        return event;
    }

    QTemporaryDir dir_;
    QByteArray old_;
};

// A history line that is wrong, and which command's usage follows it.
struct HistoryUsageCase {
    std::vector<std::string> args;
    std::string reason;  // part of the first line
    std::string usage;   // the command whose usage ends the message
};

class CliHistoryUsage : public ::testing::TestWithParam<HistoryUsageCase> {};

TEST_P(CliHistoryUsage, wrongLine_status2WithReasonAndTheCommandsUsage) {
    const CliRun r = Cli(GetParam().args);
    EXPECT_EQ(r.status, kExitUsage);
    EXPECT_TRUE(r.out.empty()) << r.out;
    const std::string first = r.err.substr(0, r.err.find('\n'));
    EXPECT_TRUE(Contains(first, GetParam().reason)) << first;
    const CommandRow* row = FindCommand(GetParam().usage);
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(r.err.ends_with("\n\n" + CommandUsage(*row))) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliHistoryUsage,
    ::testing::Values(
        HistoryUsageCase{{"history", "--type", "29"}, "--type wants a motorcycle type", "history"},
        HistoryUsageCase{{"history", "--action", "reed"},
                         "--action wants one of read, verify, program, restore_point, open, save, "
                         "tuning, ride_log, not 'reed'; did you mean 'read'?",
                         "history"},
        HistoryUsageCase{{"history", "--since", "2026-13-01"}, "--since wants a date", "history"},
        HistoryUsageCase{{"history", "--since", "2026-02-30"}, "not '2026-02-30'", "history"},
        HistoryUsageCase{{"history", "--since", "yesterday"}, "not 'yesterday'", "history"},
        HistoryUsageCase{{"history", "--since", "13.12.2026"}, "not '13.12.2026'", "history"},
        HistoryUsageCase{
            {"history", "--since", "2026-12-13T25:00"}, "not '2026-12-13T25:00'", "history"},
        HistoryUsageCase{{"history", "--limit", "0"}, "--limit wants a whole number", "history"},
        HistoryUsageCase{{"history", "--limit=5x"}, "not '5x'", "history"},
        HistoryUsageCase{{"history", "--unit"}, "--unit needs a value", "history"},
        HistoryUsageCase{{"history", "--port", "/dev/ttyUSB0"},
                         "unknown option '--port' for history",
                         "history"},
        HistoryUsageCase{{"history", "shwo", "abc"},
                         "unknown history command 'shwo'; did you mean "
                         "'show'?",
                         "history"},
        HistoryUsageCase{
            {"history", "show"}, "history show wants ID (1 argument), not 0", "history show"},
        HistoryUsageCase{
            {"history", "show", ""}, "history show needs an event's ID", "history show"},
        HistoryUsageCase{{"history", "show", "abc", "-o"}, "-o needs a value", "history show"},
        HistoryUsageCase{{"history", "show", "abc", "--unit", "x"},
                         "unknown option '--unit' for history show",
                         "history show"},
        HistoryUsageCase{{"history", "note", "abc"},
                         "history note wants ID TEXT (2 arguments), not 1",
                         "history note"},
        HistoryUsageCase{{"history", "note", "abc", "new", "clutch"},
                         "not 3; a TEXT of several words goes in quotes",
                         "history note"},
        HistoryUsageCase{{"read", "--port", "/dev/ttyUSB0", "-o", "x.ign", "--no-backup"},
                         "unknown option '--no-backup' for read",
                         "read"}));

TEST(CliHistoryArgs, filtersAndNoBackupTaken) {
    const std::vector<std::string> args = {
        "history",       "--unit=FNR", "--type",     "12",      "--action",
        "restore_point", "--since",    "2026-05-01", "--limit", "7"};
    const ParseResult r = ParseArgs(args);
    ASSERT_TRUE(r.args) << r.error;
    EXPECT_EQ(r.args->command, "history");
    EXPECT_EQ(r.args->unit, "FNR");
    EXPECT_EQ(r.args->type, 12);
    EXPECT_EQ(r.args->action, "restore_point");
    EXPECT_EQ(r.args->since_ms, QDateTime(QDate(2026, 5, 1), QTime(0, 0)).toMSecsSinceEpoch());
    EXPECT_EQ(r.args->limit, 7);
    const std::vector<std::string> show = {"history", "show", "-o", "x.ign", "3f2a"};
    const ParseResult s = ParseArgs(show);
    ASSERT_TRUE(s.args) << s.error;
    EXPECT_EQ(s.args->command, "history show");
    EXPECT_EQ(s.args->files, std::vector<std::string>{"3f2a"});
    EXPECT_EQ(s.args->output, "x.ign");
    const std::vector<std::string> program = {"program", "--no-backup", "--port", "/dev/ttyS0",
                                              "a.ign"};
    const ParseResult p = ParseArgs(program);
    ASSERT_TRUE(p.args) << p.error;
    EXPECT_TRUE(p.args->no_backup);
    const std::vector<std::string> plain = {"program", "--port", "/dev/ttyS0", "a.ign"};
    EXPECT_FALSE(ParseArgs(plain).args->no_backup);
}

TEST(CliHistoryArgs, since_localMidnightOrAnIsoDateTime) {
    const auto local = [](int y, int mo, int d, int h, int mi, int s = 0) {
        return QDateTime(QDate(y, mo, d), QTime(h, mi, s)).toMSecsSinceEpoch();
    };
    const auto utc = [](int y, int mo, int d, int h, int mi) {
        return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC).toMSecsSinceEpoch();
    };
    struct Case {
        const char* text;
        std::optional<std::int64_t> ms;
    };
    const Case cases[] = {
        {"2026-05-01", local(2026, 5, 1, 0, 0)},
        {"2024-02-29", local(2024, 2, 29, 0, 0)},
        {"2026-05-01T14:30", local(2026, 5, 1, 14, 30)},
        {"2026-05-01T14:30:15", local(2026, 5, 1, 14, 30, 15)},
        {"2026-05-01 14:30", local(2026, 5, 1, 14, 30)},
        {"2026-05-01T14:30Z", utc(2026, 5, 1, 14, 30)},
        {"2026-05-01T14:30+02:00", utc(2026, 5, 1, 12, 30)},
        {"2025-02-29", std::nullopt},
        {"2026-5-1", std::nullopt},
        {"2026-05-01T", std::nullopt},
        {"14:30", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseSince(c.text), c.ms) << c.text;
}

TEST_F(CliHistoryTest, list_newestFirstWithEachFilter) {
    HistoryEvent note = Event("c3", "2026-05-02T08:00:00", HistoryAction::Program, UnitSet(12));
    note.note = QStringLiteral("customer\tNovak\nnew clutch");
    Keep(Event("a1", "2026-04-30T23:59:59", HistoryAction::Read, UnitSet(12)));
    Keep(Event("b2", "2026-05-01T00:00:00", HistoryAction::RestorePoint, UnitSet(12)));
    Keep(note);
    Keep(Event("d4", "2026-05-03T10:00:00", HistoryAction::Read, UnitSet(3, "ABC")));
    HistoryEvent open = Event("e5", "2026-05-04T10:00:00", HistoryAction::Open);
    open.file = QStringLiteral("/tmp/track.ign");
    Keep(open);
    struct Case {
        std::vector<std::string> filter;
        std::vector<std::string> ids;
    };
    const Case cases[] = {
        {{}, {"e5", "d4", "c3", "b2", "a1"}},
        {{"--unit", "fnr"}, {"c3", "b2", "a1"}},
        {{"--unit", "ABC07"}, {"d4"}},
        {{"--type", "12"}, {"c3", "b2", "a1"}},
        {{"--action", "read"}, {"d4", "a1"}},
        {{"--action", "restore_point"}, {"b2"}},
        {{"--since", "2026-05-01"}, {"e5", "d4", "c3", "b2"}},
        {{"--since", "2026-05-02T08:00:01"}, {"e5", "d4"}},
        {{"--limit", "2"}, {"e5", "d4"}},
        {{"--unit", "FNR", "--action", "read", "--since", "2026-04-30"}, {"a1"}},
        {{"--unit", "nobody"}, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"history"};
        args.insert(args.end(), c.filter.begin(), c.filter.end());
        const CliRun r = Cli(args);
        SCOPED_TRACE(r.out + r.err);
        EXPECT_EQ(r.status, kExitOk);
        EXPECT_TRUE(r.err.empty());
        std::vector<std::string> ids;
        for (const std::string& line : Lines(r.out)) ids.push_back(Fields(line)[0]);
        EXPECT_EQ(ids, c.ids);
    }
    // The columns of one line: a note's tabs and line ends would split it.
    const CliRun all = Cli({"history"});
    const std::vector<std::string> lines = Lines(all.out);
    ASSERT_EQ(lines.size(), 5U);
    EXPECT_EQ(Fields(lines[2]),
              (std::vector<std::string>{"c3", "2026-05-02 08:00:00", "program", "FNR07", "12",
                                        "Verify OK", "", "customer Novak new clutch"}));
    EXPECT_EQ(Fields(lines[0]), (std::vector<std::string>{"e5", "2026-05-04 10:00:00", "open", "",
                                                          "", "Verify OK", "/tmp/track.ign", ""}));
}

TEST_F(CliHistoryTest, showAndNote_byWholeIdOrItsBeginning) {
    const ParameterImage unit = UnitSet(12);
    HistoryEvent read = Event("5bf94517-aaaa", "2026-05-02T08:00:00", HistoryAction::Read, unit);
    read.port = read.device = QStringLiteral("/dev/ttyUSB0");
    read.file = QStringLiteral("/tmp/before.ign");
    Keep(read);
    Keep(Event("5bf9ffff-bbbb", "2026-05-02T09:00:00", HistoryAction::Verify));

    const CliRun shown = Cli({"history", "show", "5bf94"});
    ASSERT_EQ(shown.status, kExitOk) << shown.err;
    for (const char* line :
         {"id: 5bf94517-aaaa\n", "time: 2026-05-02 08:00:00 (", "action: read\n",
          "result: Verify OK\n", "port: /dev/ttyUSB0\n", "device: /dev/ttyUSB0\n",
          "unit: FNR07 (name FNR, version 7, date 7. 3.2003, time 09:05)\n",
          "type: 12 Suzuki GSX-R600 01-03\n", "set: SHA-256 ", "file: /tmp/before.ign\n"})
        EXPECT_TRUE(Contains(shown.out, line)) << line << "\n" << shown.out;

    const CliRun noted = Cli({"history", "note", "5BF94517", "customer Novak, 12000 km"});
    EXPECT_EQ(noted.status, kExitOk) << noted.err;
    EXPECT_EQ(noted.out, "5bf94517-aaaa: note kept\n");
    EXPECT_EQ(Fields(Lines(Cli({"history", "--action", "read"}).out)[0]).back(),
              "customer Novak, 12000 km");
    EXPECT_EQ(Cli({"history", "note", "5bf94517-aaaa", ""}).out, "5bf94517-aaaa: note removed\n");
    EXPECT_EQ(Fields(Lines(Cli({"history", "--action", "read"}).out)[0]).back(), "");
    // The other event was left alone.
    EXPECT_EQ(Fields(Lines(Cli({"history", "--action", "verify"}).out)[0]).back(), "");
}

// The file holds what the kept set holds: page 0 of a kept set is zeros and the file keeps
// nothing of page 0, so the file equals the one written from the set the unit gave.
TEST_F(CliHistoryTest, showToFile_writesTheKeptSetAsTheReaderTakesItBack) {
    ParameterImage unit = UnitSet(18);
    unit[kLimiter1] = 97;
    unit[MapCell(kJetTp, 5, 6)] = 140;
    Keep(Event("rp-1", "2026-05-02T08:00:00", HistoryAction::RestorePoint, unit));
    const CliRun r = Cli({"history", "show", "rp", "-o", PathOf("back.ign")});
    ASSERT_EQ(r.status, kExitOk) << r.err;
    EXPECT_EQ(r.out, PathOf("back.ign") + ": the set of event rp-1 (restore_point)\n");
    EXPECT_TRUE(r.err.empty()) << r.err;
    const std::string text = ReadAll(Path("back.ign"));
    EXPECT_EQ(text, FileText(unit));
    std::istringstream in(text);
    const std::optional<ParameterImage> back = LoadParameterSet(in);
    ASSERT_TRUE(back);
    for (int i = kPageSize; i < kImageSize; ++i) ASSERT_EQ((*back)[i], unit[i]) << i;
}

// A kept set's targets go beside the file written from it; a set kept without targets gets the
// defaults there, as a file without targets opens.
TEST_F(CliHistoryTest, showToFile_writesTheKeptTargetsBeside) {
    HistoryEvent with = Event("tg-1", "2026-05-02T08:00:00", HistoryAction::Save, UnitSet(18));
    with.targets = DefaultTargets({.fullLoadMilli = 830});
    Keep(with);
    Keep(Event("nt-1", "2026-05-02T08:00:01", HistoryAction::Save, UnitSet(18)));
    ASSERT_EQ(Cli({"history", "show", "tg", "-o", PathOf("with.ign")}).status, kExitOk);
    EXPECT_EQ(ReadAll(Path("with.ign") + ".targets"), FormatTargetFile(*with.targets));
    ASSERT_EQ(Cli({"history", "show", "nt", "-o", PathOf("without.ign")}).status, kExitOk);
    EXPECT_EQ(ReadAll(Path("without.ign") + ".targets"), FormatTargetFile(DefaultTargets()));
}

TEST_F(CliHistoryTest, showOrNoteFailures_status1NothingWritten) {
    Keep(Event("ab-1", "2026-05-02T08:00:00", HistoryAction::Read, UnitSet(12)));
    Keep(Event("ab-2", "2026-05-02T09:00:00", HistoryAction::Read, UnitSet(3)));
    HistoryEvent failed = Event("cd-1", "2026-05-02T10:00:00", HistoryAction::Read);
    failed.TakeResult(Msg::ReadError, true);
    Keep(failed);
    struct Case {
        std::vector<std::string> args;
        std::string reason;
    };
    const std::string out = PathOf("out.ign");
    const Case cases[] = {
        {{"history", "show", "zz", "-o", out},
         "no event zz in the history " + PathOf("history.sqlite")},
        {{"history", "note", "zz", "x"}, "no event zz in the history"},
        {{"history", "show", "ab", "-o", out},
         "more than one event begins with ab; give more of its "
         "id:\n  ab-2\t"},
        {{"history", "show", "cd-1", "-o", out},
         "event cd-1 (read) keeps no set; " + out + " not written"},
        {{"history", "show", "ab-1", "-o", PathOf("no/such/folder.ign")},
         "cannot be written (no such folder"},
    };
    for (const Case& c : cases) {
        const CliRun r = Cli(c.args);
        EXPECT_EQ(r.status, kExitFailed) << c.reason;
        EXPECT_TRUE(Contains(r.err, "fenrola04-cli: " + c.reason) || Contains(r.err, c.reason))
            << c.reason << "\n"
            << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_FALSE(QFile::exists(Path("out.ign")));
    }
    // The ambiguous id lists both.
    EXPECT_TRUE(Contains(Cli({"history", "show", "ab"}).err, "\n  ab-1\t"));
}

// The history command needs its history; the transfers only keep theirs in it.
TEST_F(CliHistoryTest, unusableHistory_failsTheHistoryCommandButOnlyWarnsOnceOfARecord) {
    const QString blocked = Path("blocked");
    ASSERT_TRUE(QDir().mkpath(blocked + "/history.sqlite"));  // a folder where the file would be
    qputenv("FENROLA04_DATA_DIR", blocked.toUtf8());
    for (const std::vector<std::string>& args : {std::vector<std::string>{"history"},
                                                 {"history", "show", "ab"},
                                                 {"history", "note", "ab", "x"}}) {
        const CliRun r = Cli(args);
        EXPECT_EQ(r.status, kExitFailed);
        EXPECT_TRUE(Contains(r.err, "the history cannot be used: " + blocked.toStdString() +
                                        "/history.sqlite is not a regular file"))
            << r.err;
    }
    std::ostringstream out, err;
    CliIo io{out, err, false};
    {
        CliHistory history(io, blocked);
        history.Record(Event("x1", "2026-05-02T08:00:00", HistoryAction::RestorePoint, UnitSet(1)));
        history.Record(Event("x2", "2026-05-02T08:00:01", HistoryAction::Program, UnitSet(1)));
    }
    EXPECT_TRUE(out.str().empty());
    EXPECT_EQ(Lines(err.str()).size(), 1U) << err.str();
    EXPECT_TRUE(err.str().starts_with("fenrola04-cli: warning: the history " +
                                      blocked.toStdString() +
                                      "/history.sqlite did not keep the restore point: "))
        << err.str();
}

// A history of the user's own that others could read is narrowed once, said on standard error.
// One of another user is refused untouched with the reason: the history command fails, a
// transfer's record only warns.
TEST_F(CliHistoryTest, wideHistoryIsNarrowedWithANote_anotherUsersIsRefusedUntouched) {
    Keep(Event("0d01", "2026-03-01T10:00:00", HistoryAction::Read));
    const QString file = Path(QString::fromLatin1(HistoryStore::kFileName));
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadGroup | QFileDevice::ReadOther));
    CliRun r = Cli({"history"});
    EXPECT_EQ(r.status, kExitOk) << r.err;
    EXPECT_TRUE(Contains(r.err, "fenrola04-cli: note: " + file.toStdString() +
                                    " was open to other users (mode 0644); it is now readable by "
                                    "its owner alone (mode 0600).\n"))
        << r.err;
    EXPECT_EQ(Cli({"history"}).err, "");
    const passwd* nobody = ::getpwnam("nobody");
    if (::geteuid() != 0 || !nobody) GTEST_SKIP() << "another user's file needs root to make";
    ASSERT_EQ(::chown(QFile::encodeName(file).constData(), nobody->pw_uid, nobody->pw_gid), 0);
    const std::string before = ReadAll(file);
    r = Cli({"history"});
    EXPECT_EQ(r.status, kExitFailed);
    const std::string why = file.toStdString() + ": it belongs to another user";
    EXPECT_TRUE(Contains(r.err, why)) << r.err;
    std::ostringstream out, err;
    CliIo io{out, err, false};
    CliHistory(io).Record(Event("0d02", "2026-03-01T10:05:00", HistoryAction::Read));
    EXPECT_TRUE(err.str().starts_with("fenrola04-cli: warning: the history ")) << err.str();
    EXPECT_TRUE(Contains(err.str(), why)) << err.str();
    EXPECT_EQ(ReadAll(file), before);
    EXPECT_FALSE(QFile::exists(file + QStringLiteral("-wal")));
}

// Another process holding the history's lock longer than a record waits: the record is given up
// with one warning, and the next run keeps its event.
TEST_F(CliHistoryTest, lockedHistory_warnsAndLaterRecordsAreKept) {
    { HistoryStore made(dir_.path()); }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "cli_holder");
    db.setDatabaseName(Path("history.sqlite"));
    ASSERT_TRUE(db.open());
    ASSERT_TRUE(QSqlQuery(db).exec(QStringLiteral("BEGIN IMMEDIATE")));
    std::ostringstream out, err;
    CliIo io{out, err, false};
    {
        CliHistory history(io, dir_.path(), 50);
        history.Record(Event("held", "2026-05-02T08:00:00", HistoryAction::Read, UnitSet(1)));
    }
    EXPECT_EQ(Lines(err.str()).size(), 1U) << err.str();
    EXPECT_TRUE(Contains(
        err.str(), "warning: the history " + PathOf("history.sqlite") + " did not keep the read: "))
        << err.str();
    ASSERT_TRUE(QSqlQuery(db).exec(QStringLiteral("COMMIT")));
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase("cli_holder");
    std::ostringstream err2;
    CliIo io2{out, err2, false};
    {
        CliHistory history(io2, dir_.path(), 50);
        history.Record(Event("free", "2026-05-02T08:00:01", HistoryAction::Read, UnitSet(1)));
    }
    EXPECT_TRUE(err2.str().empty()) << err2.str();
    HistoryStore store(dir_.path());
    const std::vector<HistoryEvent> kept = store.Query({});
    ASSERT_EQ(kept.size(), 1U);
    EXPECT_EQ(kept[0].id, "free");
}

TEST(CliTransferEvent, unitOnlyFromTheUnitsPageZeroSetAndFileOnlyWhenKept) {
    const ParameterImage unit = UnitSet(12);
    ParameterImage file_set = unit;  // as a file gives it: page 0 zeros
    for (int i = 0; i < kPageSize; ++i) file_set[i] = 0;
    TransferReport ok;
    ok.ok = true;
    ok.saved = true;
    ok.opened = true;
    ok.outcome = Msg::VerifyOk;
    TransferReport failed;
    failed.opened = true;
    failed.outcome = Msg::ReadError;
    TransferReport unconfirmed = ok;
    unconfirmed.saved = false;
    struct Case {
        const char* name;
        HistoryAction action;
        const TransferReport& report;
        const ParameterImage& image;
        bool keep_set;
        std::string file;
        bool has_unit;
        QString result;
        int code;
    };
    const Case cases[] = {
        {"read", HistoryAction::Read, ok, unit, true, "out.ign", true, "Verify OK", 0},
        {"failed read", HistoryAction::Read, failed, unit, false, "", true, "Read error!", 1},
        {"verify of a file's set", HistoryAction::Verify, ok, file_set, true, "set.ign", false,
         "Verify OK", 0},
        {"program not confirmed stored", HistoryAction::Program, unconfirmed, unit, true, "set.ign",
         true, "Verify OK (storing not confirmed)", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HistoryEvent e =
            TransferEvent(c.action, "/dev/ttyUSB0", c.report, c.image, c.keep_set, c.file);
        EXPECT_EQ(e.action, c.action);
        EXPECT_EQ(e.port, "/dev/ttyUSB0");
        EXPECT_EQ(e.unit.has_value(), c.has_unit);
        if (c.has_unit) {
            EXPECT_EQ(*e.unit, UnitIdentityOf(unit));
        }
        EXPECT_EQ(e.set.has_value(), c.keep_set);
        EXPECT_EQ(e.bike_type.has_value(), c.keep_set);
        if (c.keep_set) {
            EXPECT_EQ(*e.bike_type, 12);
        }
        EXPECT_EQ(e.file.isEmpty(), c.file.empty());
        if (!c.file.empty()) {
            EXPECT_TRUE(QDir::isAbsolutePath(e.file)) << e.file.toStdString();
            EXPECT_TRUE(e.file.endsWith(QString::fromStdString("/" + c.file)));
        }
        EXPECT_EQ(e.result, c.result);
        EXPECT_EQ(e.result_code, c.code);
    }
}

}  // namespace
}  // namespace fenrola::cli
