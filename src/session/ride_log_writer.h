#pragma once
// Records a ride: one CSV log for each time the port is open, named by its start, with a row that
// marks each pause of the connection, and the tuning journal beside it. A failure to open the log
// stops the recording; a failure to write (a full disk) holds it, and each later row tries again
// where the last whole line ended, so that recording goes on, with the lost rows marked as a
// pause, once writing works again. Each leaves a text for the status bar; the writer never throws.
// Rows are formatted and written on a thread of their own, each flushed at once, so that the disk
// never holds up the tick.

#include <QDateTime>
#include <QIODevice>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "lang/messages.h"
#include "monitor/monitor_display.h"
#include "session/job_thread.h"
#include "session/ride_log.h"
#include "session/session.h"

namespace fenrola {

// Opens a new file for writing, or returns null and says why; the writer skips names that exist.
using LogFileOpener = std::function<std::unique_ptr<QIODevice>(const QString& path, QString& why)>;

// Opens the file only when it does not exist yet, unbuffered so each row reaches the system.
std::unique_ptr<QIODevice> OpenNewLogFile(const QString& path, QString& why);

// Where logs go: $FENROLA04_DATA_DIR/logs when set, otherwise the user's data location.
QString RideLogDirectory();

// The time sources of a recording, replaceable by tests.
struct RideLogClock {
    // Default: the current time in UTC, which costs no look at the time zone; rows and file names
    // are written in local time.
    std::function<QDateTime()> wall;
    std::function<std::int64_t()> steady;  // milliseconds, default: a monotonic timer
};

// One CSV file written a line at a time, each line flushed and synced to the disk. By default it
// closes at the first failure; a file that is kept on failure stays open and its next write
// begins again where the last whole line ended.
class CsvLogFile {
  public:
    // Opens `path` and writes the header; false with Failure() when the file cannot be opened,
    // and `taken` (if given) set when that is because it exists. A header that cannot be written
    // closes the file (false), or, kept on failure, is written before the next line.
    bool Open(const QString& path, const std::string& header, const LogFileOpener& opener,
              bool* taken = nullptr);
    bool Write(const std::string& line);
    void Close();
    void KeepOnFailure(bool keep) { keep_on_failure_ = keep; }
    bool IsOpen() const { return device_ != nullptr; }
    // Open, and the last write failed.
    bool Held() const { return held_; }
    const QString& Path() const { return path_; }
    const QString& Failure() const { return failure_; }

  private:
    bool Fail(const QString& why);
    bool WriteWhole(const std::string& text);

    std::unique_ptr<QIODevice> device_;
    QString path_;
    QString failure_;
    std::string header_;  // until written
    qint64 whole_ = 0;    // bytes up to the end of the last whole line
    bool keep_on_failure_ = false;
    bool held_ = false;
};

// The corrections of the automatic tuning, in `<log name>.tuning.csv`, opened at the first one.
class TuningJournal {
  public:
    explicit TuningJournal(LogFileOpener opener) : opener_(std::move(opener)) {}
    // A new journal path; a journal that stopped may start again there.
    void SetPath(const QString& path) {
        Close();
        path_ = path;
        stopped_ = false;
    }
    bool Record(std::int64_t time_ms, const QDateTime& wall, const TuningCorrection& correction);
    void Close() { file_.Close(); }
    const QString& Path() const { return path_; }
    const QString& Failure() const { return file_.Failure(); }
    // Without a path, or stopped on a failure: every row is refused.
    bool Stopped() const { return stopped_ || path_.isEmpty(); }

  private:
    LogFileOpener opener_;
    QString path_;
    CsvLogFile file_;
    bool stopped_ = false;
};

// The ride log of one connection with its tuning journal. Every look at the disk (the folder,
// the name, the files) is a job of the writing thread, so a disk that hangs holds up that thread
// and never the caller: Start and Stop hand over and return. The time of a row is taken when it
// is recorded; the file sees it a moment later. Failures found by the writing thread show in
// IsRecording(), Failure() and Failures() from then on.
class RideLogWriter {
  public:
    struct Options {
        QString directory;  // empty: RideLogDirectory()
        RideLogClock clock;
        LogFileOpener opener;  // empty: OpenNewLogFile
    };

    RideLogWriter() : RideLogWriter(Options{}) {}
    explicit RideLogWriter(Options options);
    // Everything recorded is in its file before the writer goes.
    ~RideLogWriter();

    // Begins a log named by the start time: the writing thread creates the folder and a new file
    // (`-2`, `-3`... when the name is taken) and writes the header. Rows may come at once; when
    // the start fails, IsRecording() turns false with Failure() set.
    void Start();
    // Hands over a row for one accepted monitor frame, with the wideband controller's reading at
    // that moment (none without a controller); false once the log has stopped.
    bool Record(const LiveReading& reading, const MapCellRef& cell, bool tuning,
                const std::string& frame_hex = {}, const RideLogWideband& wideband = {});
    // The row of a shown monitor frame, with the cell at its operating point; nothing for a
    // dropped frame.
    bool Record(const MonitorDisplay& shown, const ParameterImage& image, const TickInputs& inputs,
                const Frame& frame, const RideLogWideband& wideband = {});
    // Hands over a row that marks a pause of the connection: the log goes on when the frames
    // come back.
    bool RecordGap();
    // Hands over a journal row for a cell the tuning moved; false once the journal has stopped.
    bool RecordCorrection(const TuningCorrection& correction);
    // Journal rows for every cell a tick's tuning moved.
    bool RecordCorrections(const StepEffects& step);
    // Returns when everything handed over (the start, rows, the close) is done.
    void Drain() const { thread_.Wait(); }
    // Ends the log: what was handed over is written, then both files close.
    void Stop();

    bool IsRecording() const { return recording_.load(std::memory_order_relaxed); }
    // Start came and no Stop since, even when the writing thread has failed since.
    bool Started() const { return started_; }
    // The files of the log begun last, once the writing thread has opened it (see Drain).
    QString FilePath() const;
    QString JournalPath() const;
    // "Ride log <file>: <why>" in a language for the newest failure, empty while everything
    // went well; the file by its name alone when `file_name` is set.
    QString Failure(int language = kEnglish, bool file_name = false) const;
    // How often a log or a journal has stopped or been held on a failure, so that each is said
    // once.
    unsigned Failures() const { return failures_.load(std::memory_order_relaxed); }
    // How often a held log has been written again.
    unsigned Resumptions() const { return resumptions_.load(std::memory_order_relaxed); }

  private:
    // A failure as the messages table says it, with what fills it.
    struct FailureText {
        Msg what;
        QString first, second;
        bool file = true;  // `first` is a file, not a folder or a stem
    };

    std::int64_t ElapsedMs() const { return clock_.steady() - start_ms_; }
    // On the writing thread.
    void Open(std::uint64_t generation, const QDateTime& start);
    void LogFailed(std::uint64_t generation, FailureText why);
    // On the writing thread: a row of the log at its times.
    void Write(const std::string& line, std::int64_t time_ms, const QDateTime& wall);
    void JournalFailed(std::uint64_t generation);
    void Failed(FailureText why);

    QString directory_;
    RideLogClock clock_;
    LogFileOpener opener_;
    std::int64_t start_ms_ = 0;
    bool started_ = false;

    // Touched by the writing thread only.
    CsvLogFile log_;
    TuningJournal journal_;

    // Each Start begins a generation; a late failure of an earlier one stops nothing now.
    std::atomic<std::uint64_t> generation_{0};
    std::atomic<bool> recording_{false};
    std::atomic<bool> journal_stopped_{false};
    std::atomic<unsigned> failures_{0};
    std::atomic<unsigned> resumptions_{0};
    std::string lost_gap_;  // writing thread: the pause row for the first row a hold lost
    mutable std::mutex state_mutex_;
    QString file_path_;                   // guarded by state_mutex_
    QString journal_path_;                // guarded by state_mutex_
    std::optional<FailureText> failure_;  // guarded by state_mutex_

    JobThread thread_;  // last: ends, with its jobs done, before the files go
};

}  // namespace fenrola
