/*
 * Keeps the live tuning table fed on every tick and builds its window on first use, wiring the
 * window's map change, Apply and Clear back to this part. Tick passes the table a frame only when
 * the unit's monitor reading was accepted, and refreshes an open window every kRefreshTicks ticks
 * if the table's generation moved. Apply settles the editor, works out the changes again from the
 * window's map and chosen cells, and writes them into the image as one recorded undo step.
 */
#include "app/live_tuning_part.h"

#include <QAction>
#include <QMenu>

#include "app/live_tuning_window.h"
#include "editor/editor.h"
#include "lang/live_tuning_texts.h"
#include "link/qt_text.h"
#include "session/ride_log.h"
#include "session/tick.h"

namespace fenrola {

LiveTuningPart::LiveTuningPart(PartContext context, ParameterImage& image, Editor& editor)
    : QObject(context.window), context_(std::move(context)), image_(image), editor_(editor) {}

LiveTuningPart::~LiveTuningPart() = default;

void LiveTuningPart::AddItem(QMenu& log_menu) {
    MenuLiveTuning = AddMenuItem(log_menu, "MenuLiveTuning");
    connect(MenuLiveTuning, &QAction::triggered, this, [this] { MenuLiveTuningClick(); });
}

// The window's callbacks are set only here, when it is made, so each later click just refreshes
// and brings it forward.
void LiveTuningPart::MenuLiveTuningClick() {
    if (!window_) {
        window_ = new LiveTuningWindow(context_.Language(), context_.window);
        window_->MapChanged = [this] { Refresh(); };
        window_->ApplyClicked = [this] { Apply(); };
        window_->ClearClicked = [this] { Clear(); };
    }
    Refresh();
    window_->show();
    window_->raise();
}

// The table ticks even without a frame, so its clock, ticks_ times kTickMs, keeps running while no
// accepted reading comes.
void LiveTuningPart::Tick(const ReceiveEffects& received, std::optional<double> lambda) {
    ++ticks_;
    if (Limits) table_.SetLimits(Limits());
    const std::optional<MonitorDisplay>& monitor = received.monitor;
    std::optional<LiveTuningFrame> frame;
    if (monitor && monitor->accepted && monitor->reading)
        frame.emplace(LiveTuningFrame{*monitor->reading,
                                      ActiveMapCell(monitor->live, image_, std::nullopt).map});
    table_.Tick(ticks_ * kTickMs, frame, image_, lambda);
    // With kRefreshTicks at 5, a visible window is looked at on ticks 5, 10, 15 and so on, and
    // redrawn only if the table changed since the last Refresh.
    if (ticks_ % kRefreshTicks == 0 && window_ && window_->isVisible() &&
        table_.Generation() != shown_generation_)
        Refresh();
}

void LiveTuningPart::Refresh() {
    if (!window_) return;
    // Taking the generation before drawing keeps Tick from redrawing the same analysis again.
    shown_generation_ = table_.Generation();
    window_->Show(table_.Analysis(window_->Map(), image_, editor_.Targets()), image_);
}

void LiveTuningPart::Apply() {
    if (!window_) return;
    const int language = context_.Language();
    if (editor_.Busy && editor_.Busy()) {
        context_.show_result(Q(Pick(language, LiveTuningMsg::Busy).value_or("")));
        return;
    }
    // Whatever was typed into the set counts before the suggestions go on it.
    editor_.Settle();
    // The analysis is worked out again after Settle, so the changes rest on the image as it now
    // stands, not on what the window last showed.
    const TargetAnalysis analysis = table_.Analysis(window_->Map(), image_, editor_.Targets());
    const std::vector<CellChange> changes = SelectedChanges(analysis, window_->Chosen(), image_);
    if (changes.empty()) {
        context_.show_result(Q(Pick(language, LiveTuningMsg::NothingChosen).value_or("")));
        return;
    }
    // Each change lands on its map's cell, found from the map's first cell and the change's row
    // and column.
    for (const CellChange& c : changes)
        image_[MapCell(MapDef(c.map).first_cell, c.row, c.column)] =
            static_cast<std::uint8_t>(c.newValue);
    editor_.AfterEdit();
    editor_.History().Record(Msg::ChangeAnalysis);
    // The table hears of the changes only after the undo step is recorded, and the refreshed
    // window then shows the outcome.
    table_.Applied(changes);
    Refresh();
    context_.show_result(Q(Pick(language, LiveTuningMsg::Applied).value_or(""))
                             .arg(static_cast<qsizetype>(changes.size())));
}

void LiveTuningPart::Clear() {
    table_.Clear();
    Refresh();
}

void LiveTuningPart::Retranslate() {
    if (window_) {
        window_->Retranslate(context_.Language());
        Refresh();
    }
}

}  // namespace fenrola
