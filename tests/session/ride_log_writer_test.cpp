// Recording a ride to disk: the folder from the environment or the user's data location and
// created when missing, the file named by the start time and never overwritten (suffixes -2, -3),
// the header and each row readable from the file once the writing thread has it, without a close,
// the tuning journal
// beside the log and only once a correction comes, a pause of the connection as a row of its own,
// and the failures with a text naming the file and the system's reason: a full disk (/dev/full,
// and a file that fills up mid-ride) holds the log, which goes on with the lost rows marked as a
// pause once a row fits again; a folder that cannot be created and one without write permission
// stop it. Failures found by the writing thread show from the next row on, and are counted once
// each.
#include "session/ride_log_writer.h"
#include "filling_device.h"
#include "model/private_file.h"
#include "session/ride_log_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimeZone>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace fenrola {
namespace {

const QDateTime kStart(QDate(2026, 12, 13), QTime(5, 40, 12, 250));

std::string Contents(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return "(cannot be read)";
    return file.readAll().toStdString();
}

LiveReading Reading(int rpm) {
    LiveReading r;
    r.rpm = rpm;
    r.tpPercent = 20;
    return r;
}

// A writer into a folder not made yet, on a clock the test moves.
class RideLogWriterTest : public ::testing::Test {
  protected:
    RideLogWriter::Options Options(LogFileOpener opener = {}) const {
        return {.directory = folder,
                .clock = {.wall = [this] { return wall; }, .steady = [this] { return steady; }},
                .opener = std::move(opener)};
    }
    // A row as the writer makes it at the current clock.
    std::string Row(int rpm, const MapCellRef& cell = {}, bool tuning = false) const {
        return RideLogRow({.timeMs = steady - 1000,
                           .wallTime = wall,
                           .reading = Reading(rpm),
                           .cell = cell,
                           .tuning = tuning,
                           .frameHex = {},
                           .wideband = {}});
    }

    QTemporaryDir temp;
    QString folder = temp.path() + QStringLiteral("/data/logs");  // not there yet
    QDateTime wall = kStart;
    std::int64_t steady = 1000;
};

TEST_F(RideLogWriterTest, start_createsTheFolderAndAFileNamedByTheStartWithTheHeader) {
    RideLogWriter writer(Options());
    writer.Start();
    writer.Drain();
    ASSERT_TRUE(writer.IsRecording()) << writer.Failure().toStdString();
    EXPECT_EQ(writer.FilePath(), folder + QStringLiteral("/2026-12-13_05-40-12.csv"));
    EXPECT_EQ(writer.JournalPath(), folder + QStringLiteral("/2026-12-13_05-40-12.tuning.csv"));
    EXPECT_EQ(Contents(writer.FilePath()), RideLogHeader());
    EXPECT_TRUE(writer.Failure().isEmpty());
}

TEST_F(RideLogWriterTest, everyRowIsInTheFileOnceWrittenWithoutAClose) {
    RideLogWriter writer(Options());
    writer.Start();
    writer.Drain();
    ASSERT_TRUE(writer.IsRecording()) << writer.Failure().toStdString();
    std::string expected = RideLogHeader();
    for (int i = 1; i <= 3; ++i) {
        steady += 330;
        wall = wall.addMSecs(330);
        const MapCellRef cell{FuelMap::Tp14, i, 2};
        ASSERT_TRUE(writer.Record(Reading(1000 * i), cell, i == 2));
        expected += Row(1000 * i, cell, i == 2);
        writer.Drain();
        EXPECT_EQ(Contents(writer.FilePath()), expected) << "after row " << i;
    }
    EXPECT_NE(expected.find("\n990,"), std::string::npos);  // milliseconds since the start
}

TEST_F(RideLogWriterTest, aTakenNameGetsTheNextSuffixAndTheOldFileIsLeftAlone) {
    RideLogWriter first(Options());
    first.Start();
    first.Drain();
    ASSERT_TRUE(first.IsRecording()) << first.Failure().toStdString();
    ASSERT_TRUE(first.Record(Reading(1500), {}, false));
    first.Drain();
    const std::string first_contents = Contents(first.FilePath());
    first.Stop();
    first.Drain();

    QStringList names;
    for (int n = 2; n <= 3; ++n) {
        RideLogWriter again(Options());
        again.Start();
        again.Drain();
        ASSERT_TRUE(again.IsRecording()) << again.Failure().toStdString();
        names << QFileInfo(again.FilePath()).fileName();
        EXPECT_EQ(QFileInfo(again.JournalPath()).fileName(),
                  QStringLiteral("2026-12-13_05-40-12-%1.tuning.csv").arg(n));
        again.Stop();
        again.Drain();
    }
    EXPECT_EQ(names, QStringList({"2026-12-13_05-40-12-2.csv", "2026-12-13_05-40-12-3.csv"}));
    EXPECT_EQ(Contents(folder + "/2026-12-13_05-40-12.csv"), first_contents);
}

TEST_F(RideLogWriterTest, journalStartsWithTheFirstCorrectionBesideTheLog) {
    RideLogWriter writer(Options());
    writer.Start();
    writer.Drain();
    ASSERT_TRUE(writer.IsRecording()) << writer.Failure().toStdString();
    EXPECT_FALSE(QFile::exists(writer.JournalPath()));
    steady += 2500;
    const TuningCorrection c{.map = FuelMap::Iap,
                             .row = 3,
                             .column = 6,
                             .oldValue = 120,
                             .newValue = 121,
                             .lambdaMv = 640};
    ASSERT_TRUE(writer.RecordCorrection(c));
    writer.Drain();
    EXPECT_EQ(Contents(writer.JournalPath()),
              TuningJournalHeader() + TuningJournalRow(2500, wall, c));
}

// The rider's and the customer's data are the user's alone whatever the umask: the folder made
// 0700, the log and its journal 0600; a log an older version left readable by all is narrowed,
// with one line that says so.
TEST_F(RideLogWriterTest, logFolderLogAndJournal_areTheUsersAloneUnderAnOpenUmask) {
    std::vector<std::string> notices;
    SetPrivacyNotice([&notices](const std::string& line) { notices.push_back(line); });
    const mode_t old_umask = ::umask(0);
    {
        RideLogWriter writer(Options());
        writer.Start();
        writer.Drain();
        ASSERT_TRUE(writer.IsRecording()) << writer.Failure().toStdString();
        ASSERT_TRUE(writer.RecordCorrection({.map = FuelMap::Iap, .row = 1, .column = 1}));
        writer.Drain();
        writer.Stop();
        writer.Drain();
        for (const QString& file : {writer.FilePath(), writer.JournalPath()})
            EXPECT_EQ(QFile::permissions(file), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ReadUser | QFileDevice::WriteUser)
                << file.toStdString();
        // The folder and the data folder it lies in were made for it.
        for (const QString& made : {folder, temp.path() + "/data"}) {
            struct stat info {};
            ASSERT_EQ(::stat(QFile::encodeName(made).constData(), &info), 0);
            EXPECT_EQ(info.st_mode & 07777, 0700u) << made.toStdString();
        }
        EXPECT_EQ(notices, std::vector<std::string>{});
        // Readable by all, as an older version left it: narrowed at the next start.
        ASSERT_TRUE(QFile::setPermissions(writer.FilePath(), QFile::permissions(writer.FilePath()) |
                                                                 QFileDevice::ReadGroup |
                                                                 QFileDevice::ReadOther));
    }
    {
        RideLogWriter again(Options());
        again.Start();
        again.Drain();
        again.Stop();
        again.Drain();
    }
    ::umask(old_umask);
    SetPrivacyNotice(nullptr);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("1 file in " + folder.toStdString()), std::string::npos)
        << notices[0];
    EXPECT_EQ(QFile::permissions(folder + QStringLiteral("/2026-12-13_05-40-12.csv")) &
                  (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions());
}

TEST(RideLogDirectory, comesFromTheEnvironmentOrTheUserDataLocation) {
    const QByteArray kept = qgetenv("FENROLA04_DATA_DIR");
    qputenv("FENROLA04_DATA_DIR", "/somewhere/data");
    EXPECT_EQ(RideLogDirectory(), QStringLiteral("/somewhere/data/logs"));
    qunsetenv("FENROLA04_DATA_DIR");
    EXPECT_EQ(RideLogDirectory(),
              QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                  QStringLiteral("/fenrola04/logs"));
    if (!kept.isNull()) qputenv("FENROLA04_DATA_DIR", kept);
}

// Opens /dev/full whatever the name: every write fails as on a full disk.
std::unique_ptr<QIODevice> OpenFullDisk(const QString&, QString& why) {
    auto file = std::make_unique<QFile>(QStringLiteral("/dev/full"));
    if (!file->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        why = file->errorString();
        return nullptr;
    }
    return file;
}

TEST_F(RideLogWriterTest, fullDisk_holdsTheLogAtTheHeaderAndSaysWhichFileAndWhyOnce) {
    if (!QFile::exists(QStringLiteral("/dev/full"))) GTEST_SKIP() << "no /dev/full here";
    RideLogWriter writer(Options(OpenFullDisk));
    writer.Start();
    writer.Drain();
    EXPECT_TRUE(writer.IsRecording()) << "held, to go on when writing works again";
    const QString failure = writer.Failure();
    EXPECT_TRUE(failure.contains(QStringLiteral("2026-12-13_05-40-12.csv")))
        << failure.toStdString();
    EXPECT_TRUE(failure.contains(QStringLiteral("No space left on device")))
        << failure.toStdString();
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(writer.Record(Reading(1000), {}, false));
    writer.Drain();
    EXPECT_EQ(writer.Failures(), 1U) << "said once";
    EXPECT_EQ(writer.Resumptions(), 0U);
    EXPECT_EQ(writer.Failure(), failure);
}

TEST_F(RideLogWriterTest, diskFillingMidRide_heldThenGoesOnWithTheLostRowsMarkedAsAPause) {
    auto room = std::make_shared<qint64>(
        static_cast<qint64>(RideLogHeader().size() + Row(1000).size() + 10));
    RideLogWriter writer(Options([room](const QString& path, QString&) {
        auto file = std::make_unique<testing::FillingFile>(path, room);
        file->open(QIODevice::WriteOnly | QIODevice::Unbuffered);
        return std::unique_ptr<QIODevice>(std::move(file));
    }));
    writer.Start();
    writer.Drain();
    ASSERT_TRUE(writer.IsRecording()) << writer.Failure().toStdString();
    std::string expected = RideLogHeader();
    const auto next = [&](int rpm) {
        steady += 330;
        wall = wall.addMSecs(330);
        EXPECT_TRUE(writer.Record(Reading(rpm), {}, false));
        writer.Drain();
    };
    next(1000);
    expected += Row(1000);
    // The second row fits only in part; its reason is the system's, not an unknown one.
    next(2000);
    const std::string lost = RideLogGapRow(steady - 1000, wall);
    EXPECT_TRUE(writer.IsRecording());
    EXPECT_EQ(writer.Failures(), 1U);
    EXPECT_EQ(writer.Failure(), QStringLiteral("Ride log ") + writer.FilePath() +
                                    QStringLiteral(": No space left on device"));
    EXPECT_EQ(writer.Failure(kEnglish, true),
              QStringLiteral("Ride log 2026-12-13_05-40-12.csv: No space left on device"));
    next(3000);
    EXPECT_EQ(writer.Failures(), 1U) << "a held log is said once";
    // Room again: the part of a row goes, a pause marks the rows lost, and the rows go on.
    *room = 100'000;
    next(4000);
    expected += lost + Row(4000);
    EXPECT_EQ(writer.Resumptions(), 1U);
    EXPECT_EQ(writer.Failures(), 1U);
    EXPECT_EQ(Contents(writer.FilePath()), expected);
    const RideLogTable table = ReadRideLogText(Contents(writer.FilePath()));
    EXPECT_TRUE(table.Complete()) << table.problem;
    EXPECT_EQ(table.gaps, std::vector<std::size_t>{1});
}

TEST_F(RideLogWriterTest, pauseOfTheConnection_aRowOfItsOwnAndTheLogGoesOn) {
    RideLogWriter writer(Options());
    writer.Start();
    steady += 330;
    ASSERT_TRUE(writer.Record(Reading(1000), {}, false));
    std::string expected = RideLogHeader() + Row(1000);
    steady += 1500;
    ASSERT_TRUE(writer.RecordGap());
    expected += RideLogGapRow(steady - 1000, wall);
    steady += 400;
    ASSERT_TRUE(writer.Record(Reading(2000), {}, false));
    expected += Row(2000);
    writer.Drain();
    EXPECT_EQ(Contents(writer.FilePath()), expected);
    writer.Stop();
    EXPECT_FALSE(writer.RecordGap()) << "no log, no pause";
}

// The status bar says a failure in the window's language; the system's reason stays as it came.
TEST_F(RideLogWriterTest, failureTexts_inEachLanguage) {
    struct Case {
        int language;
        const char* folder;
        const char* log;
    };
    const Case cases[] = {
        {kCzech, "Složka záznamů jízdy %1: nelze ji vytvořit", "Záznam jízdy %1: %2"},
        {kEnglish, "Ride log folder %1: cannot be created", "Ride log %1: %2"},
        {kGerman, "Ordner der Fahrtaufzeichnungen %1: kann nicht angelegt werden",
         "Fahrtaufzeichnung %1: %2"},
        {7, "Ride log folder %1: cannot be created", "Ride log %1: %2"},  // no such language
    };
    RideLogWriter no_folder({.directory = temp.path() + QStringLiteral("/blocked/logs"),
                             .clock = {.wall = [this] { return wall; }, .steady = {}},
                             .opener = {}});
    QFile blocker(temp.path() + QStringLiteral("/blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    no_folder.Start();
    no_folder.Drain();
    ASSERT_FALSE(no_folder.IsRecording());

    RideLogWriter full(Options([](const QString&, QString&) -> std::unique_ptr<QIODevice> {
        return std::make_unique<testing::FillingDevice>(
            static_cast<qint64>(RideLogHeader().size()));
    }));
    full.Start();
    full.Drain();
    ASSERT_TRUE(full.IsRecording()) << full.Failure().toStdString();
    full.Record(Reading(1000), {}, false);
    full.Drain();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        EXPECT_EQ(no_folder.Failure(c.language),
                  QString::fromUtf8(c.folder).arg(temp.path() + QStringLiteral("/blocked/logs")));
        EXPECT_EQ(full.Failure(c.language),
                  QString::fromUtf8(c.log).arg(full.FilePath(), "No space left on device"));
    }
}

TEST_F(RideLogWriterTest, folderThatCannotBeCreated_failsWithItsName) {
    QFile blocker(temp.path() + QStringLiteral("/data"));  // a file where the folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    RideLogWriter writer(Options());
    writer.Start();
    writer.Drain();
    EXPECT_FALSE(writer.IsRecording());
    EXPECT_TRUE(writer.Failure().contains(folder)) << writer.Failure().toStdString();
    EXPECT_FALSE(writer.Record(Reading(1000), {}, false));
    EXPECT_FALSE(writer.RecordCorrection({}));
}

// Root writes anywhere: a folder of another user is refused before anything goes into it.
TEST_F(RideLogWriterTest, anotherUsersFolder_isRefusedAndLeftEmpty) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
    ASSERT_TRUE(QDir().mkpath(folder));
    constexpr uid_t kNobody = 65534;
    ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), kNobody, kNobody), 0);
    RideLogWriter writer(Options());
    writer.Start();
    writer.Drain();
    EXPECT_FALSE(writer.IsRecording());
    EXPECT_TRUE(QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    const struct {
        int language;
        const char* start;
    } texts[] = {
        {kCzech, "Složka záznamů jízdy %1 patří jinému uživateli"},
        {kEnglish, "Ride log folder %1 belongs to another user"},
        {kGerman, "Ordner der Fahrtaufzeichnungen %1 gehört einem anderen Benutzer"},
    };
    for (const auto& text : texts) {
        const QString failure = writer.Failure(text.language);
        EXPECT_TRUE(failure.startsWith(QString::fromUtf8(text.start).arg(folder)))
            << failure.toStdString();
        EXPECT_TRUE(failure.contains(QStringLiteral("the folder belongs to another user")))
            << failure.toStdString();
    }
}

TEST_F(RideLogWriterTest, restartThatFails_opensNoJournalForTheEarlierLog) {
    bool refuse = false;
    RideLogWriter writer(Options([&refuse](const QString& path, QString& why) {
        if (!refuse) return OpenNewLogFile(path, why);
        why = QStringLiteral("refused");
        return std::unique_ptr<QIODevice>();
    }));
    writer.Start();
    writer.Drain();
    ASSERT_TRUE(writer.IsRecording()) << writer.Failure().toStdString();
    const QString first_journal = writer.JournalPath();
    refuse = true;
    wall = wall.addSecs(60);
    writer.Start();
    writer.Drain();
    EXPECT_FALSE(writer.IsRecording());
    refuse = false;
    EXPECT_FALSE(writer.RecordCorrection({}));
    EXPECT_FALSE(QFile::exists(first_journal));
}

TEST_F(RideLogWriterTest, folderWithoutWritePermission_failsWithTheFileAndTheReason) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into any folder; permissions prove nothing";
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    RideLogWriter writer(Options());
    writer.Start();
    writer.Drain();
    EXPECT_FALSE(writer.IsRecording());
    const QString failure = writer.Failure();
    EXPECT_TRUE(failure.contains(QStringLiteral("2026-12-13_05-40-12.csv")))
        << failure.toStdString();
    EXPECT_TRUE(failure.contains(QStringLiteral("ermission"))) << failure.toStdString();
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(RideLogWriterTest, journalOnAFullDisk_stopsTheJournalAndSaysSo) {
    if (!QFile::exists(QStringLiteral("/dev/full"))) GTEST_SKIP() << "no /dev/full here";
    // The log opens normally; the journal, opened later, lands on the full disk.
    RideLogWriter writer(Options([](const QString& path, QString& why) {
        return path.endsWith(QStringLiteral(".tuning.csv")) ? OpenFullDisk(path, why)
                                                            : OpenNewLogFile(path, why);
    }));
    writer.Start();
    writer.Drain();
    ASSERT_TRUE(writer.IsRecording()) << writer.Failure().toStdString();
    EXPECT_TRUE(writer.RecordCorrection({}));  // handed over; the writing thread finds it fails
    writer.Drain();
    EXPECT_FALSE(writer.RecordCorrection({}));
    EXPECT_EQ(writer.Failures(), 1U);
    EXPECT_TRUE(writer.IsRecording());  // the ride log goes on
    EXPECT_TRUE(writer.Record(Reading(1000), {}, false));
    writer.Drain();
    EXPECT_EQ(writer.Failures(), 1U);
    EXPECT_TRUE(writer.Failure().startsWith(QStringLiteral("Tuning journal ")))
        << writer.Failure().toStdString();
}

// A disk that stops answering holds up the writing thread only: starting, recording, stopping
// and starting again all return while the first open still hangs, and the rows reach their files
// once the disk answers again.
TEST_F(RideLogWriterTest, hangingDisk_holdsUpNoCaller) {
    std::mutex mutex;
    std::condition_variable changed;
    bool answering = false;
    bool released_late = false;
    RideLogWriter writer(Options([&](const QString& path, QString& why) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return answering; });
        return OpenNewLogFile(path, why);
    }));
    // Answers after 10 s whatever happens, so that a writer that waits fails instead of hanging.
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        if (!changed.wait_for(lock, std::chrono::seconds(10), [&] { return answering; })) {
            released_late = true;
            answering = true;
            changed.notify_all();
        }
    });
    writer.Start();
    EXPECT_TRUE(writer.Record(Reading(1000), {}, false));
    const std::string first_row = Row(1000);
    writer.Stop();
    wall = wall.addSecs(60);
    writer.Start();
    EXPECT_TRUE(writer.Record(Reading(2000), {}, false));
    {
        std::lock_guard lock(mutex);
        EXPECT_FALSE(released_late) << "a call waited for the disk";
        answering = true;
    }
    changed.notify_all();
    watchdog.join();
    writer.Drain();
    EXPECT_TRUE(writer.IsRecording());
    EXPECT_EQ(writer.Failures(), 0U);
    EXPECT_EQ(Contents(folder + "/2026-12-13_05-40-12.csv"), RideLogHeader() + first_row);
    EXPECT_EQ(Contents(writer.FilePath()), RideLogHeader() + Row(2000));
    EXPECT_EQ(QFileInfo(writer.FilePath()).fileName(), "2026-12-13_05-41-12.csv");
}

// A failure of a log already ended is said with its own file, and leaves the new log going.
TEST_F(RideLogWriterTest, lateFailureOfTheEndedLog_saidWithoutStoppingTheNewOne) {
    int opened = 0;
    RideLogWriter writer(Options([&opened](const QString& path, QString& why) {
        // The first log has room for its header only.
        if (++opened == 1)
            return std::unique_ptr<QIODevice>(std::make_unique<testing::FillingDevice>(
                static_cast<qint64>(RideLogHeader().size())));
        return OpenNewLogFile(path, why);
    }));
    writer.Start();
    writer.Drain();
    const QString first = writer.FilePath();
    // The row is handed over, and the stop and the next start follow at once: the writing
    // thread, between two polls, finds the row does not fit only after the new log has begun.
    EXPECT_TRUE(writer.Record(Reading(1000), {}, false));
    writer.Stop();
    wall = wall.addSecs(60);
    writer.Start();
    writer.Drain();
    EXPECT_TRUE(writer.IsRecording()) << writer.Failure().toStdString();
    EXPECT_TRUE(writer.Record(Reading(2000), {}, false));
    writer.Drain();
    EXPECT_EQ(writer.Failures(), 1U);
    EXPECT_TRUE(writer.Failure().startsWith(QStringLiteral("Ride log ") + first))
        << writer.Failure().toStdString();
    EXPECT_EQ(Contents(writer.FilePath()), RideLogHeader() + Row(2000));
}

}  // namespace
}  // namespace fenrola
