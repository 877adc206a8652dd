#include "cli/cli_history.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>

#include "cli/visible_text.h"
#include "model/bike_types.h"
#include "model/image_layout.h"

namespace fenrola::cli {

namespace {

constexpr HistoryAction kActions[] = {
    HistoryAction::Read, HistoryAction::Verify, HistoryAction::Program, HistoryAction::RestorePoint,
    HistoryAction::Open, HistoryAction::Save,   HistoryAction::Tuning,  HistoryAction::RideLog,
};

std::string Utf8(const QString& text) {
    return text.toStdString();
}

bool PageZeroKnown(const ParameterImage& image) {
    const auto page = image.page(0);
    return std::any_of(page.begin(), page.end(), [](std::uint8_t b) { return b != 0; });
}

QString LocalTime(qint64 ms) {
    return QDateTime::fromMSecsSinceEpoch(ms).toLocalTime().toString(
        QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// As the window shows a unit: its identification text, or its name and version.
QString UnitLabel(const UnitIdentity& unit) {
    if (!unit.text.isEmpty()) return unit.text;
    return unit.name + QStringLiteral("%1").arg(unit.version % 100, 2, 10, QLatin1Char('0'));
}

// A field of one line: its tabs and line ends would split it; other control characters show.
std::string OneLine(const QString& text) {
    QString line = text;
    line.replace(QRegularExpression(QStringLiteral("[\\t\\r\\n]+")), QStringLiteral(" "));
    return Visible(Utf8(line));
}

}  // namespace

QString SettingsFolder() {
    QString env = qEnvironmentVariable("FENROLA04_CONFIG_DIR");
    if (!env.isEmpty()) return env;
    // The window's configuration location, which is named after the window, not after this tool.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/fenrola04");
}

HistoryPlace HistoryPlaceOf(const std::string& option) {
    const QString given = QString::fromStdString(option);
    const QString variable = qEnvironmentVariable(HistoryPlace::kVariable);
    // The settings file is read only when neither the option nor the variable names a place.
    const QString setting = given.trimmed().isEmpty() && variable.trimmed().isEmpty()
                                ? HistoryAddressSetting(SettingsFolder())
                                : QString();
    return HistoryPlace::Chosen(given, variable, setting);
}

CliHistory::CliHistory(CliIo& io, HistoryPlace place, int busy_timeout_ms)
    : io_(io), place_(std::move(place)), busy_timeout_ms_(busy_timeout_ms) {}

CliHistory::CliHistory(CliIo& io, const QString& folder, int busy_timeout_ms)
    : CliHistory(io, HistoryPlace{folder, std::nullopt, {}}, busy_timeout_ms) {}

void WarnOfBadAddress(const HistoryPlace& place, CliIo& io) {
    if (place.error.isEmpty()) return;
    io.err << "fenrola04-cli: warning: " << Visible(Utf8(place.error))
           << " The history stays in the local file " << Visible(Utf8(place.Display())) << ".\n";
}

void SayMovedAside(const HistoryStore& store, CliIo& io) {
    if (store.MovedAside().isEmpty()) return;
    io.err << "fenrola04-cli: the history " << Visible(Utf8(store.Path()))
           << " was damaged: it is kept as " << Visible(Utf8(store.MovedAside()))
           << " and a new one was begun\n";
}

CliHistory::~CliHistory() {
    if (unkept_ > 0)
        io_.err << "fenrola04-cli: warning: " << unkept_ << (unkept_ == 1 ? " event" : " events")
                << " of this run not kept in the history, nor in its local queue\n";
}

// Names the event that was not kept ("the restore point"): the others of the run go unsaid.
void CliHistory::Warn(const HistoryEvent& event, const QString& reason) {
    if (warned_) return;
    warned_ = true;
    const QString path = place_.Display();
    std::string what(HistoryActionName(event.action));
    std::replace(what.begin(), what.end(), '_', ' ');
    io_.err << "fenrola04-cli: warning: the history " << Visible(Utf8(path)) << " did not keep the "
            << what << ": " << Visible(Utf8(reason)) << "\n";
}

void CliHistory::Record(const HistoryEvent& event) {
    if (!store_) {
        WarnOfBadAddress(place_, io_);
        store_ = OpenHistoryStore(place_, busy_timeout_ms_);
        SayMovedAside(*store_, io_);
    }
    if (store_->Available() && store_->Record(event)) {
        store_->Checkpoint();  // a plain copy of the file holds this event too
        return;
    }
    QString reason = store_->Reason();
    // A server that did not take it: the event waits in the local queue for history sync.
    if (place_.OnServer()) {
        HistoryStore queue(HistoryQueueFolder(place_), busy_timeout_ms_);
        if (queue.Record(event)) {
            Warn(event, reason + QStringLiteral("; it waits in the local queue %1 for history sync")
                                     .arg(queue.Path()));
            return;
        }
        // Lost with this run: said each time, with the event.
        ++unkept_;
        io_.err << "fenrola04-cli: warning: " << Utf8(DescribeEvent(event))
                << " is not kept: the history " << Utf8(place_.Display())
                << " did not take it: " << Utf8(reason) << "; the local queue "
                << Utf8(queue.Path()) << " cannot keep it either: " << Utf8(queue.Reason()) << "\n";
        return;
    }
    Warn(event, reason);
}

HistoryEvent TransferEvent(HistoryAction action, const std::string& device,
                           const TransferReport& report, const ParameterImage& image, bool keep_set,
                           const std::string& file) {
    HistoryEvent event = HistoryEvent::Make(action);
    event.port = QString::fromStdString(device);
    // The device behind a link such as /dev/serial/by-id/...; as given when it cannot be resolved.
    const QString resolved = QFileInfo(event.port).canonicalFilePath();
    event.device = resolved.isEmpty() ? event.port : resolved;
    event.TakeImage(image);
    if (!PageZeroKnown(image)) event.unit.reset();
    if (keep_set) {
        if (!file.empty()) event.file = QFileInfo(QString::fromStdString(file)).absoluteFilePath();
    } else {
        event.set.reset();
        event.bike_type.reset();
    }
    const Msg outcome =
        report.outcome.value_or(action == HistoryAction::Verify    ? Msg::VerifyError
                                : action == HistoryAction::Program ? Msg::ProgramError
                                                                   : Msg::ReadError);
    event.TakeResult(outcome, !report.ok);
    if (report.ok && action == HistoryAction::Program && !report.saved)
        event.result += QStringLiteral(" (storing not confirmed)");
    return event;
}

std::string ActionNames() {
    std::string names;
    for (const HistoryAction action : kActions) {
        if (!names.empty()) names += ", ";
        names += HistoryActionName(action);
    }
    return names;
}

std::optional<std::int64_t> ParseSince(std::string_view text) {
    QString typed = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).trimmed();
    static const QRegularExpression kDay(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (kDay.match(typed).hasMatch()) {
        const QDate day = QDate::fromString(typed, Qt::ISODate);
        if (!day.isValid()) return std::nullopt;
        return QDateTime(day, QTime(0, 0)).toMSecsSinceEpoch();
    }
    // "2026-05-01 14:30" reads as "2026-05-01T14:30".
    static const QRegularExpression kSpacedTime(QStringLiteral("^(\\d{4}-\\d{2}-\\d{2}) (\\d)"));
    typed.replace(kSpacedTime, QStringLiteral("\\1T\\2"));
    if (!typed.contains(QLatin1Char('T'))) return std::nullopt;
    const QDateTime time = QDateTime::fromString(typed, Qt::ISODateWithMs);
    if (!time.isValid()) return std::nullopt;
    return time.toMSecsSinceEpoch();
}

std::string EventLine(const HistoryEvent& event) {
    std::string line = OneLine(event.id);
    line += '\t' + Utf8(LocalTime(event.time_ms));
    line += '\t' + std::string(HistoryActionName(event.action));
    line += '\t' + (event.unit ? OneLine(UnitLabel(*event.unit)) : std::string());
    line += '\t' + (event.bike_type ? std::to_string(*event.bike_type) : std::string());
    line +=
        '\t' + OneLine(event.result) + (event.Failed() && event.result.isEmpty() ? "failed" : "");
    line += '\t' + OneLine(event.file);
    line += '\t' + OneLine(event.note);
    return line + "\n";
}

std::string EventDetails(const HistoryEvent& event) {
    std::string text;
    // Every value may hold stored text.
    const auto add = [&text](std::string_view name, const std::string& value) {
        text += std::string(name) + ": " + Visible(value) + "\n";
    };
    add("id", Utf8(event.id));
    add("time", Utf8(LocalTime(event.time_ms)) + " (" +
                    Utf8(QDateTime::fromMSecsSinceEpoch(event.time_ms, Qt::UTC)
                             .toString(Qt::ISODateWithMs)) +
                    ")");
    add("action", std::string(HistoryActionName(event.action)));
    add("result", Utf8(event.result) + (event.Failed() ? " (failed)" : ""));
    add("port", Utf8(event.port));
    add("device", Utf8(event.device));
    if (event.unit) {
        const UnitIdentity& u = *event.unit;
        add("unit", Utf8(UnitLabel(u)) + " (name " + Utf8(u.name) + ", version " +
                        std::to_string(u.version) + ", date " + Utf8(u.date.trimmed()) + ", time " +
                        Utf8(u.time) + ")");
    } else {
        add("unit", "not known");
    }
    if (event.bike_type) {
        add("type", std::to_string(*event.bike_type) + " " +
                        (*event.bike_type >= 0 && *event.bike_type < kBikeTypeCount
                             ? BikeTypeName(*event.bike_type)
                             : std::string("(unknown)")));
    }
    add("set", event.set_hash.isEmpty() ? std::string("none") : "SHA-256 " + Utf8(event.set_hash));
    if (!event.file.isEmpty()) add("file", Utf8(event.file));
    if (event.span_start_ms) {
        add("start", Utf8(LocalTime(*event.span_start_ms)));
        if (event.span_length_ms)
            add("length", std::to_string(*event.span_length_ms / 1000) + " s");
    }
    add("note", OneLine(event.note));
    return text;
}

}  // namespace fenrola::cli
