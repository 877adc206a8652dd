#include "workflow/span_watch.h"

#include <algorithm>
#include <utility>

#include "history/ride_log_events.h"

namespace fenrola {

SpanWatch::SpanWatch(Sink sink, std::function<qint64()> now, std::function<QString()> port,
                     std::function<QString()> device)
    : sink_(std::move(sink)),
      now_(std::move(now)),
      port_(std::move(port)),
      device_(std::move(device)) {}

SpanWatch::Span SpanWatch::Begin(const std::optional<UnitIdentity>& unit) const {
    return Span{now_(), port_ ? port_() : QString(), device_ ? device_() : QString(), {}, unit};
}

void SpanWatch::Keep(HistoryAction action, const Span& span, const ParameterImage& set) const {
    HistoryEvent event = HistoryEvent::Make(action);
    event.time_ms = now_();
    event.port = span.port;
    event.device = span.device;
    event.TakeImage(set);
    event.unit = span.unit;
    event.file = span.file;
    event.span_start_ms = span.start_ms;
    event.span_length_ms = std::max<qint64>(0, event.time_ms - span.start_ms);
    // A log's event is the same whoever makes it: this, or the next start after a kill.
    if (action == HistoryAction::RideLog) event.id = RideLogEventId(span.file);
    sink_(std::move(event));
}

void SpanWatch::Tick(const SpanState& state, const std::optional<UnitIdentity>& unit,
                     const ParameterImage& set) {
    for (std::optional<Span>* span : {&tuning_, &log_})
        if (*span && unit) (*span)->unit = unit;
    if (state.tuning_on && !tuning_) {
        tuning_ = Begin(unit);
        tuning_moved_ = false;
    }
    if (tuning_) {
        tuning_moved_ = tuning_moved_ || state.tuning_moved;
        // The journal's name comes from the log's own thread, maybe after the first move.
        if (!state.journal_file.isEmpty()) tuning_->file = state.journal_file;
        if (!state.tuning_on) {
            if (tuning_moved_) Keep(HistoryAction::Tuning, *tuning_, set);
            tuning_.reset();
        }
    }
    if (state.log_started && !log_) log_ = Begin(unit);
    if (log_) {
        if (!state.log_file.isEmpty()) log_->file = state.log_file;
        if (!state.log_started) {
            // A log whose file never opened left nothing to keep.
            if (!log_->file.isEmpty()) Keep(HistoryAction::RideLog, *log_, set);
            log_.reset();
        }
    }
}

}  // namespace fenrola
