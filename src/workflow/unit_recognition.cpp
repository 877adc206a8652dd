/*
 * Builds the status line for a unit just read. It names the unit by its trimmed version text and,
 * if a kept event exists, gives that event's time and whether the kept set matches the unit's
 * parameter pages. RecognitionText chooses one of three messages and fills their placeholders.
 * WhenText formats the event's time for the language, in local time.
 */
#include "workflow/unit_recognition.h"

#include <QDateTime>
#include <QLocale>
#include <algorithm>
#include <array>
#include <utility>

#include "link/qt_text.h"
#include "model/identity.h"

namespace fenrola {

namespace {

// How a kept set came, by the action of its event.
constexpr std::array<std::pair<HistoryAction, Msg>, 8> kSetAs{{
    {HistoryAction::Read, Msg::SetAsRead},
    {HistoryAction::Verify, Msg::SetAsVerified},
    {HistoryAction::Program, Msg::SetAsProgrammed},
    {HistoryAction::Open, Msg::SetAsOpened},
    {HistoryAction::Save, Msg::SetAsSaved},
    {HistoryAction::Tuning, Msg::SetAsTuned},
    {HistoryAction::RideLog, Msg::SetAsRidden},
    {HistoryAction::RestorePoint, Msg::SetAsRestorePoint},
}};

// The parameter pages; page 0 is the unit's identity, which a kept set does not hold.
bool SameSet(const ParameterImage& a, const ParameterImage& b) {
    // The first kPageSize bytes of both images are skipped, so sets that differ only in page 0
    // compare equal.
    return std::equal(a.bytes.begin() + kPageSize, a.bytes.end(), b.bytes.begin() + kPageSize);
}

}  // namespace

QString RecognitionText(int language, const ParameterImage& unit_set,
                        const std::optional<HistoryEvent>& last) {
    const QString unit = Q(BuildIdentityTexts(unit_set).version).trimmed();
    if (!last) return Said(language, Msg::UnitNotSeen).arg(unit);
    const QString when = WhenText(language, last->time_ms);
    if (last->set && SameSet(*last->set, unit_set)) {
        // An action missing from kSetAs leaves SetAsRead. If actions repeated, the last match in
        // the table would win.
        Msg how = Msg::SetAsRead;
        for (const auto& [action, msg] : kSetAs)
            if (action == last->action) how = msg;
        // `when` is passed twice because the message has two placeholders for the time.
        return Said(language, Msg::UnitSeenSameSet).arg(unit, when, Said(language, how), when);
    }
    return Said(language, Msg::UnitSeenChangedSet).arg(unit, when, when);
}

QString WhenText(int language, qint64 time_ms) {
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(time_ms).toLocalTime();
    // Any language other than Czech or German gets the English format, with the month written as a
    // short name.
    switch (language) {
        case kCzech:
            return QLocale(QLocale::Czech).toString(at, QStringLiteral("d. M. yyyy H:mm"));
        case kGerman:
            return QLocale(QLocale::German).toString(at, QStringLiteral("dd.MM.yyyy HH:mm"));
        default:
            return QLocale(QLocale::English).toString(at, QStringLiteral("d MMM yyyy HH:mm"));
    }
}

}  // namespace fenrola
