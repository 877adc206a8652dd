// The history command: lists the events the window and the command line kept, shows one, writes
// the set one keeps as a parameter file, and gives one a note.
#include <QDir>
#include <memory>
#include <string>
#include <vector>

#include "cli/backup_target.h"
#include "cli/cli_history.h"
#include "cli/commands.h"
#include "cli/set_files.h"
#include "cli/visible_text.h"
#include "history/history_place.h"
#include "history/history_store.h"

namespace fenrola::cli {

namespace {

// A message is one line; ids, paths and the database's words in it come from outside.
int Failed(CliIo& io, const std::string& message) {
    io.err << "fenrola04-cli: " << Visible(message) << "\n";
    return kExitFailed;
}

// The history for a command that is about the history itself: one that cannot be used fails it.
// The history --database, FENROLA04_DATABASE or the window's setting names, or the local file.
std::unique_ptr<HistoryStore> OpenStore(const CliArgs& args, CliIo& io) {
    const HistoryPlace place = HistoryPlaceOf(args.database);
    WarnOfBadAddress(place, io);
    std::unique_ptr<HistoryStore> store = OpenHistoryStore(place);
    SayMovedAside(*store, io);
    return store;
}

bool Usable(HistoryStore& store, CliIo& io) {
    if (store.Available()) return true;
    Failed(io, "the history cannot be used: " + store.Reason().toStdString());
    return false;
}

// The one event an id, or the beginning of one, names; nothing (said on err) for none or several.
std::optional<HistoryEvent> FindEvent(HistoryStore& store, const std::string& id, CliIo& io) {
    HistoryFilter filter;
    filter.id_prefix = QString::fromStdString(id);
    filter.limit = 6;
    const std::vector<HistoryEvent> found = store.Query(filter);
    if (found.size() == 1) return found.front();
    if (found.empty()) {
        Failed(io, "no event " + id + " in the history " + store.Path().toStdString());
        return std::nullopt;
    }
    Failed(io, "more than one event begins with " + id + "; give more of its id:");
    for (std::size_t i = 0; i < found.size() && i < 5; ++i) io.err << "  " << EventLine(found[i]);
    if (found.size() > 5) io.err << "  ...\n";
    return std::nullopt;
}

}  // namespace

int RunHistory(const CliArgs& args, CliIo& io) {
    const std::unique_ptr<HistoryStore> opened = OpenStore(args, io);
    HistoryStore& store = *opened;
    if (!Usable(store, io)) return kExitFailed;
    HistoryFilter filter;
    filter.unit = QString::fromStdString(args.unit);
    filter.bike_type = args.type;
    if (args.action) filter.action = HistoryActionFromName(*args.action);
    if (args.since_ms) filter.since_ms = *args.since_ms;
    filter.limit = args.limit.value_or(kHistoryLimit);
    const std::vector<HistoryEvent> events = store.Query(filter);
    // A query that failed says why; one that found nothing does not.
    if (events.empty() && !store.Reason().isEmpty())
        return Failed(io, "the history cannot be read: " + store.Reason().toStdString());
    for (const HistoryEvent& event : events) io.out << EventLine(event);
    return kExitOk;
}

int RunHistoryShow(const CliArgs& args, CliIo& io) {
    const std::unique_ptr<HistoryStore> opened = OpenStore(args, io);
    HistoryStore& store = *opened;
    if (!Usable(store, io)) return kExitFailed;
    const std::optional<HistoryEvent> event = FindEvent(store, args.files[0], io);
    if (!event) return kExitFailed;
    if (args.output.empty()) {
        io.out << EventDetails(*event);
        return kExitOk;
    }
    const std::optional<ParameterImage> set = store.SetOf(event->id);
    if (!set)
        return Failed(io, "event " + event->id.toStdString() + " (" +
                              std::string(HistoryActionName(event->action)) + ") keeps no set; " +
                              args.output + " not written");
    // Page 0 of a kept set is zeros; the file keeps nothing of page 0, so it is written as is.
    std::string error;
    // A set kept before targets were gets the defaults, as a file without targets opens.
    const TargetSet targets = store.TargetsOf(event->id).value_or(DefaultTargets());
    if (!SaveSet(args.output, *set, false, targets, &error)) return Failed(io, error);
    io.out << Visible(args.output) << ": the set of event " << Visible(event->id.toStdString())
           << " (" << HistoryActionName(event->action) << ")\n";
    WarnOfTypeSettingsLost(args.output, *set, io);
    return kExitOk;
}

int RunHistoryNote(const CliArgs& args, CliIo& io) {
    const std::unique_ptr<HistoryStore> opened = OpenStore(args, io);
    HistoryStore& store = *opened;
    if (!Usable(store, io)) return kExitFailed;
    const std::optional<HistoryEvent> event = FindEvent(store, args.files[0], io);
    if (!event) return kExitFailed;
    if (!store.SetNote(event->id, QString::fromStdString(args.files[1])))
        return Failed(io, "the note was not kept: " + store.Reason().toStdString());
    store.Checkpoint();  // a plain copy of the file holds the note too
    io.out << Visible(event->id.toStdString()) << ": "
           << (args.files[1].empty() ? "note removed" : "note kept") << "\n";
    return kExitOk;
}

int RunHistorySync(const CliArgs& args, CliIo& io) {
    const HistoryPlace place = HistoryPlaceOf(args.database);
    if (!place.OnServer()) {
        if (!place.error.isEmpty()) return Failed(io, place.error.toStdString());
        return Failed(io, "FENROLA04_DATABASE names no server: the history is the local file " +
                              place.Display().toStdString() + ", nothing to send");
    }
    const QString folder = HistoryQueueFolder(place);
    if (!QDir(folder).exists(QString::fromLatin1(HistoryStore::kFileName))) {
        io.out << "nothing waits for " << Visible(place.Display().toStdString()) << "\n";
        return kExitOk;
    }
    HistoryStore queue(folder);
    if (!Usable(queue, io)) return kExitFailed;
    const std::unique_ptr<HistoryStore> server = OpenHistoryStore(place);
    const int sent = server->Available() ? SendQueuedEvents(queue, *server) : 0;
    const int left = queue.CountRows(QStringLiteral("events"));
    io.out << sent << (sent == 1 ? " event" : " events") << " sent to "
           << Visible(place.Display().toStdString()) << ", " << left << " still waiting\n";
    if (left > 0)
        return Failed(
            io, "the history server did not take them all: " + server->Reason().toStdString());
    return kExitOk;
}

int RunHistoryBackup(const CliArgs& args, CliIo& io) {
    const HistoryPlace place = HistoryPlaceOf(args.database);
    WarnOfBadAddress(place, io);
    if (place.OnServer())
        return Failed(io, "the history is on the server " + place.Display().toStdString() +
                              ": copy it with the server's own tool, pg_dump (for example " +
                              "pg_dump --format=custom --file=FILE " +
                              place.server->database.toStdString() + "); nothing written");
    // Read as it is: a damaged history is not moved aside, nor a new one made, for a copy.
    const std::unique_ptr<HistoryStore> store =
        OpenHistoryStore(place, HistoryStore::kBusyTimeoutMs, HistoryStore::Mode::Reader);
    if (!Usable(*store, io)) return kExitFailed;
    const std::string& file = args.files[0];
    std::string why;
    const std::optional<BackupTarget> target = PrepareBackupTarget(file, why);
    if (!target) return Failed(io, why);
    if (!store->CopyTo(QString::fromStdString(file))) {
        target->Undo();
        return Failed(
            io, "the history was not copied to " + file + ": " + store->Reason().toStdString());
    }
    const int events = store->CountRows(QStringLiteral("events"));
    io.out << Visible(file) << ": a copy of the history " << Visible(store->Path().toStdString())
           << ", " << events << (events == 1 ? " event" : " events") << "\n";
    return kExitOk;
}

}  // namespace fenrola::cli
