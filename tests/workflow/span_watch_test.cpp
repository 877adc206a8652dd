// Tuning runs and ride logs become history events as they end: a run only when it moved a cell,
// a log only when its file opened; each with the port and unit of its start and its span.
#include <gtest/gtest.h>

#include <vector>

#include "history/ride_log_events.h"
#include "sim/sim_unit.h"
#include "workflow/span_watch.h"

namespace fenrola {
namespace {

struct Step {
    SpanState state;
    bool unit_answers = false;
    QString port = QStringLiteral("COM1");
};

struct Expected {
    HistoryAction action;
    QString file;
    qint64 start_ms;
    qint64 length_ms;
    bool with_unit;
};

TEST(SpanWatch, keepsRunsThatMovedAndLogsThatOpened) {
    const QString log = QStringLiteral("/logs/ride.csv");
    const QString journal = QStringLiteral("/logs/ride.tuning.csv");
    const SpanState tuning{.tuning_on = true};
    const SpanState moved{.tuning_on = true, .tuning_moved = true, .journal_file = journal};
    const SpanState logging{.log_started = true};
    const SpanState logged{.log_started = true, .log_file = log};
    struct Case {
        const char* name;
        std::vector<Step> steps;  // one a second from 1000 ms on
        std::vector<Expected> events;
    };
    const std::vector<Case> cases = {
        {"a run that moved nothing", {{tuning}, {tuning}, {{}}}, {}},
        {"a run that moved a cell once",
         {{tuning}, {moved}, {tuning}, {{}}},
         {{HistoryAction::Tuning, journal, 1000, 3000, false}}},
        {"a log whose file never opened", {{logging}, {logging}, {{}}}, {}},
        {"a log, its file named late",
         {{logging}, {logged}, {logging}, {{}}},
         {{HistoryAction::RideLog, log, 1000, 3000, false}}},
        // The port closes first, the unit is forgotten, then the log ends: it keeps the unit.
        {"a log keeps the unit it saw and the port it began on",
         {{logged}, {logged, true}, {logged, false, "COM2"}, {{}, false, "COM3"}},
         {{HistoryAction::RideLog, log, 1000, 3000, true}}},
        {"both at once, each its own span",
         {{tuning},
          {SpanState{.tuning_on = true, .tuning_moved = true, .log_started = true}},
          {logged},
          {{}}},
         {{HistoryAction::Tuning, {}, 1000, 2000, false},
          {HistoryAction::RideLog, log, 2000, 2000, false}}},
    };
    const ParameterImage set = sim::SimUnit{}.memory();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<HistoryEvent> kept;
        qint64 now = 0;
        QString port;
        SpanWatch watch([&kept](HistoryEvent event) { kept.push_back(std::move(event)); },
                        [&now] { return now; }, [&port] { return port; },
                        [&port] { return "/dev/" + port; });
        for (const Step& step : c.steps) {
            now += 1000;
            port = step.port;
            const std::optional<UnitIdentity> unit =
                step.unit_answers ? std::optional(UnitIdentityOf(set)) : std::nullopt;
            watch.Tick(step.state, unit, set);
        }
        ASSERT_EQ(kept.size(), c.events.size());
        for (std::size_t i = 0; i < kept.size(); ++i) {
            const HistoryEvent& event = kept[i];
            const Expected& want = c.events[i];
            EXPECT_EQ(event.action, want.action);
            EXPECT_EQ(event.file, want.file);
            EXPECT_EQ(event.span_start_ms, want.start_ms);
            EXPECT_EQ(event.span_length_ms, want.length_ms);
            EXPECT_EQ(event.port, QStringLiteral("COM1"));
            EXPECT_EQ(event.device, QStringLiteral("/dev/COM1"));
            EXPECT_EQ(event.unit.has_value(), want.with_unit);
            HistoryEvent at_end;
            at_end.TakeImage(set);
            EXPECT_EQ(event.set, at_end.set);
            if (want.action == HistoryAction::RideLog) {
                EXPECT_EQ(event.id, RideLogEventId(log));
            }
        }
    }
}

}  // namespace
}  // namespace fenrola
