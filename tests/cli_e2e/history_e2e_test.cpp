// fenrola04-cli's history end to end, its processes against the simulated unit on a pseudo-terminal
// and a history in a folder of each test's own: read, program and verify each keep one event with
// its action, unit, set, file and result (a failed verify too), program first the unit's old set as
// a restore point; history lists them with each filter and history show -o gives back the kept set
// as the file read from the unit. program --no-backup sends exactly what program sent before there
// were restore points, and program without it sends the same after a read of its own; a restore
// point that cannot be read stops program before it writes. A history that cannot be used leaves
// the transfers' statuses and output as they were, with one warning line; and two processes
// writing the history at once (the tool on two units, and a writer of the test's) lose nothing.
#include <gtest/gtest.h>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstring>
#include <fstream>
#include <sstream>

#include "changed_set.h"
#include "cli_process.h"
#include "history/history_store.h"
#include "model/image_layout.h"
#include "model/parameter_file.h"
#include "pg_server.h"
#include "sim_process.h"

namespace fenrola {
namespace {

using testing::Bytes;
using testing::Cli;
using testing::CliResult;
using testing::SimProcess;

QByteArray FileText(const ParameterImage& image) {
    std::ostringstream text;
    WriteParameterFile(text, image, false);
    return QByteArray::fromStdString(text.str());
}

using testing::WriteChanged;

// The frames a run sent, as its frame trace gives them ("tick 3 sent 41 0c ..."), without the
// monitor requests: when those go depends on how fast the unit stores the set.
QStringList TransferFramesSent(const QString& err) {
    QStringList sent;
    static const QRegularExpression kSent(
        QStringLiteral("^fenrola\\.link\\.frames: (tick \\d+ sent (\\S+) .*)$"),
        QRegularExpression::MultilineOption);
    for (auto it = kSent.globalMatch(err); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(2) != QStringLiteral("30")) sent << m.captured(1);
    }
    return sent;
}

// A data folder of the test's own, and the tool's processes told to use it.
class HistoryOnSim : public ::testing::Test {
  protected:
    // The user's own FENROLA04_DATABASE and window settings are not the test's: empty, and a
    // settings folder of the test's own, the history is the local file.
    HistoryOnSim() {
        env_.insert(QStringLiteral("FENROLA04_DATA_DIR"), data_.path());
        env_.insert(QStringLiteral("FENROLA04_CONFIG_DIR"), config_.path());
        env_.insert(QStringLiteral("FENROLA04_DATABASE"), QString());
    }
    QString Path(const QString& name) const { return dir_.filePath(name); }
    CliResult Run(const QStringList& args) const { return Cli(args, env_); }
    std::vector<HistoryEvent> Events() const { return HistoryStore(data_.path()).Query({}); }
    QStringList Ids(const QStringList& history_args) const {
        const CliResult r = Run(QStringList{"history"} + history_args);
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        QStringList ids;
        for (const QString& line : r.out.split('\n', Qt::SkipEmptyParts))
            ids << line.section('\t', 0, 0);
        return ids;
    }

    QTemporaryDir dir_, data_, config_;
    QProcessEnvironment env_;
};

// The window's setting names the server for the tool's processes too, and --database another.
TEST_F(HistoryOnSim, windowSettingAndDatabaseOption_eachTakeAReadToTheirServer) {
    FENROLA_PG_SERVER_OR_SKIP(server);
    const HistoryServer by_setting = server->NewDatabase();
    const HistoryServer by_option = server->NewDatabase();
    {
        std::ofstream ini(QDir(config_.path()).filePath("Fenrola04.ini").toStdString());
        ini << "[HISTORY]\nRestorePoint=1\nDatabase=" << by_setting.Display().toStdString() << "\n";
    }
    SimProcess sim;
    ASSERT_FALSE(sim.Device().isEmpty());
    const CliResult first = Run({"read", "--port", sim.Device(), "-o", Path("a.ign")});
    ASSERT_EQ(first.status, 0) << first.err.toStdString();
    EXPECT_TRUE(first.err.isEmpty()) << first.err.toStdString();
    const CliResult second = Run(
        {"read", "--port", sim.Device(), "-o", Path("b.ign"), "--database", by_option.Display()});
    ASSERT_EQ(second.status, 0) << second.err.toStdString();
    EXPECT_EQ(sim.Stop(), 0);
    for (const auto& [address, file] : {std::pair{by_setting, QStringLiteral("a.ign")},
                                        std::pair{by_option, QStringLiteral("b.ign")}}) {
        SCOPED_TRACE(address.Display().toStdString());
        HistoryStore store(address);
        ASSERT_TRUE(store.Available()) << store.Reason().toStdString();
        const std::vector<HistoryEvent> events = store.Query({});
        ASSERT_EQ(events.size(), 1U);
        EXPECT_EQ(events[0].file, Path(file));
    }
    EXPECT_FALSE(QDir(data_.path()).exists(QString::fromLatin1(HistoryStore::kFileName)));
}

// With FENROLA04_DATABASE naming a server, a read is kept there, not in the local file, and
// history lists it from there.
TEST_F(HistoryOnSim, onAServer_aReadIsKeptThereAndListed) {
    FENROLA_PG_SERVER_OR_SKIP(server);
    const HistoryServer address = server->NewDatabase();
    env_.insert(QStringLiteral("FENROLA04_DATABASE"), address.Display());
    SimProcess sim;
    ASSERT_FALSE(sim.Device().isEmpty());
    const CliResult read = Run({"read", "--port", sim.Device(), "-o", Path("read.ign")});
    ASSERT_EQ(read.status, 0) << read.err.toStdString();
    EXPECT_TRUE(read.err.isEmpty()) << read.err.toStdString();
    EXPECT_EQ(sim.Stop(), 0);
    HistoryStore store(address);
    ASSERT_TRUE(store.Available()) << store.Reason().toStdString();
    const std::vector<HistoryEvent> events = store.Query({});
    ASSERT_EQ(events.size(), 1U);
    EXPECT_EQ(events[0].action, HistoryAction::Read);
    EXPECT_EQ(events[0].file, Path("read.ign"));
    EXPECT_EQ(Ids({}), QStringList{events[0].id});
    EXPECT_FALSE(QDir(data_.path()).exists(QString::fromLatin1(HistoryStore::kFileName)));
}

TEST_F(HistoryOnSim, readProgramVerify_eachKeptWithItsUnitSetAndResult_thenListedAndGivenBack) {
    SimProcess sim;
    ASSERT_FALSE(sim.Device().isEmpty());
    ASSERT_EQ(Run({"defaults", "--type", "18", "-o", Path("set.ign")}).status, 0);
    WriteChanged(Path("set.ign"), Path("changed.ign"), {{kLimiter1, 97}});
    const CliResult read = Run({"read", "--port", sim.Device(), "-o", Path("before.ign")});
    ASSERT_EQ(read.status, 0) << read.err.toStdString();
    const CliResult program = Run({"program", "--port", sim.Device(), Path("set.ign")});
    ASSERT_EQ(program.status, 0) << program.err.toStdString();
    EXPECT_EQ(program.out,
              Path("set.ign") + ": programmed into " + sim.Device() + ", Verify OK, saved\n");
    EXPECT_TRUE(program.err.isEmpty()) << program.err.toStdString();
    EXPECT_EQ(Run({"verify", "--port", sim.Device(), Path("set.ign")}).status, 0);
    EXPECT_EQ(Run({"verify", "--port", sim.Device(), Path("changed.ign")}).status, 1);
    EXPECT_EQ(sim.Stop(), 0);

    const std::vector<HistoryEvent> events = Events();
    ASSERT_EQ(events.size(), 5U);
    struct Expected {
        HistoryAction action;
        const char* result;
        QString file;  // the parameter file the event names, and whose set it keeps
        QString set_of;
        bool unit;
        int type;
    };
    const Expected expected[] = {
        {HistoryAction::Verify, "Verify error!", Path("changed.ign"), Path("changed.ign"), false,
         18},
        {HistoryAction::Verify, "Verify OK", Path("set.ign"), Path("set.ign"), false, 18},
        {HistoryAction::Program, "Verify OK", Path("set.ign"), Path("set.ign"), true, 18},
        // The unit's set before the program: the set read at first.
        {HistoryAction::RestorePoint, "Verify OK", QString(), Path("before.ign"), true, 12},
        {HistoryAction::Read, "Verify OK", Path("before.ign"), Path("before.ign"), true, 12},
    };
    HistoryStore store(data_.path());
    for (std::size_t i = 0; i < events.size(); ++i) {
        const HistoryEvent& e = events[i];
        const Expected& x = expected[i];
        SCOPED_TRACE(std::string(HistoryActionName(x.action)) + " " + x.result);
        EXPECT_EQ(e.action, x.action);
        EXPECT_EQ(e.result, QString::fromLatin1(x.result));
        EXPECT_EQ(e.Failed(), x.result[std::strlen(x.result) - 1] == '!');
        EXPECT_EQ(e.file, x.file);
        EXPECT_EQ(e.port, sim.Device());
        EXPECT_EQ(e.unit.has_value(), x.unit);
        if (e.unit) {
            EXPECT_EQ(e.unit->name, QStringLiteral("FNR"));
            EXPECT_EQ(e.unit->version, 7);
        }
        EXPECT_EQ(e.bike_type, x.type);
        const std::optional<ParameterImage> set = store.SetOf(e.id);
        ASSERT_TRUE(set);
        EXPECT_EQ(FileText(*set), Bytes(x.set_of));
    }

    // Listed with each filter; the restore point written back is the file read before.
    const QString restore = events[3].id;
    const QString since =
        QDateTime::fromMSecsSinceEpoch(events[2].time_ms).toString(Qt::ISODateWithMs);
    EXPECT_EQ(Ids({}),
              (QStringList{events[0].id, events[1].id, events[2].id, restore, events[4].id}));
    EXPECT_EQ(Ids({"--action", "restore_point"}), QStringList{restore});
    EXPECT_EQ(Ids({"--unit", "FNR07"}), (QStringList{events[2].id, restore, events[4].id}));
    EXPECT_EQ(Ids({"--type", "12"}), (QStringList{restore, events[4].id}));
    EXPECT_EQ(Ids({"--since", since}), (QStringList{events[0].id, events[1].id, events[2].id}));
    EXPECT_EQ(Ids({"--limit", "1"}), QStringList{events[0].id});
    const CliResult show = Run({"history", "show", restore.left(8), "-o", Path("back.ign")});
    ASSERT_EQ(show.status, 0) << show.err.toStdString();
    EXPECT_EQ(Bytes(Path("back.ign")), Bytes(Path("before.ign")));
    std::ifstream in(Path("back.ign").toStdString(), std::ios::binary);
    const std::optional<ParameterImage> back = LoadParameterSet(in);
    ASSERT_TRUE(back);
    const std::optional<ParameterImage> kept = store.SetOf(restore);
    for (int i = kPageSize; i < kImageSize; ++i) ASSERT_EQ((*back)[i], (*kept)[i]) << i;
}

// --no-backup sends what program always sent: page 0 to 5 written, 1 to 5 read back, nothing else;
// without it, the same frames follow a read of the unit's set of their own.
TEST_F(HistoryOnSim, programNoBackup_theOldSequence_andWithoutIt_theSameAfterARead) {
    ASSERT_EQ(Run({"defaults", "--type", "18", "-o", Path("set.ign")}).status, 0);
    QProcessEnvironment traced = env_;
    traced.insert(QStringLiteral("QT_LOGGING_RULES"),
                  QStringLiteral("fenrola.link.frames.debug=true"));
    QStringList sent[2];
    QString counted[2];
    for (const bool backup : {false, true}) {
        SimProcess sim;
        ASSERT_FALSE(sim.Device().isEmpty());
        QStringList args{"program", "--port", sim.Device(), Path("set.ign")};
        if (!backup) args << "--no-backup";
        const CliResult r = Cli(args, traced);
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        EXPECT_EQ(r.out,
                  Path("set.ign") + ": programmed into " + sim.Device() + ", Verify OK, saved\n");
        sent[backup] = TransferFramesSent(r.err);
        EXPECT_EQ(sim.Stop(), 0);
        counted[backup] = sim.Diagnostics();
    }
    EXPECT_TRUE(counted[false].contains("page reads 5, page writes 6;"))
        << counted[false].toStdString();
    EXPECT_TRUE(counted[true].contains("page reads 16, page writes 6;"))
        << counted[true].toStdString();
    // The read: pages 0 to 5, then 1 to 5 verified.
    ASSERT_EQ(sent[true].size(), sent[false].size() + 11);
    QStringList read_commands;
    for (int i = 0; i < 11; ++i) read_commands << sent[true][i].section(' ', 3, 3);
    EXPECT_EQ(read_commands,
              (QStringList{"40", "41", "42", "43", "44", "45", "41", "42", "43", "44", "45"}));
    EXPECT_EQ(sent[true].mid(11), sent[false]);
    ASSERT_FALSE(sent[false].isEmpty());
    EXPECT_TRUE(sent[false][0].startsWith("tick 0 sent 00 ")) << sent[false][0].toStdString();

    std::vector<HistoryAction> actions;
    for (const HistoryEvent& e : Events()) actions.push_back(e.action);
    EXPECT_EQ(actions,
              (std::vector<HistoryAction>{HistoryAction::Program, HistoryAction::RestorePoint,
                                          HistoryAction::Program}));
}

TEST_F(HistoryOnSim, restorePointNotRead_nothingProgrammedAndNoBackupNamed) {
    SimProcess sim({"--silent", "0x40"});
    ASSERT_FALSE(sim.Device().isEmpty());
    ASSERT_EQ(Run({"defaults", "--type", "18", "-o", Path("set.ign")}).status, 0);
    const CliResult r = Run({"program", "--port", sim.Device(), Path("set.ign")});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    EXPECT_EQ(r.err, "fenrola04-cli: " + sim.Device() +
                         ": Read error! (the unit does not answer: 5 sends without an answer); "
                         "the unit's set could not be read to keep it as a restore point, so "
                         "nothing was programmed (--no-backup programs without one)\n");
    const std::vector<HistoryEvent> events = Events();
    ASSERT_EQ(events.size(), 1U);
    EXPECT_EQ(events[0].action, HistoryAction::RestorePoint);
    EXPECT_EQ(events[0].result, QStringLiteral("Read error!"));
    EXPECT_TRUE(events[0].Failed());
    EXPECT_TRUE(events[0].set_hash.isEmpty());
    EXPECT_EQ(sim.Stop(), 0);
    EXPECT_TRUE(sim.Diagnostics().contains("page reads 5, page writes 0;"));
}

// A history that cannot be opened changes neither status nor output: one warning line says so.
TEST_F(HistoryOnSim, unusableHistory_transfersAsBeforeWithOneWarningLine) {
    ASSERT_TRUE(QDir().mkpath(data_.filePath("history.sqlite")));
    const QString file = data_.filePath("history.sqlite");
    SimProcess sim;
    ASSERT_FALSE(sim.Device().isEmpty());
    ASSERT_EQ(Run({"defaults", "--type", "18", "-o", Path("set.ign")}).status, 0);
    struct Case {
        QStringList args;
        QString out;
        QString lost;  // the run's first event, which the warning names
    };
    const Case cases[] = {
        {{"read", "--port", sim.Device(), "-o", Path("before.ign")},
         Path("before.ign") + ": read from " + sim.Device() + ", Verify OK\n",
         "read"},
        {{"program", "--port", sim.Device(), Path("set.ign")},
         Path("set.ign") + ": programmed into " + sim.Device() + ", Verify OK, saved\n",
         "restore point"},
        {{"verify", "--port", sim.Device(), Path("set.ign")},
         sim.Device() + ": Verify OK against " + Path("set.ign") + "\n",
         "verify"},
    };
    for (const Case& c : cases) {
        const CliResult r = Run(c.args);
        SCOPED_TRACE(c.args.join(' ').toStdString());
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.startsWith("fenrola04-cli: warning: the history " + file +
                                     " did not keep the " + c.lost + ": " + file +
                                     " is not a regular file"))
            << r.err.toStdString();
    }
    EXPECT_TRUE(QFileInfo(file).isDir());
}

// The tool programming one unit and reading another while a third writer records: every event of
// all three is kept.
TEST_F(HistoryOnSim, threeWritersAtOnce_everyEventKept) {
    SimProcess first, second;
    ASSERT_FALSE(first.Device().isEmpty());
    ASSERT_FALSE(second.Device().isEmpty());
    ASSERT_EQ(Run({"defaults", "--type", "18", "-o", Path("set.ign")}).status, 0);
    QProcess program, read;
    QElapsedTimer clock;
    clock.start();
    testing::StartCli(program, {"program", "--port", first.Device(), Path("set.ign")}, env_);
    testing::StartCli(read, {"read", "--port", second.Device(), "-o", Path("read.ign")}, env_);
    // Written for as long as the tool's processes run, paced by waiting for them.
    int own_written = 0;
    {
        HistoryStore store(data_.path());
        while (program.state() != QProcess::NotRunning || read.state() != QProcess::NotRunning) {
            HistoryEvent event = HistoryEvent::Make(HistoryAction::Open);
            event.file = QStringLiteral("own-%1.ign").arg(own_written);
            EXPECT_TRUE(store.Record(event)) << store.Reason().toStdString();
            ++own_written;
            if (!program.waitForFinished(20)) read.waitForFinished(20);
            if (clock.elapsed() > 30000) break;
        }
    }
    EXPECT_GT(own_written, 10);
    const CliResult p = testing::FinishCli(program, clock);
    const CliResult r = testing::FinishCli(read, clock);
    EXPECT_EQ(p.status, 0) << p.err.toStdString();
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(p.err.isEmpty() && r.err.isEmpty()) << p.err.toStdString() << r.err.toStdString();
    int own = 0, restore = 0, programmed = 0, reads = 0;
    for (const HistoryEvent& e : Events()) {
        own += e.action == HistoryAction::Open;
        restore += e.action == HistoryAction::RestorePoint && e.port == first.Device();
        programmed += e.action == HistoryAction::Program && e.port == first.Device();
        reads += e.action == HistoryAction::Read && e.port == second.Device();
    }
    EXPECT_EQ(own, own_written);
    EXPECT_EQ(restore, 1);
    EXPECT_EQ(programmed, 1);
    EXPECT_EQ(reads, 1);
}

}  // namespace
}  // namespace fenrola
