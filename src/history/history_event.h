#pragma once
// One entry of the history: what was done with which unit and which set, and how it ended.

#include <QDateTime>
#include <QString>
#include <optional>
#include <string_view>

#include "lang/messages.h"
#include "model/parameter_image.h"
#include "model/target_tables.h"

namespace fenrola {

enum class HistoryAction { Read, Verify, Program, Open, Save, Tuning, RideLog, RestorePoint };

// The name stored in the database ("read", "ride_log", ...); stable across versions.
std::string_view HistoryActionName(HistoryAction action);
std::optional<HistoryAction> HistoryActionFromName(std::string_view name);

// The unit as its identity page (page 0) describes it. Two events are of the same unit when
// every field matches.
struct UnitIdentity {
    QString name;     // three characters, "FNR"
    int version = 0;  // program version, 7 for "FNR07"
    QString date;     // " 7. 3.2003"
    QString time;     // "09:05"
    QString text;     // identification text; empty when the unit has none
    bool operator==(const UnitIdentity&) const = default;
};

UnitIdentity UnitIdentityOf(const ParameterImage& image);

struct HistoryEvent {
    QString id;          // made where the event happens (a QUuid), so that a retry never doubles it
    qint64 time_ms = 0;  // UTC, milliseconds since the epoch
    HistoryAction action = HistoryAction::Read;
    int result_code = 0;  // 0: done
    QString result;
    QString port;    // "COM1"
    QString device;  // "/dev/ttyUSB0"
    std::optional<UnitIdentity> unit;
    std::optional<int> bike_type;  // BIKE of the set
    // The set; only pages 1 to 5 are stored, page 0 reads back as zeros.
    std::optional<ParameterImage> set;
    // The set's target lambdas; none for an event kept before targets were kept, and for one
    // without a set. Not filled by listings: read with HistoryStore::TargetsOf.
    std::optional<TargetSet> targets;
    QString file;  // parameter file, ride log or tuning journal; empty for none
    std::optional<qint64> span_start_ms;   // a ride log's or a tuning run's start, UTC
    std::optional<qint64> span_length_ms;  // and its length
    QString note;
    QString set_hash;  // SHA-256 of the stored set, hex; filled when read back

    // An event with a fresh id, stamped now.
    static HistoryEvent Make(HistoryAction action);
    // Unit, motorcycle type and set taken from an image.
    void TakeImage(const ParameterImage& image);
    // How a transfer ended: the result's English text is kept (it reads the same in every
    // version), the code is 0 for a result that is not a failure.
    void TakeResult(Msg msg, bool failed);
    bool Failed() const { return result_code != 0; }
};

// An event as a message names it: "the read of FNR07 at 2026-05-01 14:30:00" (local time); a
// file's event names the file.
QString DescribeEvent(const HistoryEvent& event);

// Where the history lives: $FENROLA04_DATA_DIR when set, otherwise the user's data location (the
// folder above the ride logs' one).
QString HistoryFolder();

// What Query returns; empty fields do not filter.
struct HistoryFilter {
    QString unit;  // part of the unit's name, identification text or name and version
    std::optional<int> bike_type;
    std::optional<HistoryAction> action;
    std::optional<qint64> since_ms;  // inclusive
    std::optional<qint64> until_ms;  // exclusive
    QString note;                    // part of the note
    QString id_prefix;               // the beginning of the event's id, as a person types it
    // Part of the note, the unit (name and version, identification text) or the file: the
    // History window's search box.
    QString text;
    int limit = 1000;
};

}  // namespace fenrola
