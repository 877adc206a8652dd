#pragma once
// Where the history lives, chosen once for the window and the command line alike: on the
// PostgreSQL server FENROLA04_DATABASE names, or else in the SQLite file in a folder. An address
// that does not name a server keeps the history in the local file, and says why.

#include <QString>
#include <memory>
#include <optional>

#include "history/history_server.h"
#include "history/history_store.h"

namespace fenrola {

struct HistoryPlace {
    static constexpr const char* kVariable = "FENROLA04_DATABASE";
    // Where else an address comes from, as messages name it: the window's setting, and the
    // command line's option.
    static constexpr const char* kSetting = "[HISTORY] Database";
    static constexpr const char* kOption = "--database";

    QString folder;                       // the local file's folder
    std::optional<HistoryServer> server;  // set: the history is on this server
    // The address named no server: why, naming where it came from (the variable, the setting,
    // the option), never a password.
    QString error;

    // The local file in `folder` (empty: the data folder), whatever the environment says.
    static HistoryPlace InFolder(const QString& folder = {});
    // What `address` names (empty: the local file in `folder`); an error names `source` (none:
    // the reason alone, for a dialog that asks for the address).
    static HistoryPlace FromAddress(const QString& address, const QString& folder = {},
                                    const char* source = kVariable);
    // What FENROLA04_DATABASE names.
    static HistoryPlace FromEnvironment(const QString& folder = {});
    // The first address given, in this order: the command line's option, the variable (a
    // workshop's IT may set it for every user), the window's setting; the local file in
    // `folder` when none is. An empty one counts as not given.
    static HistoryPlace Chosen(const QString& option, const QString& variable,
                               const QString& setting, const QString& folder = {});

    bool OnServer() const { return server.has_value(); }
    // The server's address, or the local file's path, for messages.
    QString Display() const;
};

// The window's setting of the history's place: section and key in its settings file.
inline constexpr const char* kHistorySettingSection = "HISTORY";
inline constexpr const char* kHistorySettingKey = "Database";
// The address the window's settings file (in `settings_folder`) keeps as [HISTORY] Database;
// empty when it keeps none.
QString HistoryAddressSetting(const QString& settings_folder);

// Opens the history where `place` says; made on the thread that uses it.
std::unique_ptr<HistoryStore> OpenHistoryStore(
    const HistoryPlace& place, int busy_timeout_ms = HistoryStore::kBusyTimeoutMs,
    HistoryStore::Mode mode = HistoryStore::Mode::Writer,
    int connect_timeout_s = HistoryStore::kConnectTimeoutS);

// On a server: the folder of the local queue, where events the server did not take wait
// (beside the local history, in a file of its own, one for each server).
QString HistoryQueueFolder(const HistoryPlace& place);
// Sends the events waiting in `queue` to `server` in the order they were queued, each removed
// from the queue once the server has it; stops at the first the server does not take. How many
// went. The queue is read `batch` events at a time.
inline constexpr int kQueueSendBatch = 500;
int SendQueuedEvents(HistoryStore& queue, HistoryStore& server, int batch = kQueueSendBatch);

}  // namespace fenrola
