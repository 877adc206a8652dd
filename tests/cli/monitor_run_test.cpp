// The monitor command's ticks against the simulated unit in-process: the header, then a row per
// accepted monitor answer with the unit's values, the command's time and the map cell; a unit that
// falls silent is reported once as "no connection" and once when it answers again, with a pause
// row and no other in between; a device that goes away is waited for with a pause row and the
// rows go on once it is back; one that cannot be opened writes nothing to the output. Told to, it
// reads the unit's set first, and again after a lost connection: the advance then counts from the
// unit's reference angle, and is left out while the set is not known.
#include "cli/monitor_run.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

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
    ASSERT_GE(t.RowCount(), 9U);
    ASSERT_LE(t.RowCount(), 10U);
    double previous = -1;
    for (std::size_t r = 0; r < t.RowCount(); ++r) {
        const auto row = [&](int column) { return t.Number(r, column); };
        EXPECT_EQ(row(Column(t, "rpm")), 5230);
        EXPECT_EQ(row(Column(t, "tp_pct")), 42);
        EXPECT_EQ(row(Column(t, "coolant_C")), 64);
        EXPECT_EQ(row(Column(t, "tuning")), 0);
        EXPECT_GT(row(Column(t, "time_ms")), previous);
        EXPECT_LE(row(Column(t, "time_ms")), 60 * 55);
        previous = row(Column(t, "time_ms"));
    }
    // A running engine on throttle load holds a cell of throttle map 14.
    for (std::size_t i = 0; i < t.RowCount(); ++i) {
        EXPECT_EQ(t.Text(i, Column(t, "map")), "TP14");
        EXPECT_GE(t.Number(i, Column(t, "map_row")), 1);
        EXPECT_GE(t.Number(i, Column(t, "map_col")), 1);
    }
    EXPECT_TRUE(err.str().empty()) << err.str();
}

// The unit's set read first: the advance counts from its reference angle, not from that of the
// set given for the map cells (another type); the map cells follow the given set, or the unit's.
TEST_F(CliMonitor, readFirst_advanceFromTheUnitsSetMapCellsFromTheGivenOne) {
    unit.SetRpm(5230);
    const int unit_advance = unit.memory()[kReferenceAngle] - unit.monitor().advanceOffset;
    struct Case {
        MonitorOptions options;
        bool advance;  // in the rows
        bool image_becomes_the_units;
    };
    const Case cases[] = {
        {{.read_unit_set = false, .keep_image = false}, false, false},
        {{.read_unit_set = true, .keep_image = true}, true, false},
        {{.read_unit_set = true, .keep_image = false}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.options.read_unit_set) * 10 +
                     static_cast<int>(c.options.keep_image));
        // Nothing left on the line from the case before.
        now += 1000;
        std::vector<std::uint8_t> left(unit.Available(now));
        unit.Take(left, now);
        out.str({});
        err.str({});
        image = {};
        image[kBike] = 25;  // Harley: another reference angle than the unit's
        LoadDefaults(image);
        const ParameterImage given = image;
        ASSERT_NE(image[kReferenceAngle], unit.memory()[kReferenceAngle]);
        CliIo io{out, err, false};
        MonitorTicks ticks(opener, "/dev/ttyUSB0", image, io, Clock(), c.options);
        ASSERT_FALSE(ticks.Start().has_value());
        Run(ticks, 60);
        ticks.Finish();
        const RideLogTable t = ReadRideLogText(out.str());
        ASSERT_TRUE(t.Complete()) << t.problem;
        ASSERT_GE(t.RowCount(), 7U);
        for (std::size_t r = 0; r < t.RowCount(); ++r) {
            const double advance = t.Number(r, Column(t, "advance_deg"));
            if (c.advance) {
                EXPECT_EQ(advance, unit_advance);
            } else {
                EXPECT_TRUE(std::isnan(advance)) << advance;
            }
        }
        EXPECT_EQ(ticks.UnitSet() != nullptr, c.options.read_unit_set);
        EXPECT_EQ(image == unit.memory(), c.image_becomes_the_units);
        EXPECT_EQ(image == given, !c.image_becomes_the_units);
        EXPECT_TRUE(err.str().empty()) << err.str();
    }
}

// A read that fails is said once and leaves the advance out; after a lost connection the set is
// read again, since another unit may answer now.
TEST_F(CliMonitor, readFirst_failureSaidAndReadAgainAfterALostConnection) {
    unit.faults().silentCommands = {command::kReadPage + 2};
    CliIo io{out, err, false};
    MonitorTicks ticks(opener, "/dev/ttyUSB0", image, io, Clock(), {.read_unit_set = true});
    ASSERT_FALSE(ticks.Start().has_value());
    Run(ticks, 80);
    // Page 2 unanswered for over a second: the connection was lost meanwhile, and came back.
    EXPECT_EQ(err.str(),
              "fenrola04-cli: /dev/ttyUSB0: no connection\n"
              "fenrola04-cli: /dev/ttyUSB0: the unit's set could not be read (Read error!); "
              "advance_deg stays empty\n"
              "fenrola04-cli: /dev/ttyUSB0: connection back\n");
    EXPECT_EQ(ticks.UnitSet(), nullptr);
    EXPECT_EQ(unit.counters().requests[command::kReadPage], 1U) << "tried once";
    const RideLogTable before = ReadRideLogText(out.str());
    ASSERT_FALSE(before.Empty());
    EXPECT_TRUE(std::isnan(before.Number(before.RowCount() - 1, Column(before, "advance_deg"))));

    unit.faults().silentCommands = {command::kMonitor};
    Run(ticks, 40);
    unit.faults().silentCommands.clear();
    Run(ticks, 60);
    ticks.Finish();
    EXPECT_EQ(unit.counters().requests[command::kReadPage], 2U);
    ASSERT_NE(ticks.UnitSet(), nullptr);
    const RideLogTable t = ReadRideLogText(out.str());
    EXPECT_EQ(t.Number(t.RowCount() - 1, Column(t, "advance_deg")),
              unit.memory()[kReferenceAngle] - unit.monitor().advanceOffset);
}

TEST_F(CliMonitor, silentUnit_reportedOnceAndAgainWhenItAnswers) {
    CliIo io{out, err, false};
    MonitorTicks ticks(opener, "/dev/ttyUSB0", image, io, Clock());
    ASSERT_FALSE(ticks.Start().has_value());
    std::size_t rows_before_silence = 0, rows_at_return = 0;
    Run(ticks, 200, [&](int i) {
        const std::size_t rows = ReadRideLogText(out.str()).RowCount();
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
    EXPECT_GT(t.RowCount(), rows_at_return);
    // The pause is a row of its own between the rows before and after it.
    ASSERT_EQ(t.gaps.size(), 1U);
    EXPECT_GE(t.gaps[0], rows_before_silence);
    EXPECT_LT(t.gaps[0], rows_at_return);
    EXPECT_FALSE(ticks.Away());
}

// Pulled and plugged in again: waited for with a pause row and nothing else while it is away,
// then the rows go on, the unit's set read again (another unit may be behind it now).
TEST_F(CliMonitor, deviceGoneAndBack_pauseRowThenTheRowsGoOn) {
    CliIo io{out, err, false};
    MonitorTicks ticks(opener, "/dev/ttyUSB0", image, io, Clock(), {.read_unit_set = true});
    ASSERT_FALSE(ticks.Start().has_value());
    Run(ticks, 60);
    ASSERT_NE(ticks.UnitSet(), nullptr);
    const std::size_t rows_before = ReadRideLogText(out.str()).RowCount();
    ASSERT_GT(rows_before, 0U);
    const auto reads_before = unit.counters().requests[command::kReadPage];

    opener.missing = {"/dev/ttyUSB0"};
    port_->SetLost(true);
    Run(ticks, 200);
    EXPECT_TRUE(ticks.Away());
    const RideLogTable away = ReadRideLogText(out.str());
    EXPECT_EQ(away.RowCount(), rows_before + 1) << "the pause row alone";
    ASSERT_EQ(away.gaps.size(), 1U);
    EXPECT_EQ(away.gaps[0], rows_before);
    EXPECT_GE(opener.opened.size(), 2U) << "tried again while away";

    opener.missing.clear();
    Run(ticks, SerialLink::kReopenTicks + 80);
    ticks.Finish();
    EXPECT_FALSE(ticks.Away());
    const RideLogTable t = ReadRideLogText(out.str());
    EXPECT_TRUE(t.Complete()) << t.problem;
    EXPECT_GE(t.RowCount(), rows_before + 8);
    EXPECT_EQ(t.gaps.size(), 1U);
    EXPECT_EQ(unit.counters().requests[command::kReadPage], reads_before + 1) << "read again";
    EXPECT_NE(ticks.UnitSet(), nullptr);
    EXPECT_EQ(err.str(),
              "fenrola04-cli: /dev/ttyUSB0: the device went away and the port is closed. It is "
              "opened again once it is back.\n"
              "fenrola04-cli: /dev/ttyUSB0: no connection\n"
              "fenrola04-cli: /dev/ttyUSB0: the device is back, the port is open again.\n"
              "fenrola04-cli: /dev/ttyUSB0: connection back\n");
}

// The controller's reading of the moment goes into lambda_wb and afr_wb (the fuel's ratio given);
// once it falls silent for half a second they stay empty. One that cannot be opened is said once
// and tried again; the unit's rows go on without it.
TEST_F(CliMonitor, widebandReadingsInTheirColumnsAndEmptyOnceSilent) {
    unit.SetRpm(4000);
    MemoryPortOpener controller;
    CliIo io{out, err, false};
    MonitorOptions options{.wideband = {.device = "/dev/ttyACM0", .fuel = WidebandFuel::kE85},
                           .wideband_opener = &controller};
    MonitorTicks ticks(opener, "/dev/ttyUSB0", image, io, Clock(), options);
    ASSERT_FALSE(ticks.Start().has_value());
    ASSERT_NE(controller.last, nullptr);
    MemoryPort* port = controller.last;
    const std::string line = "0.950\r\n";
    // Readings for 3 s, then silence for 3 s.
    Run(ticks, 110, [&](int tick) {
        if (tick < 55)
            port->Feed({reinterpret_cast<const std::uint8_t*>(line.data()), line.size()});
    });
    ticks.Finish();
    const RideLogTable t = ReadRideLogText(out.str());
    ASSERT_TRUE(t.Complete()) << t.problem;
    const int lambda = Column(t, "lambda_wb"), afr = Column(t, "afr_wb"),
              time = Column(t, "time_ms");
    int read = 0, empty = 0;
    for (std::size_t r = 0; r < t.RowCount(); ++r) {
        if (t.Number(r, time) <= 55 * 55) {
            EXPECT_DOUBLE_EQ(t.Number(r, lambda), 0.95);
            EXPECT_NEAR(t.Number(r, afr), 0.95 * kStoichE85, 0.005);
            ++read;
        } else if (t.Number(r, time) > 55 * 55 + 500) {
            EXPECT_TRUE(std::isnan(t.Number(r, lambda))) << r;
            EXPECT_TRUE(std::isnan(t.Number(r, afr))) << r;
            ++empty;
        }
    }
    EXPECT_GE(read, 8);
    EXPECT_GE(empty, 8);
    EXPECT_TRUE(err.str().empty()) << err.str();

    // Not there: said once, tried again about every second, the rows empty.
    out.str({});
    MemoryPortOpener absent;
    absent.missing = {"/dev/ttyACM0"};
    options.wideband_opener = &absent;
    MonitorTicks without(opener, "/dev/ttyUSB0", image, io, Clock(), options);
    ASSERT_FALSE(without.Start().has_value());
    Run(without, 60);
    without.Finish();
    EXPECT_NE(err.str().find("wideband controller /dev/ttyACM0"), std::string::npos) << err.str();
    EXPECT_GE(absent.opened.size(), 3U);
    const RideLogTable rows = ReadRideLogText(out.str());
    ASSERT_GE(rows.RowCount(), 5U);
    for (std::size_t r = 0; r < rows.RowCount(); ++r)
        EXPECT_TRUE(std::isnan(rows.Number(r, rows.Column("lambda_wb"))));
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
