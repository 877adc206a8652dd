#pragma once
// Records a ride: one CSV log per connection, named by its start, and the tuning journal beside
// it. A failure to open or write stops the recording and leaves a text for the status bar; the
// writer never throws and never waits.

#include <QDateTime>
#include <QIODevice>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "monitor/monitor_display.h"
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
    std::function<QDateTime()> wall;       // default: the current local time
    std::function<std::int64_t()> steady;  // milliseconds, default: a monotonic timer
};

// One CSV file written a line at a time and flushed per line; stops at the first failure.
class CsvLogFile {
  public:
    // Opens `path` and writes the header; false with Failure() on error, and `taken` (if given)
    // set when the file could not be opened because it exists.
    bool Open(const QString& path, const std::string& header, const LogFileOpener& opener,
              bool* taken = nullptr);
    bool Write(const std::string& line);
    void Close();
    bool IsOpen() const { return device_ != nullptr; }
    const QString& Path() const { return path_; }
    const QString& Failure() const { return failure_; }

  private:
    bool Fail(const QString& why);

    std::unique_ptr<QIODevice> device_;
    QString path_;
    QString failure_;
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

  private:
    LogFileOpener opener_;
    QString path_;
    CsvLogFile file_;
    bool stopped_ = false;
};

// The ride log of one connection with its tuning journal.
class RideLogWriter {
  public:
    struct Options {
        QString directory;  // empty: RideLogDirectory()
        RideLogClock clock;
        LogFileOpener opener;  // empty: OpenNewLogFile
    };

    RideLogWriter() : RideLogWriter(Options{}) {}
    explicit RideLogWriter(Options options);

    // Creates the folder and a new file named by the start time, `-2`, `-3`... when taken, and
    // writes the header. False with Failure() set when that is impossible.
    bool Start();
    // A row for one accepted monitor frame; false once the log has stopped.
    bool Record(const LiveReading& reading, const MapCellRef& cell, bool tuning,
                const std::string& frame_hex = {});
    // The row of a shown monitor frame, with the cell at its operating point; nothing for a
    // dropped frame.
    bool Record(const MonitorDisplay& shown, const ParameterImage& image, const TickInputs& inputs,
                const Frame& frame);
    // A journal row for a cell the tuning moved; false once the journal has stopped.
    bool RecordCorrection(const TuningCorrection& correction);
    // Journal rows for every cell a tick's tuning moved.
    bool RecordCorrections(const StepEffects& step);
    void Stop();

    bool IsRecording() const { return log_.IsOpen(); }
    const QString& FilePath() const { return log_.Path(); }
    const QString& JournalPath() const { return journal_.Path(); }
    // "Ride log <file>: <why>", empty while everything went well; the journal's when it failed.
    QString Failure() const;

  private:
    std::int64_t ElapsedMs() const { return clock_.steady() - start_ms_; }

    QString directory_;
    RideLogClock clock_;
    LogFileOpener opener_;
    CsvLogFile log_;
    TuningJournal journal_;
    std::int64_t start_ms_ = 0;
    QString start_failure_;
};

}  // namespace fenrola
