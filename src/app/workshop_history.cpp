#include "app/workshop_history.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QMenu>
#include <algorithm>
#include <array>
#include <utility>

#include "app/history_place_dialog.h"
#include "app/log.h"
#include "history/history_event.h"
#include "history/ride_log_events.h"
#include "link/qt_text.h"
#include "workflow/unit_recognition.h"

namespace fenrola {

namespace {

constexpr std::array<std::pair<HistoryFault, Msg>, 9> kFaultTexts{{
    {HistoryFault::FolderUnavailable, Msg::HistoryFolderUnavailable},
    {HistoryFault::NotAFile, Msg::HistoryNotAFile},
    {HistoryFault::NotOurs, Msg::HistoryNotOurs},
    {HistoryFault::Unreadable, Msg::HistoryUnreadable},
    {HistoryFault::Locked, Msg::HistoryLocked},
    {HistoryFault::NewerSchema, Msg::HistoryNewerSchema},
    {HistoryFault::Failed, Msg::HistoryFailed},
    {HistoryFault::Unreachable, Msg::HistoryUnreachable},
    {HistoryFault::Full, Msg::HistoryFull},
}};

qint64 Now() {
    return QDateTime::currentMSecsSinceEpoch();
}

}  // namespace

WorkshopHistory::WorkshopHistory(PartContext context, const QString& folder, QObject* parent)
    : WorkshopHistory(std::move(context), HistoryPlace::InFolder(folder), parent) {}

WorkshopHistory::WorkshopHistory(PartContext context, HistoryPlace place, QObject* parent)
    : QObject(parent),
      context_(std::move(context)),
      place_(std::move(place)),
      writer_(std::make_unique<HistoryWriter>(place_)),
      spans_(
          [this](HistoryEvent event) {
              if (Targets) event.targets = Targets();
              writer_->Record(std::move(event));
          },
          Now, [this] { return Port ? Port() : QString(); },
          [this] { return Device ? Device() : QString(); }) {
    if (place_.folder.isEmpty()) place_.folder = HistoryFolder();
}

WorkshopHistory::~WorkshopHistory() {
    Close();
}

int WorkshopHistory::Close() {
    if (closed_) return 0;
    closed_ = true;
    int lost = 0;
    QString why;
    std::vector<HistoryWriter*> writers{writer_.get()};
    for (const auto& writer : retired_) writers.push_back(writer.get());
    for (HistoryWriter* writer : writers) {
        writer->Close();
        lost += writer->Lost();
        if (writer->Lost() > 0) why = writer->LostReason();
    }
    // The window is gone by now: standard error is where this can still be read.
    if (lost > 0)
        qCWarning(lcApp).noquote() << lost << (lost == 1 ? "event" : "events")
                                   << "of the history could not be kept, not even in the local "
                                      "queue:"
                                   << why;
    return lost;
}

void WorkshopHistory::RecordLeftRideLogs(const QString& logs_folder) {
    const qint64 started = Now();
    HistoryWriter* writer = writer_.get();
    // On the writer's thread: the listing and the look into the history may take a while.
    writer->Post([writer, logs_folder, started](HistoryStore& store) {
        constexpr qint64 kDayMs = 24LL * 3600 * 1000;
        const QStringList logs =
            RideLogFiles(logs_folder, started - kLeftRideLogDays * kDayMs, started);
        for (HistoryEvent& event : UnrecordedRideLogs(store, logs))
            writer->Record(std::move(event));
    });
}

void WorkshopHistory::AddItems() {
    auto* menu = context_.window->findChild<QMenu*>(QStringLiteral("MenuDevice"));
    if (!menu) return;
    MenuRestorePoint = AddMenuItem(*menu, "MenuRestorePoint", true);
    MenuRestorePoint->setChecked(restore_point_on_);
    connect(MenuRestorePoint, &QAction::toggled, this, [this](bool on) { restore_point_on_ = on; });
}

void WorkshopHistory::AddPlaceItem() {
    auto* menu = context_.window->findChild<QMenu*>(QStringLiteral("MenuDevice"));
    if (!menu) return;
    MenuHistoryDatabase = AddMenuItem(*menu, "MenuHistoryDatabase");
    connect(MenuHistoryDatabase, &QAction::triggered, this,
            &WorkshopHistory::MenuHistoryDatabaseClick);
}

void WorkshopHistory::MenuHistoryDatabaseClick() {
    const int language = context_.Language();
    if (Busy && Busy()) {
        context_.show_result(Said(language, Msg::HistoryDbRefused));
        return;
    }
    HistoryPlaceDialog dialog(language, setting_, variable_, place_.folder, context_.window);
    context_.Run(dialog);
    if (dialog.result() != QDialog::Accepted) return;
    QString why;
    if (!ApplySetting(dialog.Address(), why)) context_.show_result(why);
}

void WorkshopHistory::SetAddresses(const QString& variable, const QString& setting) {
    variable_ = variable.trimmed();
    setting_ = setting.trimmed();
}

bool WorkshopHistory::ApplySetting(const QString& address, QString& why) {
    if (Busy && Busy()) {
        why = Said(context_.Language(), Msg::HistoryDbRefused);
        return false;
    }
    const QString text = address.trimmed();
    const HistoryPlace place = HistoryPlace::FromAddress(text, place_.folder, nullptr);
    if (!place.error.isEmpty()) {
        why = place.error;
        return false;
    }
    const bool changed = text != setting_;
    setting_ = text;
    // The variable wins: the setting is kept for when it is unset.
    if (variable_.isEmpty()) ChangePlace(place);
    if (changed && SettingChanged) SettingChanged();
    return true;
}

void WorkshopHistory::ChangePlace(const HistoryPlace& place) {
    HistoryPlace next = place;
    if (next.folder.isEmpty()) next.folder = place_.folder;
    if (next.server == place_.server && next.folder == place_.folder && next.error.isEmpty() &&
        place_.error.isEmpty())
        return;
    // The old writer runs every job it was given before it goes (the window waits for that,
    // normally for nothing: the change comes from a dialog), so each event recorded before the
    // change is in the old place. Events the old server did not take stay in the local queue
    // and nothing of them is lost: the writer of the next server in use sends them first, so
    // they reach the old server when it is used again.
    retired_.push_back(std::move(writer_));
    place_ = std::move(next);
    writer_ = std::make_unique<HistoryWriter>(place_);
    state_said_ = false;
    unqueued_said_ = 0;
    failing_ = false;
    failures_seen_ = 0;
    announce_ = true;
    emit PlaceChanged();
}

bool WorkshopHistory::RestorePointOn() const {
    return restore_point_on_;
}

void WorkshopHistory::SetRestorePointOn(bool on) {
    restore_point_on_ = on;
    if (MenuRestorePoint) MenuRestorePoint->setChecked(on);
}

void WorkshopHistory::UnitAnswered(const ParameterImage& image) {
    unit_ = UnitIdentityOf(image);
}

void WorkshopHistory::RecordTransfer(HistoryAction action, const ParameterImage* set,
                                     std::optional<Msg> outcome) {
    HistoryEvent event = HistoryEvent::Make(action);
    event.port = Port ? Port() : QString();
    event.device = Device ? Device() : QString();
    if (set) {
        event.TakeImage(*set);
        if (Targets) event.targets = Targets();
    }
    // The set's own page 0 may be older than this connection: the unit is the one that answered.
    event.unit = unit_;
    if (outcome) {
        event.TakeResult(*outcome, *outcome != Msg::VerifyOk);
    } else {
        event.result_code = 1;
    }
    writer_->Record(std::move(event));
}

bool WorkshopHistory::Keeps() const {
    return !writer_->Started() || writer_->Available();
}

void WorkshopHistory::RecordFile(HistoryAction action, const QString& path,
                                 const ParameterImage& set, const TargetSet& targets) {
    HistoryEvent event = HistoryEvent::Make(action);
    event.TakeImage(set);
    event.targets = targets;
    event.unit.reset();  // a file is no unit
    event.file = path;
    writer_->Record(std::move(event));
}

void WorkshopHistory::Watch(const SpanState& state, const ParameterImage& set) {
    spans_.Tick(state, unit_, set);
}

void WorkshopHistory::Recognise(const ParameterImage& unit_set) {
    const UnitIdentity unit = UnitIdentityOf(unit_set);
    // The writer goes before this object's QObject part, which drops an answer still posted.
    writer_->Post([this, unit, unit_set](HistoryStore& store) {
        if (!store.Available()) return;  // the status bar already says why
        std::optional<HistoryEvent> last = store.LastForUnit(unit);
        if (!store.Available()) return;
        // Back on the window's thread, in the language it has by then.
        QMetaObject::invokeMethod(
            this,
            [this, unit_set, last = std::move(last)] {
                context_.show_result(RecognitionText(context_.Language(), unit_set, last));
            },
            Qt::QueuedConnection);
    });
}

QString WorkshopHistory::RecognitionText(int language, const ParameterImage& unit_set,
                                         const std::optional<HistoryEvent>& last) {
    return fenrola::RecognitionText(language, unit_set, last);
}

QString WorkshopHistory::When(int language, qint64 time_ms) {
    return WhenText(language, time_ms);
}

QString WorkshopHistory::FaultText(int language, HistoryFault fault, const QString& reason) {
    Msg text = Msg::HistoryFailed;
    for (const auto& [f, msg] : kFaultTexts)
        if (f == fault) text = msg;
    return Said(language, text).arg(reason).trimmed();
}

void WorkshopHistory::SayState() {
    std::erase_if(retired_, [](const auto& writer) { return writer->Idle(); });
    if (!writer_->Started()) return;
    const int language = context_.Language();
    if (!state_said_) {
        state_said_ = true;
        // The address that named no server is said before what became of the local file.
        if (!place_.error.isEmpty())
            context_.show_result(
                Said(language, Msg::HistoryBadAddress).arg(place_.error, place_.Display()));
        if (!writer_->Available()) {
            failing_ = true;
            context_.show_result(FaultText(language, writer_->Fault(), writer_->Reason()));
        } else if (const QString moved = writer_->MovedAside(); !moved.isEmpty()) {
            context_.show_result(
                Said(language, Msg::HistoryMovedAside).arg(QDir::toNativeSeparators(moved)));
        } else if (place_.OnServer() || announce_) {
            context_.show_result(Said(language, Msg::HistoryOnServer).arg(place_.Display()));
        }
    }
    // Each event not even the local queue took: it lives in memory only until the window closes.
    for (const QString& unqueued : writer_->Unqueued(unqueued_said_)) {
        ++unqueued_said_;
        failing_ = true;
        failures_seen_ = writer_->Failures();
        context_.show_result(Said(language, Msg::HistoryNotQueued).arg(unqueued));
    }
    const int failures = writer_->Failures();
    if (failures > failures_seen_) {
        failures_seen_ = failures;
        if (!failing_) {
            failing_ = true;
            // On a server the event is not lost: it waits in the local queue.
            const Msg text = place_.OnServer() ? Msg::HistoryQueued : Msg::HistoryNotRecorded;
            context_.show_result(Said(language, text).arg(writer_->Reason()));
        }
    } else if (failing_ && writer_->Available() && writer_->Pending() == 0) {
        failing_ = false;  // written again: the next failure is said
        if (place_.OnServer())
            context_.show_result(Said(language, Msg::HistoryQueueSent).arg(place_.Display()));
    }
    // Events waiting for a server go once it is back, also when nothing new is recorded.
    if (place_.OnServer() && writer_->Pending() > 0 && ++ticks_since_retry_ >= kRetryTicks &&
        writer_->Idle()) {
        ticks_since_retry_ = 0;
        writer_->Retry();
    }
}

SettingsSection HistorySettings(bool restore_point, const QString& address) {
    return {kHistorySettingSection,
            {{"RestorePoint", restore_point ? 1 : 0}},
            {{kHistorySettingKey, address.trimmed().toStdString()}}};
}

}  // namespace fenrola
