#pragma once
// When a writer's open runs the history file's integrity check: after an unclean end, or when the
// last check is a day old. The check reads the whole file (0.6 s at a million events), which the
// command line would otherwise pay on each run.
//
// Each process that holds a writer of the file open marks it with a file beside it named after its
// PID (`history.sqlite-open-PID`), removed when its last writer of that file closes: a mark whose
// process is gone is an end without a close (a kill, a crash, a power cut). The time of the last
// check that passed is kept in `history.sqlite-checked`. Both are the user's alone (0600).

#include <QString>
#include <QStringList>

namespace fenrola {

// The marks of one file, held for as long as a writer has it open.
class HistoryCheckMarks {
  public:
    static constexpr qint64 kCheckEveryMs = 24LL * 3600 * 1000;

    // Marks `path` as open in this process.
    explicit HistoryCheckMarks(const QString& path);
    // The mark goes when this process's last writer of the file closes.
    ~HistoryCheckMarks();
    HistoryCheckMarks(const HistoryCheckMarks&) = delete;
    HistoryCheckMarks& operator=(const HistoryCheckMarks&) = delete;

    // Whether the check is due at `now_ms`: a process ended without closing the file, no check
    // is known, or the last is kCheckEveryMs old (or in the future: the clock was set back).
    bool CheckDue(qint64 now_ms) const;
    // A check passed at `now_ms`: its time is kept, and the marks of the processes that had ended
    // when this writer opened are removed.
    void Checked(qint64 now_ms);

    // The file that keeps the last check's time, and this process's mark.
    static QString CheckedFile(const QString& path);
    static QString OpenMark(const QString& path, qint64 pid);

  private:
    QString path_;
    QStringList ended_;  // marks of processes that were gone when this writer opened
};

}  // namespace fenrola
