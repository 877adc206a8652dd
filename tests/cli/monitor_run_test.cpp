// The monitor command's ticks against the simulated unit in-process: the header, then a row per
// accepted monitor answer with the unit's values, the command's time and the map cell; a unit that
// falls silent is reported once as "no connection" and once when it answers again, with a pause
// row and no other in between; a device that goes away ends it; one that cannot be opened writes
// nothing to the output.
#include "cli/monitor_run.h"

#include <gtest/gtest.h>

#include <sstream>

#include "link/frame.h"
#include "link/memory_port_opener.h"
#include "model/bike_types.h"
#include "session/ride_log.h"
#include "session/ride_log_reader.h"
#include "sim/simulated_port.h"

namespace fenrola::cli {
namespace {

class CliMonitor : public ::testing::Test {
  protected:
    CliMonitor() {
        opener.make = [this](const std::string&) -> std::unique_ptr<Port> {
            auto port = std::make_unique<sim::SimulatedPort>(unit, [this] { return now; });
            port_ = port.get();
            return port;
        };
        unit.memory()[kBike] = 12;
        LoadDefaults(unit.memory());
        image = unit.memory();
    }
    MonitorClock Clock() {
        return {[this] { return now; }, [] { return QDateTime::fromMSecsSinceEpoch(0); }};
    }
    // Runs `count` ticks, calling `before` with each tick's number first.
    void Run(MonitorTicks& ticks, int count, const std::function<void(int)>& before = {}) {
        for (int i = 0; i < count; ++i) {
            if (before) before(i);
            now += 55;
            ticks.Tick();
        }
    }
    int Column(const RideLogTable& t, const char* name) const { return t.Column(name); }

    sim::SimUnit unit{5};
    std::int64_t now = 0;
    MemoryPortOpener opener;
    sim::SimulatedPort* port_ = nullptr;
    ParameterImage image;
    std::ostringstream out, err;
};

TEST_F(CliMonitor, rowsCarryTheUnitsValuesTimeAndMapCell) {
    unit.SetRpm(5230);
    unit.SetThrottlePercent(42);
    unit.SetCoolantCelsius(64);
    CliIo io{out, err, false};
    MonitorTicks ticks(opener, "/dev/ttyUSB0", image, io, Clock());
    ASSERT_FALSE(ticks.Start().has_value());
    Run(ticks, 60);
    ticks.Finish();
    EXPECT_TRUE(out.str().starts_with(RideLogHeader())) << out.str();
    const RideLogTable t = ReadRideLogText(out.str());
    ASSERT_TRUE(t.Complete()) << t.problem;
    // One request every sixth tick, each answered.
    ASSERT_GE(t.rows.size(), 9U);
    ASSERT_LE(t.rows.size(), 10U);
    double previous = -1;
    for (const std::vector<double>& row : t.rows) {
        EXPECT_EQ(row[Column(t, "rpm")], 5230);
        EXPECT_EQ(row[Column(t, "tp_pct")], 42);
        EXPECT_EQ(row[Column(t, "coolant_C")], 64);
        EXPECT_EQ(row[Column(t, "tuning")], 0);
        EXPECT_GT(row[Column(t, "time_ms")], previous);
        EXPECT_LE(row[Column(t, "time_ms")], 60 * 55);
        previous = row[Column(t, "time_ms")];
    }
    // A running engine on throttle load holds a cell of throttle map 14.
    for (std::size_t i = 0; i < t.rows.size(); ++i) {
        EXPECT_EQ(t.texts[i][1], "TP14");
        EXPECT_GE(t.rows[i][Column(t, "map_row")], 1);
        EXPECT_GE(t.rows[i][Column(t, "map_col")], 1);
    }
    EXPECT_TRUE(err.str().empty()) << err.str();
}

TEST_F(CliMonitor, silentUnit_reportedOnceAndAgainWhenItAnswers) {
    CliIo io{out, err, false};
    MonitorTicks ticks(opener, "/dev/ttyUSB0", image, io, Clock());
    ASSERT_FALSE(ticks.Start().has_value());
    std::size_t rows_before_silence = 0, rows_at_return = 0;
    Run(ticks, 200, [&](int i) {
        const std::size_t rows = ReadRideLogText(out.str()).rows.size();
        if (i == 30) {
            rows_before_silence = rows;
            unit.faults().silentCommands = {command::kMonitor};
        }
        if (i == 130) {
            rows_at_return = rows;
            unit.faults().silentCommands.clear();
        }
    });
    ticks.Finish();
    EXPECT_EQ(err.str(),
              "fenrola04-cli: /dev/ttyUSB0: no connection\n"
              "fenrola04-cli: /dev/ttyUSB0: connection back\n");
    EXPECT_GT(rows_before_silence, 0U);
    // At most the answer already on its way when the unit fell silent, and the pause row.
    EXPECT_LE(rows_at_return, rows_before_silence + 2);
    const RideLogTable t = ReadRideLogText(out.str());
    EXPECT_TRUE(t.Complete()) << t.problem;
    EXPECT_GT(t.rows.size(), rows_at_return);
    // The pause is a row of its own between the rows before and after it.
    ASSERT_EQ(t.gaps.size(), 1U);
    EXPECT_GE(t.gaps[0], rows_before_silence);
    EXPECT_LT(t.gaps[0], rows_at_return);
    EXPECT_FALSE(ticks.Lost());
}

TEST_F(CliMonitor, deviceGoingAway_endsTheMonitor) {
    CliIo io{out, err, false};
    MonitorTicks ticks(opener, "/dev/ttyUSB0", image, io, Clock());
    ASSERT_FALSE(ticks.Start().has_value());
    Run(ticks, 20);
    EXPECT_FALSE(ticks.Lost());
    port_->SetLost(true);
    Run(ticks, 20);
    EXPECT_TRUE(ticks.Lost());
}

TEST_F(CliMonitor, deviceThatCannotBeOpened_namedWithReasonNothingWritten) {
    opener.refused["/dev/ttyUSB0"] = OpenError::Kind::Busy;
    CliIo io{out, err, false};
    MonitorTicks ticks(opener, "/dev/ttyUSB0", image, io, Clock());
    const std::optional<std::string> failed = ticks.Start();
    ASSERT_TRUE(failed.has_value());
    EXPECT_TRUE(failed->starts_with("/dev/ttyUSB0 cannot be opened")) << *failed;
    EXPECT_TRUE(out.str().empty());
}

}  // namespace
}  // namespace fenrola::cli
