#pragma once
// The command line's part of the history the window keeps: its transfers recorded in the same
// database, and the texts of the history command (filters as typed, an event as a line or in full).

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "cli/cli_io.h"
#include "cli/transfer_run.h"
#include "history/history_event.h"
#include "history/history_place.h"
#include "history/history_store.h"
#include "model/parameter_image.h"

namespace fenrola::cli {

// The folder of the window's settings file: $FENROLA04_CONFIG_DIR, else the user's configuration
// folder's fenrola04 (~/.config/fenrola04), where the window keeps Fenrola04.ini.
QString SettingsFolder();
// Where this run's history is: `option` (--database), else FENROLA04_DATABASE, else the window's
// setting [HISTORY] Database, else the local file in the data folder. Empty counts as not given.
HistoryPlace HistoryPlaceOf(const std::string& option);

// Keeps the events of one run. The store is opened at the first event; a history that cannot be
// opened or written never fails the command: it is said once, on one line of standard error. An
// event that neither a server nor its local queue took is said each, with why, and such events
// are counted when the run ends.
class CliHistory {
  public:
    // Where HistoryPlaceOf says without an option: a server, or the file in the data folder.
    explicit CliHistory(CliIo& io, HistoryPlace place = HistoryPlaceOf({}),
                        int busy_timeout_ms = HistoryStore::kBusyTimeoutMs);
    // The file in `folder`, whatever the environment says.
    CliHistory(CliIo& io, const QString& folder,
               int busy_timeout_ms = HistoryStore::kBusyTimeoutMs);
    ~CliHistory();
    CliHistory(const CliHistory&) = delete;
    CliHistory& operator=(const CliHistory&) = delete;

    void Record(const HistoryEvent& event);

  private:
    void Warn(const HistoryEvent& event, const QString& reason);

    CliIo& io_;
    HistoryPlace place_;
    int busy_timeout_ms_;
    std::unique_ptr<HistoryStore> store_;
    bool warned_ = false;
    int unkept_ = 0;
};

// Says on standard error, in one line, that opening `store` moved a damaged history aside, and
// where it was kept; nothing when it did not.
void SayMovedAside(const HistoryStore& store, CliIo& io);

// Says on standard error, once per run, that the address given (FENROLA04_DATABASE or the
// window's setting) names no server and the history stays in the local file; nothing for a good
// address.
void WarnOfBadAddress(const HistoryPlace& place, CliIo& io);

// The event of a transfer on `device` (as given) over `image`: its unit when page 0 came from the
// unit, and the set, its type and `file` when keep_set. A file is kept with its absolute path.
HistoryEvent TransferEvent(HistoryAction action, const std::string& device,
                           const TransferReport& report, const ParameterImage& image, bool keep_set,
                           const std::string& file = {});

// The actions as --action takes them, in the order help lists them.
std::string ActionNames();
// A date as --since takes it: YYYY-MM-DD (local midnight), or an ISO date-time (local time unless
// it says its offset); milliseconds since the epoch.
std::optional<std::int64_t> ParseSince(std::string_view text);

// One line of the list: id, local time, action, unit, type, result, file, note, tab-separated.
std::string EventLine(const HistoryEvent& event);
// Every field of an event, one "name: value" line each.
std::string EventDetails(const HistoryEvent& event);

}  // namespace fenrola::cli
