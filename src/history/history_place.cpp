#include "history/history_place.h"

#include <QDir>
#include <QRegularExpression>
#include <limits>
#include <vector>

#include "history/history_event.h"
#include "model/settings_file.h"

namespace fenrola {

namespace {

// The address with whatever stands between "user:" and "@" hidden.
QString WithoutPassword(const QString& address) {
    QString shown = address;
    static const QRegularExpression kPassword(QStringLiteral("(//[^@/:]*):[^@/]*@"));
    shown.replace(kPassword, QStringLiteral("\\1:***@"));
    return shown;
}

}  // namespace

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
        why.replace(text, WithoutPassword(text));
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
                                               HistoryStore::Mode mode) {
    if (place.server) return std::make_unique<HistoryStore>(*place.server, busy_timeout_ms, mode);
    return std::make_unique<HistoryStore>(place.folder, busy_timeout_ms, mode);
}

QString HistoryQueueFolder(const HistoryPlace& place) {
    return QDir(place.folder).filePath(QStringLiteral("queue"));
}

int SendQueuedEvents(HistoryStore& queue, HistoryStore& server) {
    if (!queue.Available()) return 0;
    HistoryFilter all;
    all.limit = std::numeric_limits<int>::max();
    std::vector<HistoryEvent> events = queue.Query(all);
    int sent = 0;
    // Newest first as kept; sent oldest first. An id the server has already counts as sent.
    for (auto it = events.rbegin(); it != events.rend(); ++it) {
        it->set = queue.SetOf(it->id);
        if (!server.Available() || !server.Record(*it)) break;
        if (!queue.Remove(it->id)) break;
        ++sent;
    }
    return sent;
}

}  // namespace fenrola
