/*
 * Plays a recorded ride log back through the window, driven by the Log menu's items. A chosen log
 * is read by the LogLoader off the window's thread, whose Done signal hands it to Begin; Start
 * reads it on the caller's thread instead. Begin checks the table, stops the recording, makes the
 * session forget its unit and sets up a LogReplay with the menu's current pause and speed. Each
 * Tick then advances it by kTickMs and passes the frames that fall due to Play, and PlayAndEnd
 * stops the replay once it has finished. StatusChanged is called after each change of state.
 */
#include "app/ride_replay.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QFileInfo>
#include <QMenu>

#include "app/ride_recording.h"
#include "link/qt_text.h"
#include "session/ride_log_reader.h"
#include "session/ride_log_writer.h"
#include "session/session.h"
#include "session/tick.h"

namespace fenrola {

namespace {

// Minutes and zero-padded seconds: 125300 ms gives s = 125, shown as "2:05"; minutes are not
// padded.
QString Clock(std::int64_t ms) {
    const std::int64_t s = ms / 1000;
    return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace

RideReplay::RideReplay(PartContext context, Session& session, RideLogWriter& log, QObject* parent)
    : QObject(parent),
      context_(std::move(context)),
      session_(session),
      log_(log),
      loader_(new LogLoader(this)) {
    connect(loader_, &LogLoader::Done, this,
            [this](const QString& path, const std::shared_ptr<const RideLogTable>& table) {
                // Undoes the busy cursor MenuReplayClick set before the read began.
                QApplication::restoreOverrideCursor();
                Begin(path, table);
            });
}

RideReplay::~RideReplay() = default;

void RideReplay::AddItems(QMenu& log_menu) {
    MenuReplay = AddMenuItem(log_menu, "MenuReplay");
    MenuReplayPause = AddMenuItem(log_menu, "MenuReplayPause", true);
    MenuReplaySpeed1 = AddMenuItem(log_menu, "MenuReplaySpeed1", true);
    MenuReplaySpeed4 = AddMenuItem(log_menu, "MenuReplaySpeed4", true);
    // The group makes the two speeds exclusive, so exactly one stays checked.
    auto* speeds = new QActionGroup(this);
    speeds->addAction(MenuReplaySpeed1);
    speeds->addAction(MenuReplaySpeed4);
    MenuReplaySpeed1->setChecked(true);
    MenuReplayStep = AddMenuItem(log_menu, "MenuReplayStep");
    MenuReplayStop = AddMenuItem(log_menu, "MenuReplayStop");

    connect(MenuReplay, &QAction::triggered, this, &RideReplay::MenuReplayClick);
    connect(MenuReplayPause, &QAction::toggled, this, [this](bool paused) {
        if (replay_) replay_->SetPaused(paused);
        StatusChanged();
    });
    const std::pair<QAction*, int> speed_items[] = {{MenuReplaySpeed1, 1},
                                                    {MenuReplaySpeed4, LogReplay::kFastSpeed}};
    for (const auto& [item, speed] : speed_items) {
        // Each item captures its own factor, 1 or kFastSpeed.
        connect(item, &QAction::triggered, this, [this, factor = speed] {
            if (replay_) replay_->SetSpeed(factor);
            StatusChanged();
        });
    }
    connect(MenuReplayStep, &QAction::triggered, this, &RideReplay::MenuReplayStepClick);
    connect(MenuReplayStop, &QAction::triggered, this, [this] { Stop(); });
    // With no replay yet, Pause, Step and Stop start disabled.
    UpdateItems();
}

void RideReplay::UpdateItems() {
    const bool on = replay_ != nullptr;
    for (QAction* a : {MenuReplayPause, MenuReplayStep, MenuReplayStop}) a->setEnabled(on);
    // Begin reads this check, so a new replay starts unpaused.
    if (!on) MenuReplayPause->setChecked(false);
}

void RideReplay::MenuReplayClick() {
    const QString path = context_.AskForLog();
    if (path.isEmpty()) return;
    log_.Drain();  // the log being recorded may be the one chosen
    // A long log is read off the window's thread; the replay starts when it is in.
    if (!loader_->Reading()) QApplication::setOverrideCursor(Qt::BusyCursor);
    loader_->Start(path);
}

bool RideReplay::Start(const QString& path) {
    log_.Drain();  // the log being recorded may be the one chosen
    return Begin(path, loader_->ReadNow(path));
}

bool RideReplay::Begin(const QString& path, const std::shared_ptr<const RideLogTable>& shared) {
    const RideLogTable& table = *shared;
    auto replay = std::make_unique<LogReplay>(shared);
    const int language = context_.Language();
    // An empty log leaves any running replay as it was and only reports why.
    if (replay->Count() == 0) {
        context_.show_result(Said(language, Msg::LogUnreadable).arg(UnusableLog(table, language)));
        return false;
    }
    // A damaged log plays as far as it was read.
    if (table.badLine) {
        context_.show_result(Said(language, Msg::LogDamaged)
                                 .arg(static_cast<qulonglong>(*table.badLine))
                                 .arg(table.problem.Text(language)));
    }
    // These come only after the log proved playable, so a failed open neither ends a recording nor
    // clears the unit.
    log_.Stop();               // a replay is not recorded
    session_.ForgetUnitSet();  // the log's frames may come from any unit
    replay_ = std::move(replay);
    // The menu's state is applied, not the last replay's.
    replay_->SetSpeed(MenuReplaySpeed4->isChecked() ? LogReplay::kFastSpeed : 1);
    replay_->SetPaused(MenuReplayPause->isChecked());
    file_ = path;
    UpdateItems();
    StatusChanged();
    return true;
}

void RideReplay::Stop(bool finished) {
    if (!replay_) return;
    replay_.reset();
    UpdateItems();
    StatusChanged();
    // Only PlayAndEnd passes true; the Stop item ends a replay silently.
    if (finished) {
        context_.show_result(
            Said(context_.Language(), Msg::ReplayFinished).arg(QFileInfo(file_).fileName()));
    }
}

void RideReplay::Tick() {
    // Called only while a replay runs: replay_ is used without a check.
    if (replay_->Paused()) return;  // the display holds still
    PlayAndEnd(replay_->Advance(kTickMs));
}

void RideReplay::MenuReplayStepClick() {
    if (!replay_) return;
    std::vector<Frame> frames;
    // At the end Next gives nothing, and the empty list still goes to PlayAndEnd so the finished
    // replay stops.
    if (const auto next = replay_->Next()) frames.push_back(*next);
    PlayAndEnd(frames);
}

void RideReplay::PlayAndEnd(const std::vector<Frame>& frames) {
    Play(frames);
    // Checked again, as Play runs the window's code, which may already have stopped the replay.
    if (replay_ && replay_->Finished()) Stop(true);
}

bool RideReplay::Refuses() {
    if (!replay_) return false;
    // Answers true with a status message while a replay runs, so callers can skip talking to the
    // unit.
    context_.show_result(Said(context_.Language(), Msg::ReplayBusy));
    return true;
}

QString RideReplay::StatusText() const {
    // Uses replay_ unchecked, so it is only for a running replay.
    return Said(context_.Language(), Msg::ReplayStatus)
        .arg(QFileInfo(file_).fileName())
        .arg(replay_->Speed())
        .arg(Clock(replay_->TimeMs()), Clock(replay_->DurationMs()));
}

}  // namespace fenrola
