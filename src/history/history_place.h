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

    QString folder;                       // the local file's folder
    std::optional<HistoryServer> server;  // set: the history is on this server
    // The variable was set but named no server: why, naming the variable, never a password.
    QString error;

    // The local file in `folder` (empty: the data folder), whatever the environment says.
    static HistoryPlace InFolder(const QString& folder = {});
    // What `address` names (empty: the local file in `folder`).
    static HistoryPlace FromAddress(const QString& address, const QString& folder = {});
    // What FENROLA04_DATABASE names.
    static HistoryPlace FromEnvironment(const QString& folder = {});

    bool OnServer() const { return server.has_value(); }
    // The server's address, or the local file's path, for messages.
    QString Display() const;
};

// Opens the history where `place` says; made on the thread that uses it.
std::unique_ptr<HistoryStore> OpenHistoryStore(
    const HistoryPlace& place, int busy_timeout_ms = HistoryStore::kBusyTimeoutMs,
    HistoryStore::Mode mode = HistoryStore::Mode::Writer);

// On a server: the folder of the local queue, where events the server did not take wait
// (beside the local history, in a file of its own).
QString HistoryQueueFolder(const HistoryPlace& place);
// Sends the events waiting in `queue` to `server` in the order they were queued, each removed
// from the queue once the server has it; stops at the first the server does not take. How many
// went. The queue is read `batch` events at a time.
inline constexpr int kQueueSendBatch = 500;
int SendQueuedEvents(HistoryStore& queue, HistoryStore& server, int batch = kQueueSendBatch);

}  // namespace fenrola
