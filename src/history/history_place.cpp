#include "history/history_place.h"

#include <QCryptographicHash>
#include <QDir>
#include <QRegularExpression>
#include <algorithm>
#include <vector>

#include "history/history_event.h"
#include "model/settings_file.h"

namespace fenrola {

HistoryPlace HistoryPlace::InFolder(const QString& folder) {
    HistoryPlace place;
    place.folder = folder.isEmpty() ? HistoryFolder() : folder;
    return place;
}

HistoryPlace HistoryPlace::FromAddress(const QString& address, const QString& folder,
                                       const char* source) {
    HistoryPlace place = InFolder(folder);
    const QString text = address.trimmed();
    if (text.isEmpty()) return place;
    QString why;
    place.server = ParseHistoryServer(text, why);
    if (!place.server) {
        // The reason names what is wrong and never repeats the address, nor its password.
        place.error = source ? QStringLiteral("%1: %2").arg(QLatin1String(source), why) : why;
    }
    return place;
}

HistoryPlace HistoryPlace::FromEnvironment(const QString& folder) {
    return FromAddress(qEnvironmentVariable(kVariable), folder);
}

HistoryPlace HistoryPlace::Chosen(const QString& option, const QString& variable,
                                  const QString& setting, const QString& folder) {
    if (!option.trimmed().isEmpty()) return FromAddress(option, folder, kOption);
    if (!variable.trimmed().isEmpty()) return FromAddress(variable, folder, kVariable);
    return FromAddress(setting, folder, kSetting);
}

QString HistoryPlace::Display() const {
    if (server) return server->Display();
    return QDir::toNativeSeparators(
        QDir(folder).filePath(QString::fromLatin1(HistoryStore::kFileName)));
}

QString HistoryAddressSetting(const QString& settings_folder) {
    SettingsSection section{kHistorySettingSection, {}, {{kHistorySettingKey, std::string()}}};
    section = ReadSettingsSection(std::filesystem::path(settings_folder.toStdString()), section);
    return QString::fromStdString(section.texts[0].second).trimmed();
}

std::unique_ptr<HistoryStore> OpenHistoryStore(const HistoryPlace& place, int busy_timeout_ms,
                                               HistoryStore::Mode mode, int connect_timeout_s) {
    if (place.server)
        return std::make_unique<HistoryStore>(*place.server, busy_timeout_ms, mode,
                                              connect_timeout_s);
    return std::make_unique<HistoryStore>(place.folder, busy_timeout_ms, mode);
}

QString HistoryQueueFolder(const HistoryPlace& place) {
    // One queue per server: events kept while one server was away must never reach another the
    // bench was pointed at meanwhile. The folder's name is readable, with a short hash of the
    // whole address so that two addresses that read alike never share one.
    const QString address = place.server ? place.server->Display() : QString();
    QString name = address.mid(address.indexOf(QLatin1String("://")) + 3);
    static const QRegularExpression kUnsafe(QStringLiteral("[^A-Za-z0-9@._-]+"));
    name.replace(kUnsafe, QStringLiteral("_"));
    const QByteArray hash = QCryptographicHash::hash(address.toUtf8(), QCryptographicHash::Sha1);
    name = QStringLiteral("%1-%2").arg(name.left(80), QString::fromLatin1(hash.toHex().left(8)));
    return QDir(place.folder).filePath(QStringLiteral("queue/") + name);
}

int SendQueuedEvents(HistoryStore& queue, HistoryStore& server, int batch) {
    if (!queue.Available()) return 0;
    // In the order they were queued, not by their times: the time is this bench's clock, which
    // may have been set back between two events (or stamp two in one millisecond), while the
    // queue's order is the order they happened here, the order the server would have got them
    // had it answered. The queue's rowid gives it: SQLite numbers a row one above the largest
    // present, and the queue is emptied from its oldest end, so a newer event has the larger one.
    // A batch at a time, so that a long outage's queue is not held in memory at once.
    int sent = 0;
    for (;;) {
        std::vector<HistoryEvent> events = queue.InStoredOrder(std::max(1, batch));
        if (events.empty()) return sent;
        // Those the server took leave the queue together, in one transaction rather than one
        // (and one disk flush) each. Should that fail, or the process end before it, they are
        // sent again later, and an id the server has already counts as sent.
        std::vector<QString> taken;
        for (HistoryEvent& event : events) {
            event.set = queue.SetOf(event.id);
            event.targets = queue.TargetsOf(event.id);
            if (!server.Available() || !server.Record(event)) break;
            taken.push_back(event.id);
        }
        if (taken.empty() || !queue.Remove(taken)) return sent;
        sent += static_cast<int>(taken.size());
        if (taken.size() < events.size()) return sent;
    }
}

}  // namespace fenrola
