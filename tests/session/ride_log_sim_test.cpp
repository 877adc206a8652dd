// A ride recorded end to end: the session drives the simulated unit in-process through the link,
// and each accepted monitor frame becomes a log row and each tuning correction a journal row.
// Frames of known values (a healthy one, one full of sensor faults, a stopped engine) come back as
// rows typed by hand, one per frame and in order; a tuning run on the simulated engine leaves a
// journal whose corrections, applied to the starting set, give exactly the set the unit now holds.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "link/memory_port_opener.h"
#include "link/serial_link.h"
#include "model/image_layout.h"
#include "monitor/monitor_frame.h"
#include "session/ride_log_reader.h"
#include "session/ride_log_writer.h"
#include "session/session.h"
#include "sim/simulated_port.h"

namespace fenrola {
namespace {

std::vector<std::string> Split(const std::string& text, char at) {
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    for (auto end = text.find(at); end != std::string::npos; end = text.find(at, start)) {
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

std::vector<std::string> DataLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    std::vector<std::string> lines = Split(file.readAll().toStdString(), '\n');
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    lines.erase(lines.begin(), lines.begin() + std::min<std::size_t>(1, lines.size()));
    return lines;
}

// The session, the link to the simulated unit and the recording, ticked as the window ticks.
class SimRide : public ::testing::Test {
  protected:
    SimRide() {
        ports.SetEnvironment([](const char*) -> const char* { return nullptr; });
        opener.make = [this](const std::string&) -> std::unique_ptr<Port> {
            return std::make_unique<sim::SimulatedPort>(unit, [this] { return now; });
        };
        EXPECT_TRUE(link.Open(1));
        writer.Start();
        writer.Drain();
        EXPECT_TRUE(writer.IsRecording()) << writer.Failure().toStdString();
    }

    void Tick() {
        now += 55;
        const std::optional<Frame> frame = link.Poll();
        const ReceiveEffects r = session.Receive(frame);
        if (r.monitor) {
            accepted.push_back(*frame);
            writer.Record(*r.monitor, image, inputs, *frame);
        }
        if (r.transfer.send) link.Send(*r.transfer.send);
        const StepEffects s = session.Step(inputs);
        writer.RecordCorrections(s);
        if (s.step.send) link.Send(*s.step.send);
    }

    sim::SimUnit unit{7};
    std::int64_t now = 0;
    PortMap ports;
    MemoryPortOpener opener;
    SerialLink link{opener, ports};
    ParameterImage image = unit.memory();  // the set both sides start with
    Session session{image};
    TickInputs inputs;
    QTemporaryDir temp;
    RideLogWriter writer{{.directory = temp.path(),
                          .clock = {.wall = [] { return QDateTime::currentDateTime(); },
                                    .steady = [this] { return now; }},
                          .opener = {}}};
    std::vector<Frame> accepted;  // the monitor frames the unit sent and the session took
};

TEST_F(SimRide, framesOfKnownValuesBecomeOneRowEachInOrder) {
    // The editor's reference angle would give 25 degrees; the unit's set is not known in this
    // connection, so the advance is left out.
    image[kReferenceAngle] = 60;
    MonitorValues healthy;
    healthy.rpm = 3000;
    healthy.tpPercent = 20;
    healthy.tpLoad = 1;
    healthy.iapPercent = 50;
    healthy.iapRaw = 2000;
    healthy.apRaw = 3000;
    healthy.lambdaRaw = 700;  // 855 mV
    healthy.coolantCode = 185;
    healthy.airCode = 125;
    healthy.pressureTenthsKpa = 1013;
    healthy.voltageRaw = 1100;  // 14.8 V
    healthy.advanceOffset = 35;
    healthy.injection14 = 150;
    healthy.injection23 = 160;
    healthy.coolantCorrection = 1005;
    healthy.voltageCorrection = 900;
    MonitorValues faults = healthy;
    faults.tpPercent = 101;
    faults.iapRaw = 100;
    faults.apRaw = 100;
    faults.coolantCode = 0;
    faults.airCode = 0;
    MonitorValues stopped;  // engine off, unit ignoring its maps
    stopped.mapInactive = 1;
    stopped.voltageCorrection = 1000;
    const MonitorValues sent[] = {healthy, faults, stopped};
    const OperatingPoint point =
        ComputeOperatingPoint({.rpm = 3000, .tpPercent = 20, .iapPercent = 50, .tpLoad = 1}, image);
    const std::string cell =
        "TP14," + std::to_string(point.tpRow + 1) + "," + std::to_string(point.tp14SpeedIndex + 1);
    const std::string expected[] = {
        "3000,20,50,855,85,25,101.3,14.8,,4500,4800,12,100.5,0.0,0.0,0.0,-100," + cell + ",0",
        // The unit still reads its map at the out-of-range throttle: the top row, as marked.
        "3000,,,855,,,,14.8,,4500,4800,12,100.5,0.0,0.0,0.0,-100,TP14,10," +
            std::to_string(point.tp14SpeedIndex + 1) + ",0",
        "0,0,,0,,,,0.0,,0,0,0,0.0,0.0,0.0,0.0,0,none,,,0",  // raw 0: no pressure sensor
    };

    for (int tick = 0; tick < 200 && accepted.size() < std::size(sent); ++tick) {
        unit.monitor() = sent[accepted.size()];
        Tick();
    }
    ASSERT_EQ(accepted.size(), std::size(sent));
    EXPECT_EQ(ParseMonitorFrame(accepted[1]).tpPercent, 101);  // the faults went over the line

    writer.Drain();
    const std::vector<std::string> lines = DataLines(writer.FilePath());
    ASSERT_EQ(lines.size(), std::size(sent));
    std::int64_t previous_ms = -1;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i + 1));
        const std::vector<std::string> fields = Split(lines[i], ',');
        ASSERT_EQ(fields.size(), kRideLogColumns.size());
        const std::int64_t ms = std::stoll(fields[0]);
        EXPECT_GT(ms, previous_ms);
        EXPECT_EQ(ms % 55, 0);  // a tick's time, since the start
        previous_ms = ms;
        // The numbers as the labels show them, then the very frame that came; no controller.
        EXPECT_EQ(lines[i].substr(lines[i].find(',', fields[0].size() + 1) + 1),
                  expected[i] + "," + FrameHex(accepted[i]) + ",,");
    }
}

TEST_F(SimRide, tuningRunLeavesAJournalOfExactlyTheCellsItChanged) {
    // The engine holds one cell of throttle map 14, leaner than it needs there.
    const int column = 3;
    const int rpm = image[kRpmJetTp + column] * 100;
    unit.engine().Hold(rpm, 20, 50);
    inputs = {.tuning_on = true, .page_in_front = FuelMap::Tp14};
    const ParameterImage start = image;
    for (int tick = 0; tick < 4000; ++tick) Tick();
    writer.Stop();
    writer.Drain();

    ASSERT_TRUE(writer.Failure().isEmpty()) << writer.Failure().toStdString();
    ASSERT_NE(image, start) << "the run corrected nothing";
    EXPECT_TRUE(std::ranges::equal(unit.memory().page(3), image.page(3)));

    // Replays the journal onto the starting set.
    const std::vector<std::string> journal = DataLines(writer.JournalPath());
    ASSERT_FALSE(journal.empty());
    ParameterImage replayed = start;
    for (const std::string& line : journal) {
        const std::vector<std::string> f = Split(line, ',');
        ASSERT_EQ(f.size(), kTuningJournalColumns.size()) << line;
        ASSERT_EQ(f[2], "TP14") << line;
        std::uint8_t& cell = replayed[MapCell(kJetTp, std::stoi(f[3]) - 1, std::stoi(f[4]) - 1)];
        EXPECT_EQ(cell, std::stoi(f[5])) << line;
        cell = static_cast<std::uint8_t>(std::stoi(f[6]));
    }
    EXPECT_EQ(replayed, image);

    // The log names the same cell while tuning ran, and every accepted frame has its row.
    const RideLogTable log = ReadRideLog(writer.FilePath().toStdString());
    EXPECT_TRUE(log.Complete()) << log.problem;
    EXPECT_EQ(log.RowCount(), accepted.size());
    const std::vector<std::string> first = Split(journal.front(), ',');
    const std::size_t last = log.RowCount() - 1;
    EXPECT_EQ(log.Number(last, log.Column("map_row")), std::stoi(first[3]));
    EXPECT_EQ(log.Number(last, log.Column("map_col")), std::stoi(first[4]));
    EXPECT_EQ(log.Number(last, log.Column("map_col")), column + 1);
    EXPECT_EQ(log.Number(last, log.Column("tuning")), 1);
    EXPECT_EQ(log.Text(last, log.Column("map")), "TP14");
}

}  // namespace
}  // namespace fenrola
