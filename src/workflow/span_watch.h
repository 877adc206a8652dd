#pragma once
// The history events of the jobs that run over time rather than as one transfer: a tuning run,
// kept when it moved a cell, and a ride log, kept when it closes; each with the port and unit it
// ran with, its span and the set at its end.

#include <QString>
#include <functional>
#include <optional>

#include "history/history_event.h"
#include "model/parameter_image.h"

namespace fenrola {

// What a face sees of its jobs at one tick.
struct SpanState {
    bool tuning_on = false;
    bool tuning_moved = false;  // since the last tick
    bool log_started = false;
    QString log_file{};      // empty until the log's file opened
    QString journal_file{};  // the tuning's journal; empty until known
};

// Follows tuning runs and ride logs tick by tick and hands their events over as they end.
class SpanWatch {
  public:
    using Sink = std::function<void(HistoryEvent)>;
    // `now` gives UTC milliseconds; `port`, `device` the port in use and the device behind it.
    SpanWatch(Sink sink, std::function<qint64()> now, std::function<QString()> port,
              std::function<QString()> device);

    // The unit that answered on the line now, if any: a span keeps the last one it saw, since a
    // log ends when its port closes, after the unit is forgotten.
    void Tick(const SpanState& state, const std::optional<UnitIdentity>& unit,
              const ParameterImage& set);

  private:
    struct Span {
        qint64 start_ms = 0;
        QString port;
        QString device;
        QString file;
        std::optional<UnitIdentity> unit;
    };
    Span Begin(const std::optional<UnitIdentity>& unit) const;
    void Keep(HistoryAction action, const Span& span, const ParameterImage& set) const;

    Sink sink_;
    std::function<qint64()> now_;
    std::function<QString()> port_;
    std::function<QString()> device_;
    std::optional<Span> tuning_;
    bool tuning_moved_ = false;
    std::optional<Span> log_;
};

}  // namespace fenrola
