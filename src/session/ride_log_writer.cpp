#include "session/ride_log_writer.h"

#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>

#include "lang/messages.h"
#include "link/qt_text.h"
#include "model/private_file.h"
#include "session/log.h"

namespace fenrola {

std::unique_ptr<QIODevice> OpenNewLogFile(const QString& path, QString& why) {
    auto file = std::make_unique<QFile>(path);
    // The rider's and the customer's data: the user's alone, whatever the umask.
    if (!file->open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered,
                    QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        why = file->errorString();
        return nullptr;
    }
    return file;
}

QString RideLogDirectory() {
    const QString data = qEnvironmentVariable("FENROLA04_DATA_DIR");
    if (!data.isEmpty()) return data + QStringLiteral("/logs");
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/fenrola04/logs");
}

bool CsvLogFile::Fail(const QString& why) {
    failure_ = why;
    qCWarning(lcSession, "log file %s: %s", qPrintable(path_), qPrintable(why));
    if (keep_on_failure_ && device_) {
        held_ = true;
        return false;
    }
    Close();
    return false;
}

bool CsvLogFile::Open(const QString& path, const std::string& header, const LogFileOpener& opener,
                      bool* taken) {
    Close();
    path_ = path;
    failure_.clear();
    QString why;
    device_ = opener(path, why);
    if (!device_ && taken) *taken = QFileInfo::exists(path);
    if (!device_) return Fail(why.isEmpty() ? QStringLiteral("cannot be opened") : why);
    header_ = header;
    if (WriteWhole(header_)) header_.clear();
    return IsOpen();
}

bool CsvLogFile::Write(const std::string& line) {
    if (!device_) return false;
    auto* file = qobject_cast<QFileDevice*>(device_.get());
    // After a failure the file may end in part of a line: it goes, so that the log reads on.
    if (held_ && file && !file->isSequential() && (!file->resize(whole_) || !file->seek(whole_)))
        return Fail(file->errorString());
    if (!header_.empty()) {
        if (!WriteWhole(header_ + line)) return false;
        header_.clear();
    } else if (!WriteWhole(line)) {
        return false;
    }
    held_ = false;
    return true;
}

bool CsvLogFile::WriteWhole(const std::string& text) {
    const char* data = text.data();
    qint64 left = static_cast<qint64>(text.size());
    // A file takes what fits and says why only when nothing more does: a disk that fills up
    // midway gives a short write first, whose reason would be unknown.
    while (left > 0) {
        const qint64 written = device_->write(data, left);
        if (written <= 0) return Fail(device_->errorString());
        data += written;
        left -= written;
    }
    auto* file = qobject_cast<QFileDevice*>(device_.get());
    if (file) {
        // A buffered device keeps the row until flushed: a crash would lose more than this row.
        if (!file->flush()) return Fail(file->errorString());
        // And the system keeps it in memory for half a minute: a laptop whose battery dies would
        // lose the end of the ride. Devices that cannot be synced (EINVAL) are written as they
        // are.
        if (::fdatasync(file->handle()) != 0 && errno != EINVAL)
            return Fail(qt_error_string(errno));
    }
    whole_ += static_cast<qint64>(text.size());
    return true;
}

void CsvLogFile::Close() {
    held_ = false;
    whole_ = 0;
    header_.clear();
    if (!device_) return;
    device_->close();
    device_.reset();
}

bool TuningJournal::Record(std::int64_t time_ms, const QDateTime& wall,
                           const TuningCorrection& correction) {
    if (stopped_ || path_.isEmpty()) return false;
    if (!file_.IsOpen() && !file_.Open(path_, TuningJournalHeader(), opener_)) {
        stopped_ = true;
        return false;
    }
    if (file_.Write(TuningJournalRow(time_ms, wall, correction))) return true;
    stopped_ = true;
    return false;
}

RideLogWriter::RideLogWriter(Options options)
    : directory_(options.directory.isEmpty() ? RideLogDirectory() : options.directory),
      clock_(std::move(options.clock)),
      opener_(options.opener ? std::move(options.opener) : LogFileOpener(OpenNewLogFile)),
      journal_(opener_) {
    if (!clock_.wall) clock_.wall = [] { return QDateTime::currentDateTimeUtc(); };
    if (!clock_.steady) {
        auto timer = std::make_shared<QElapsedTimer>();
        timer->start();
        clock_.steady = [timer] { return timer->elapsed(); };
    }
}

RideLogWriter::~RideLogWriter() {
    Stop();
}

void RideLogWriter::Start() {
    Stop();
    const std::uint64_t generation = ++generation_;
    {
        std::lock_guard lock(state_mutex_);
        file_path_.clear();
        journal_path_.clear();
        failure_.reset();
    }
    journal_stopped_ = false;
    recording_ = true;
    started_ = true;
    start_ms_ = clock_.steady();
    thread_.Post(
        [this, generation, start = clock_.wall().toLocalTime()] { Open(generation, start); });
}

void RideLogWriter::Open(std::uint64_t generation, const QDateTime& start) {
    journal_.SetPath({});  // no journal without its log
    // Another user's folder, or one another user may swap: the customers' rides stay out of it.
    const TrustCheck trust = CheckPrivateFolder(QFile::encodeName(directory_).toStdString());
    if (trust.trust == Trust::NotOurs)
        return LogFailed(generation, {Msg::RideLogFolderNotOurs, directory_,
                                      QString::fromStdString(trust.why), false});
    if (!MakePrivateFolder(QFile::encodeName(directory_).toStdString()))
        return LogFailed(generation, {Msg::RideLogFolderFailed, directory_, {}, false});
    // Logs an older version left readable by everyone are the user's alone from now on.
    NarrowFolderToPrivate(QFile::encodeName(directory_).toStdString());
    const QString stem = directory_ + '/' + start.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
    // Never overwrite: a name already taken gets the next suffix.
    constexpr int kMaxSuffix = 1000;
    for (int n = 1; n <= kMaxSuffix; ++n) {
        const QString base = stem + (n == 1 ? QString() : QStringLiteral("-%1").arg(n));
        const QString path = base + QStringLiteral(".csv");
        if (QFileInfo::exists(path)) continue;
        // Another writer may take the name between the look and the exclusive open.
        bool taken = false;
        log_.KeepOnFailure(true);
        if (log_.Open(path, RideLogHeader(), opener_, &taken)) {
            const QString journal = base + QStringLiteral(".tuning.csv");
            journal_.SetPath(journal);
            {
                std::lock_guard lock(state_mutex_);
                file_path_ = path;
                journal_path_ = journal;
            }
            // A disk already full: the header waits for the first row that fits.
            if (log_.Held()) Failed({Msg::RideLogFileFailed, path, log_.Failure()});
            return;
        }
        if (!taken) return LogFailed(generation, {Msg::RideLogFileFailed, path, log_.Failure()});
    }
    LogFailed(generation, {Msg::RideLogNamesTaken, stem, QString::number(kMaxSuffix), false});
}

bool RideLogWriter::Record(const LiveReading& reading, const MapCellRef& cell, bool tuning,
                           const std::string& frame_hex, const RideLogWideband& wideband) {
    if (!IsRecording()) return false;
    RideLogSample sample{.timeMs = ElapsedMs(),
                         .wallTime = clock_.wall(),
                         .reading = reading,
                         .cell = cell,
                         .tuning = tuning,
                         .frameHex = frame_hex,
                         .wideband = wideband};
    thread_.Post([this, sample = std::move(sample)] {
        Write(RideLogRow(sample), sample.timeMs, sample.wallTime);
    });
    return true;
}

bool RideLogWriter::RecordGap() {
    if (!IsRecording()) return false;
    thread_.Post([this, time = ElapsedMs(), wall = clock_.wall()] {
        Write(RideLogGapRow(time, wall), time, wall);
    });
    return true;
}

void RideLogWriter::Write(const std::string& line, std::int64_t time_ms, const QDateTime& wall) {
    if (!log_.IsOpen()) return;
    const bool held = log_.Held();
    // The rows a full disk cost are marked as a pause before the first that fits again.
    if (log_.Write(held && !lost_gap_.empty() ? lost_gap_ + line : line)) {
        if (held) {
            lost_gap_.clear();
            ++resumptions_;
        }
        return;
    }
    if (lost_gap_.empty()) lost_gap_ = RideLogGapRow(time_ms, wall);
    // Said once; the log is held, not ended, and each row tries again.
    if (!held) Failed({Msg::RideLogFileFailed, log_.Path(), log_.Failure()});
}

bool RideLogWriter::Record(const MonitorDisplay& shown, const ParameterImage& image,
                           const TickInputs& inputs, const Frame& frame,
                           const RideLogWideband& wideband) {
    if (!shown.accepted || !shown.reading) return false;
    return Record(*shown.reading, ActiveMapCell(shown.live, image, inputs.page_in_front),
                  inputs.tuning_on, FrameHex(frame), wideband);
}

bool RideLogWriter::RecordCorrections(const StepEffects& step) {
    bool all = true;
    for (const TuningCorrection& c : step.corrections) all = RecordCorrection(c) && all;
    return all;
}

bool RideLogWriter::RecordCorrection(const TuningCorrection& correction) {
    if (!IsRecording() || journal_stopped_) return false;  // a journal only beside its log
    thread_.Post([this, generation = generation_.load(), time = ElapsedMs(), wall = clock_.wall(),
                  correction] {
        // No journal without its log, and a journal that failed is said once.
        if (!log_.IsOpen() || journal_.Stopped()) return;
        if (!journal_.Record(time, wall, correction)) JournalFailed(generation);
    });
    return true;
}

void RideLogWriter::Stop() {
    if (!started_) return;
    started_ = false;
    recording_ = false;
    thread_.Post([this] {
        lost_gap_.clear();
        log_.Close();
        journal_.Close();
        journal_.SetPath({});
    });
}

QString RideLogWriter::FilePath() const {
    std::lock_guard lock(state_mutex_);
    return file_path_;
}

QString RideLogWriter::JournalPath() const {
    std::lock_guard lock(state_mutex_);
    return journal_path_;
}

void RideLogWriter::Failed(FailureText why) {
    {
        std::lock_guard lock(state_mutex_);
        failure_ = std::move(why);
    }
    qCWarning(lcSession, "%s", qPrintable(Failure()));
    ++failures_;
}

void RideLogWriter::LogFailed(std::uint64_t generation, FailureText why) {
    // A failure of a log already ended is said, but stops nothing of the one begun since.
    if (generation == generation_) recording_ = false;
    Failed(std::move(why));
}

void RideLogWriter::JournalFailed(std::uint64_t generation) {
    if (generation == generation_) journal_stopped_ = true;
    Failed({Msg::TuningJournalFailed, journal_.Path(), journal_.Failure()});
}

QString RideLogWriter::Failure(int language, bool file_name) const {
    std::lock_guard lock(state_mutex_);
    if (!failure_) return {};
    const QString first =
        file_name && failure_->file ? QFileInfo(failure_->first).fileName() : failure_->first;
    return FilledMessage(language, failure_->what, first, failure_->second);
}

}  // namespace fenrola
