#pragma once
// A ride log played back through the window's live display, from the Log menu's lower part:
// started from a file, paused, at one or four times the pace, a frame at a time, stopped. Nothing
// is sent to the unit and the tuning stays off while it plays.

#include <QObject>
#include <functional>
#include <memory>
#include <vector>

#include "app/window_part.h"
#include "link/frame.h"
#include "session/log_replay.h"
#include "viewer/log_loader.h"

namespace fenrola {

class RideLogWriter;
class Session;

class RideReplay : public QObject {
    Q_OBJECT
  public:
    RideReplay(PartContext context, Session& session, RideLogWriter& log,
               QObject* parent = nullptr);
    ~RideReplay() override;

    // Replay, Pause, the two speeds, Step and Stop at the end of the Log menu.
    void AddItems(QMenu& log_menu);

    // Set by the window: the connection label shows the replay's state; frames that fall due go
    // through the session and the display as if they had come over the link.
    std::function<void()> StatusChanged;
    std::function<void(const std::vector<Frame>&)> Play;

    // Reads the log on the caller's thread and starts it; false when it gives nothing to play.
    bool Start(const QString& path);
    void Stop(bool finished = false);
    bool Running() const { return replay_ != nullptr; }
    const LogReplay* Current() const { return replay_.get(); }
    // One tick of a running replay: the frames that fall due, nothing while paused.
    void Tick();
    // While a replay runs the unit is not spoken to: the status bar says so.
    bool Refuses();
    // The connection label's text while a replay runs.
    QString StatusText() const;

    void MenuReplayClick();
    void MenuReplayStepClick();
    // The log chosen in the menu is being read.
    bool ReadingLog() const { return loader_->Reading(); }
    // Reads the log to play; its progress shows in the window.
    LogLoader& Loader() const { return *loader_; }

  private:
    bool Begin(const QString& path, const std::shared_ptr<const RideLogTable>& shared);
    void UpdateItems();
    void PlayAndEnd(const std::vector<Frame>& frames);

    PartContext context_;
    Session& session_;
    RideLogWriter& log_;
    std::unique_ptr<LogReplay> replay_;
    QString file_;
    LogLoader* loader_ = nullptr;  // reads the log chosen in the menu off the window's thread
    QAction* MenuReplay = nullptr;
    QAction* MenuReplayPause = nullptr;
    QAction* MenuReplaySpeed1 = nullptr;
    QAction* MenuReplaySpeed4 = nullptr;
    QAction* MenuReplayStep = nullptr;
    QAction* MenuReplayStop = nullptr;
};

}  // namespace fenrola
