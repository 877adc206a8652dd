#include "history/history_event.h"

#include <QStandardPaths>
#include <QUuid>
#include <array>
#include <utility>

#include "model/identity.h"
#include "model/image_layout.h"

namespace fenrola {

namespace {

constexpr std::array<std::pair<HistoryAction, std::string_view>, 8> kActionNames{{
    {HistoryAction::Read, "read"},
    {HistoryAction::Verify, "verify"},
    {HistoryAction::Program, "program"},
    {HistoryAction::Open, "open"},
    {HistoryAction::Save, "save"},
    {HistoryAction::Tuning, "tuning"},
    {HistoryAction::RideLog, "ride_log"},
    {HistoryAction::RestorePoint, "restore_point"},
}};

}  // namespace

std::string_view HistoryActionName(HistoryAction action) {
    for (const auto& [a, name] : kActionNames)
        if (a == action) return name;
    return "read";
}

std::optional<HistoryAction> HistoryActionFromName(std::string_view name) {
    for (const auto& [a, n] : kActionNames)
        if (n == name) return a;
    return std::nullopt;
}

UnitIdentity UnitIdentityOf(const ParameterImage& image) {
    const IdentityTexts texts = BuildIdentityTexts(image);
    UnitIdentity unit;
    unit.version = image[kIdentityVersion];
    unit.date = QString::fromStdString(texts.date);
    unit.time = QString::fromStdString(texts.time);
    // The name as the texts show it when there is no identification text: name and two digits.
    ParameterImage plain = image;
    plain[kIdentityText] = 0;
    const std::string name_and_version = BuildIdentityTexts(plain).version;
    unit.name = QString::fromStdString(name_and_version.substr(0, name_and_version.size() - 2));
    if (image[kIdentityText] != 0) unit.text = QString::fromStdString(texts.version);
    return unit;
}

HistoryEvent HistoryEvent::Make(HistoryAction action) {
    HistoryEvent event;
    event.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    event.time_ms = QDateTime::currentMSecsSinceEpoch();
    event.action = action;
    return event;
}

void HistoryEvent::TakeImage(const ParameterImage& image) {
    unit = UnitIdentityOf(image);
    bike_type = image[kBike];
    set = image;
}

void HistoryEvent::TakeResult(Msg msg, bool failed) {
    result_code = failed ? 1 : 0;
    const auto text = Pick(1, msg);
    result =
        text ? QString::fromUtf8(text->data(), static_cast<qsizetype>(text->size())) : QString();
}

QString DescribeEvent(const HistoryEvent& event) {
    QString action =
        QString::fromLatin1(HistoryActionName(event.action).data(),
                            static_cast<qsizetype>(HistoryActionName(event.action).size()));
    action.replace(QLatin1Char('_'), QLatin1Char(' '));
    QString text = QStringLiteral("the %1").arg(action);
    if (event.unit) {
        const UnitIdentity& unit = *event.unit;
        text += QStringLiteral(" of ") +
                (unit.text.isEmpty() ? unit.name + QStringLiteral("%1").arg(unit.version % 100, 2,
                                                                            10, QLatin1Char('0'))
                                     : unit.text);
    } else if (!event.file.isEmpty()) {
        text += QStringLiteral(" of ") + event.file;
    }
    return text + QStringLiteral(" at ") +
           QDateTime::fromMSecsSinceEpoch(event.time_ms)
               .toLocalTime()
               .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString HistoryFolder() {
    QString data = qEnvironmentVariable("FENROLA04_DATA_DIR");
    if (!data.isEmpty()) return data;
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/fenrola04");
}

}  // namespace fenrola
