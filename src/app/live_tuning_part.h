#pragma once
// The live tuning table on the window: fed on every tick from the unit's frames and the wideband
// controller, whether its window is open or not and whether a log is recorded or not; its window
// from the Log menu, refreshed a few times a second; Apply writes the chosen cells' suggestions
// into the set as one undo step, programmed at once when "Programming after change" is on.

#include <QObject>
#include <cstdint>
#include <functional>
#include <optional>

#include "app/window_part.h"
#include "model/live_values.h"
#include "model/parameter_image.h"
#include "session/live_tuning.h"
#include "session/session.h"

class QAction;
class QMenu;

namespace fenrola {

class Editor;
class LiveTuningWindow;

// The live tuning table, its menu item, its window and its Apply.
class LiveTuningPart : public QObject {
  public:
    // Ticks between two refreshes of the window: about four a second.
    static constexpr int kRefreshTicks = 5;

    LiveTuningPart(PartContext context, ParameterImage& image, Editor& editor);
    ~LiveTuningPart() override;

    // "Live tuning table…" in the Log menu.
    void AddItem(QMenu& log_menu);
    void MenuLiveTuningClick();

    // Each tick of the window: the frame the tick received and the controller's reading.
    void Tick(const ReceiveEffects& received, std::optional<double> lambda);
    // The chosen cells' suggestions into the set; refused while a transfer or the tuning runs.
    void Apply();
    void Clear();
    void Retranslate();

    const LiveTuning& Table() const { return table_; }
    // The analysis' filters and limits as the technician keeps them; the defaults without.
    std::function<TargetAnalysisLimits()> Limits;
    // Null until first opened.
    LiveTuningWindow* Window() const { return window_; }

  private:
    void Refresh();

    PartContext context_;
    ParameterImage& image_;
    Editor& editor_;
    LiveTuning table_;
    std::int64_t ticks_ = 0;
    std::uint64_t shown_generation_ = 0;
    QAction* MenuLiveTuning = nullptr;
    LiveTuningWindow* window_ = nullptr;  // the main window's child, hidden when closed
};

}  // namespace fenrola
