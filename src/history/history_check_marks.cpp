#include "history/history_check_marks.h"

#include <fcntl.h>
#include <signal.h>  // NOLINT(modernize-deprecated-headers): kill() is POSIX, not <csignal>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <map>
#include <mutex>

namespace fenrola {

namespace {

// How many writers of each file this process holds open.
std::mutex& HoldersMutex() {
    static std::mutex mutex;
    return mutex;
}
std::map<QString, int>& Holders() {
    static std::map<QString, int> holders;
    return holders;
}

bool ProcessAlive(qint64 pid) {
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

// Writes a regular file of the user's alone; never through a link, never into a FIFO or device.
void WritePrivate(const QString& path, const QByteArray& bytes) {
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) return;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::ftruncate(fd, 0) == 0) {
        const ssize_t written = ::write(fd, bytes.constData(), static_cast<size_t>(bytes.size()));
        (void)written;  // a short stamp reads as no check known: the next open checks
    }
    ::close(fd);
}

// The file's path with its folder resolved, so that two spellings of one folder hold one mark.
QString Resolved(const QString& path) {
    const QFileInfo info(path);
    const QString folder = QFileInfo(info.path()).canonicalFilePath();
    return folder.isEmpty() ? info.absoluteFilePath() : QDir(folder).filePath(info.fileName());
}

}  // namespace

QString HistoryCheckMarks::CheckedFile(const QString& path) {
    return path + QStringLiteral("-checked");
}

QString HistoryCheckMarks::OpenMark(const QString& path, qint64 pid) {
    return path + QStringLiteral("-open-%1").arg(pid);
}

HistoryCheckMarks::HistoryCheckMarks(const QString& path) : path_(Resolved(path)) {
    const qint64 own = ::getpid();
    const QFileInfo info(path_);
    const QString prefix = info.fileName() + QStringLiteral("-open-");
    for (const QString& name :
         info.dir().entryList({prefix + QLatin1Char('*')}, QDir::Files | QDir::System)) {
        bool number = false;
        const qint64 pid = name.mid(prefix.size()).toLongLong(&number);
        if (number && pid != own && !ProcessAlive(pid)) ended_ << info.dir().filePath(name);
    }
    std::lock_guard lock(HoldersMutex());
    if (Holders()[path_]++ == 0) WritePrivate(OpenMark(path_, own), {});
}

HistoryCheckMarks::~HistoryCheckMarks() {
    std::lock_guard lock(HoldersMutex());
    if (--Holders()[path_] > 0) return;
    Holders().erase(path_);
    QFile::remove(OpenMark(path_, ::getpid()));
}

bool HistoryCheckMarks::CheckDue(qint64 now_ms) const {
    if (!ended_.isEmpty()) return true;
    const QFileInfo info(CheckedFile(path_));
    if (info.isSymLink() || !info.isFile()) return true;
    QFile file(info.filePath());
    if (!file.open(QIODevice::ReadOnly)) return true;
    bool number = false;
    const qint64 last_ms = file.read(32).trimmed().toLongLong(&number);
    return !number || last_ms > now_ms || now_ms - last_ms >= kCheckEveryMs;
}

void HistoryCheckMarks::Checked(qint64 now_ms) {
    WritePrivate(CheckedFile(path_), QByteArray::number(now_ms) + '\n');
    const QString prefix = OpenMark(path_, 0).chopped(1);
    for (const QString& mark : ended_)
        if (!ProcessAlive(mark.mid(prefix.size()).toLongLong())) QFile::remove(mark);
    ended_.clear();
}

}  // namespace fenrola
