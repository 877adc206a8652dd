#include "session/ride_log_writer.h"

#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>

#include "lang/messages.h"
#include "session/log.h"
#include "session/message_text.h"

namespace fenrola {

std::unique_ptr<QIODevice> OpenNewLogFile(const QString& path, QString& why) {
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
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
    return Write(header);
}

bool CsvLogFile::Write(const std::string& line) {
    if (!device_) return false;
    const qint64 size = static_cast<qint64>(line.size());
    if (device_->write(line.data(), size) != size) return Fail(device_->errorString());
    auto* file = qobject_cast<QFileDevice*>(device_.get());
    if (!file) return true;
    // A buffered device keeps the row until flushed: a crash would lose more than this row.
    if (!file->flush()) return Fail(file->errorString());
    // And the system keeps it in memory for half a minute: a laptop whose battery dies would
    // lose the end of the ride. Devices that cannot be synced (EINVAL) are written as they are.
    if (::fdatasync(file->handle()) != 0 && errno != EINVAL) return Fail(qt_error_string(errno));
    return true;
}

void CsvLogFile::Close() {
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
    if (!QDir().mkpath(directory_))
        return LogFailed(generation, {Msg::RideLogFolderFailed, directory_, {}});
    const QString stem = directory_ + '/' + start.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
    // Never overwrite: a name already taken gets the next suffix.
    constexpr int kMaxSuffix = 1000;
    for (int n = 1; n <= kMaxSuffix; ++n) {
        const QString base = stem + (n == 1 ? QString() : QStringLiteral("-%1").arg(n));
        const QString path = base + QStringLiteral(".csv");
        if (QFileInfo::exists(path)) continue;
        // Another writer may take the name between the look and the exclusive open.
        bool taken = false;
        if (log_.Open(path, RideLogHeader(), opener_, &taken)) {
            const QString journal = base + QStringLiteral(".tuning.csv");
            journal_.SetPath(journal);
            std::lock_guard lock(state_mutex_);
            file_path_ = path;
            journal_path_ = journal;
            return;
        }
        if (!taken) return LogFailed(generation, {Msg::RideLogFileFailed, path, log_.Failure()});
    }
    LogFailed(generation, {Msg::RideLogNamesTaken, stem, QString::number(kMaxSuffix)});
}

bool RideLogWriter::Record(const LiveReading& reading, const MapCellRef& cell, bool tuning,
                           const std::string& frame_hex) {
    if (!IsRecording()) return false;
    RideLogSample sample{.timeMs = ElapsedMs(),
                         .wallTime = clock_.wall(),
                         .reading = reading,
                         .cell = cell,
                         .tuning = tuning,
                         .frameHex = frame_hex};
    thread_.Post([this, generation = generation_.load(), sample = std::move(sample)] {
        if (log_.IsOpen() && !log_.Write(RideLogRow(sample)))
            LogFailed(generation, {Msg::RideLogFileFailed, log_.Path(), log_.Failure()});
    });
    return true;
}

bool RideLogWriter::Record(const MonitorDisplay& shown, const ParameterImage& image,
                           const TickInputs& inputs, const Frame& frame) {
    if (!shown.accepted || !shown.reading) return false;
    return Record(*shown.reading, ActiveMapCell(shown.live, image, inputs.page_in_front),
                  inputs.tuning_on, FrameHex(frame));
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

QString RideLogWriter::Failure(int language) const {
    std::lock_guard lock(state_mutex_);
    return failure_ ? FilledMessage(language, failure_->what, failure_->first, failure_->second)
                    : QString();
}

}  // namespace fenrola
