// The window and the command line drive the same jobs: Read, Verify, and Program with and without
// the restore point, each run through the window (its menus, against a simulated unit) and through
// the command line (its in-process entry, against an equal unit), send the same frames to the unit
// and keep the same events in their histories.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QTemporaryDir>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/cli_io.h"
#include "cli/set_files.h"
#include "form_fixture.h"
#include "history/history_store.h"
#include "model/image_layout.h"

namespace fenrola {
namespace {

using Frames = std::vector<std::vector<std::uint8_t>>;

// What the histories both say of an event; its id, time, port and device are each face's own.
struct Seen {
    HistoryAction action;
    QString result;
    bool failed;
    QString set_hash;
    std::optional<int> bike_type;
    std::optional<UnitIdentity> unit;
    bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Seen& s) {
    return out << HistoryActionName(s.action) << " " << s.result.toStdString()
               << (s.failed ? " failed" : "") << " set " << s.set_hash.left(8).toStdString()
               << " type " << s.bike_type.value_or(-1) << " unit "
               << (s.unit ? s.unit->name.toStdString() + std::to_string(s.unit->version) : "-");
}

// The transfers' events of a history, oldest first; files opened are the window's alone.
std::vector<Seen> TransferEvents(const QString& folder) {
    HistoryStore store(folder);
    EXPECT_TRUE(store.Available()) << store.Reason().toStdString();
    std::vector<Seen> seen;
    for (const HistoryEvent& e : store.Query({})) {
        if (e.action == HistoryAction::Open) continue;
        seen.insert(seen.begin(),
                    {e.action, e.result, e.Failed(), e.set_hash, e.bike_type, e.unit});
    }
    return seen;
}

enum class Job { Read, Verify, Program };
struct Case {
    const char* name;
    Job job;
    bool restore_point;
    bool changed;  // the set differs from the unit's
};

class Faces : public testing::FormFixture {
  protected:
    void SetUp() override {
        ASSERT_TRUE(cli_dir.isValid());
        for (const char* name :
             {"FENROLA04_DATA_DIR", "FENROLA04_CONFIG_DIR", "FENROLA04_DATABASE"})
            saved.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
        qputenv("FENROLA04_CONFIG_DIR", cli_dir.path().toUtf8());
        qunsetenv("FENROLA04_DATABASE");
    }
    void TearDown() override {
        for (const Saved& s : saved) {
            if (s.set) {
                qputenv(s.name, s.value);
            } else {
                qunsetenv(s.name);
            }
        }
    }
    // The set a job sends or compares, as a parameter file.
    std::string SetFile(const Case& c) {
        ParameterImage set = sim::SimUnit{}.memory();
        if (c.changed) set[kLimiter1] = static_cast<std::uint8_t>(set[kLimiter1] ^ 0x05);
        const std::string path = cli_dir.filePath(QStringLiteral("set.ign")).toStdString();
        std::string error;
        EXPECT_TRUE(cli::SaveSet(path, set, false, DefaultTargets(), &error)) << error;
        return path;
    }
    static void Keep(Frames& frames, std::span<const std::uint8_t> frame) {
        if (frame[0] != command::kMonitor) frames.emplace_back(frame.begin(), frame.end());
    }

    Frames ThroughTheWindow(const Case& c, const std::string& file) {
        Frames frames;
        unit = sim::SimUnit{};
        config.remove();
        EXPECT_TRUE(QDir().mkpath(config.path()));
        Create({"ENGLISH"});
        if (!c.restore_point) RestorePointOff();
        if (c.job != Job::Read) {
            dialogs.file_answer = QString::fromStdString(file);
            Control<QAction>("MenuOpen")->trigger();
        }
        Tick(3);
        sim_port->on_write = [&frames](std::span<const std::uint8_t> f) { Keep(frames, f); };
        const char* action = c.job == Job::Read     ? "MenuRead"
                             : c.job == Job::Verify ? "MenuVerify"
                                                    : "MenuProgram";
        Control<QAction>(action)->trigger();
        for (int i = 0; i < 400 && form->SessionPart().Transfer().Running(); ++i) Tick();
        EXPECT_FALSE(form->SessionPart().Transfer().Running());
        // The storing wait: the command line waits for it too.
        Tick(100);
        form->History().Writer().Flush();
        window_events = TransferEvents(config.filePath(QStringLiteral("history")));
        form.reset();
        return frames;
    }

    Frames ThroughTheCommandLine(const Case& c, const std::string& file) {
        Frames frames;
        sim::SimUnit cli_unit;
        const QString data = cli_dir.filePath(QStringLiteral("data-%1").arg(++runs));
        EXPECT_TRUE(QDir().mkpath(data));
        qputenv("FENROLA04_DATA_DIR", data.toUtf8());
        std::int64_t now = 0;
        MemoryPortOpener cli_opener;
        cli_opener.make = [&](const std::string&) -> std::unique_ptr<Port> {
            auto port = std::make_unique<sim::SimulatedPort>(cli_unit, [&now] { return now; });
            port->on_write = [&frames](std::span<const std::uint8_t> f) { Keep(frames, f); };
            return port;
        };
        cli::CliLine line{&cli_opener, [&now] { now += 55; }};
        std::ostringstream out, err;
        cli::CliIo io{out, err, false, &line};
        std::vector<std::string> args;
        switch (c.job) {
            case Job::Read:
                args = {"read", "--port", "/dev/ttyUSB0", "-o",
                        QDir(data).filePath(QStringLiteral("read.ign")).toStdString()};
                break;
            case Job::Verify:
                args = {"verify", "--port", "/dev/ttyUSB0", file};
                break;
            case Job::Program:
                args = {"program", "--port", "/dev/ttyUSB0", file};
                if (!c.restore_point) args.push_back("--no-backup");
                break;
        }
        const int status = cli::RunCli(args, io);
        EXPECT_EQ(status, c.job == Job::Verify && c.changed ? cli::kExitFailed : cli::kExitOk)
            << err.str();
        cli_events = TransferEvents(data);
        return frames;
    }

    struct Saved {
        const char* name;
        bool set;
        QByteArray value;
    };
    std::vector<Saved> saved;
    QTemporaryDir cli_dir;
    int runs = 0;
    std::vector<Seen> window_events;
    std::vector<Seen> cli_events;
};

TEST_F(Faces, readVerifyProgram_sameFramesAndHistoryEventsInWindowAndCommandLine) {
    const Case cases[] = {
        {"read", Job::Read, false, false},
        {"verify", Job::Verify, false, false},
        {"verify of another set", Job::Verify, false, true},
        {"program without the restore point", Job::Program, false, true},
        {"program with the restore point", Job::Program, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = SetFile(c);
        const Frames window = ThroughTheWindow(c, file);
        const Frames cli = ThroughTheCommandLine(c, file);
        ASSERT_FALSE(window.empty());
        EXPECT_EQ(window, cli);
        ASSERT_FALSE(window_events.empty());
        EXPECT_EQ(window_events, cli_events);
    }
}

}  // namespace
}  // namespace fenrola
