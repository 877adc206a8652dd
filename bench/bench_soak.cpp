// Fault soak: program-then-verify cycles against the simulated unit on a bad line (a fifth of the
// answers lost, a tenth damaged, a quarter of the cycles with late answers), each with a random
// valid parameter set, counting the outcomes. The count that must stay 0 is success shown while the
// unit's pages differ from the editor's. First in-process on a clock the soak advances, then on a
// pseudo-terminal with the simulated unit pacing its bytes, where each "Verify OK" is checked by
// reading the unit's set back. Prints the counts; run by hand:
//   bench_soak [in-process cycles, default 1000] [pseudo-terminal cycles, default 100]
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTest>
#include <cstdio>
#include <map>
#include <random>
#include <string>

#include "app/form_hlav.h"
#include "editor/dialogs.h"
#include "editor/editor.h"
#include "link/memory_port_opener.h"
#include "link/qt_text.h"
#include "link/serial_link.h"
#include "model/image_layout.h"
#include "session/session.h"
#include "sim/simulated_port.h"
#include "soak_images.h"
#include "tool_on_sim.h"

namespace {

using namespace fenrola;

void InProcess(int cycles) {
    std::mt19937 rng(2026);
    std::map<std::string, int> outcomes;
    long ticks = 0;
    for (int cycle = 0; cycle < cycles; ++cycle) {
        sim::SimUnit unit(static_cast<std::uint32_t>(cycle + 1));
        unit.faults().dropFraction = 0.2;
        unit.faults().corruptFraction = 0.1;
        if (cycle % 4 == 0) unit.faults().lateMs = 60 + static_cast<std::int64_t>(rng() % 200);
        std::int64_t now = 0;
        PortMap ports;
        ports.SetEnvironment([](const char*) -> const char* { return nullptr; });
        MemoryPortOpener opener;
        opener.make = [&](const std::string&) -> std::unique_ptr<Port> {
            return std::make_unique<sim::SimulatedPort>(unit, [&] { return now; });
        };
        SerialLink link(opener, ports);
        if (!link.Open(1)) return;
        ParameterImage image = RandomValidImage(rng);
        Session session(image);
        std::optional<Msg> result;
        auto apply = [&](const SessionEffects& fx) {
            if (fx.result) result = fx.result;
            if (fx.send) link.Send(*fx.send);
        };
        apply(session.StartProgram());
        for (int tick = 0; tick < 2000 && session.Transfer().Running(); ++tick, ++ticks) {
            now += 55;
            apply(session.Receive(link.Poll()).transfer);
            apply(session.Step({}).step);
        }
        const bool equal = PagesEqual(unit.memory(), image);
        if (session.Transfer().Running()) {
            ++outcomes["still running (hang)"];
        } else if (result == Msg::VerifyOk) {
            ++outcomes[equal ? "Verify OK, pages equal" : "SUCCESS SHOWN WHILE PAGES DIFFER"];
        } else if (result == Msg::ProgramError || result == Msg::VerifyError) {
            ++outcomes[result == Msg::ProgramError ? "Program error! shown"
                                                   : "Verify error! shown"];
        } else {
            ++outcomes["ended without a result"];
        }
    }
    std::printf("in-process: %d cycles, %ld ticks\n", cycles, ticks);
    for (const auto& [what, count] : outcomes) std::printf("  %5d  %s\n", count, what.c_str());
    std::printf("  %5d  SUCCESS SHOWN WHILE PAGES DIFFER (must be 0)\n",
                outcomes["SUCCESS SHOWN WHILE PAGES DIFFER"]);
}

// Runs one transfer in the window to its end; returns how it ended, in English. The status line
// itself may already show the unit's saving progress.
QString RunTransfer(TFormHlav& form, bool program) {
    QTest::qWait(400);  // let a pending monitor answer pass
    program ? form.MenuProgramClick() : form.MenuReadClick();
    QElapsedTimer clock;
    clock.start();
    while (form.SessionPart().Transfer().Running() && clock.elapsed() < 20000) QTest::qWait(5);
    if (form.SessionPart().Transfer().Running()) return QStringLiteral("still running (hang)");
    const auto outcome = form.SessionPart().Transfer().Outcome();
    if (!outcome) return QStringLiteral("ended without a result");
    return Q(MessageText(*outcome).en);
}

void OnPseudoTerminal(int cycles) {
    ToolOnSim tool({"--pace", "--drop", "0.2", "--corrupt", "0.1", "--seed", "7"});
    if (!tool.Started()) {
        std::printf("pseudo-terminal: the simulated unit did not start\n");
        return;
    }
    TFormHlav& form = tool.Form();
    std::mt19937 rng(77);
    std::map<std::string, int> outcomes;
    for (int cycle = 0; cycle < cycles; ++cycle) {
        const ParameterImage wanted = RandomValidImage(rng);
        form.Image() = wanted;
        form.EditorPart().ShowImage();
        const QString shown = RunTransfer(form, true);
        if (shown != "Verify OK") {
            ++outcomes[shown.toStdString() + " shown"];
            continue;
        }
        const ParameterImage programmed = form.Image();
        // A read that itself ends in "Verify OK" brings the unit's set over the same bad line.
        bool checked = false;
        for (int attempt = 0; attempt < 5 && !checked; ++attempt) {
            const QString read = RunTransfer(form, false);
            checked = read == "Verify OK";
        }
        if (!checked) {
            ++outcomes["Verify OK, read-back failed five times"];
            continue;
        }
        ++outcomes[PagesEqual(form.Image(), programmed) ? "Verify OK, pages equal"
                                                        : "SUCCESS SHOWN WHILE PAGES DIFFER"];
    }
    std::printf("pseudo-terminal (paced, 20%% lost, 10%% damaged): %d cycles\n", cycles);
    for (const auto& [what, count] : outcomes) std::printf("  %5d  %s\n", count, what.c_str());
    std::printf("  %5d  SUCCESS SHOWN WHILE PAGES DIFFER (must be 0)\n",
                outcomes["SUCCESS SHOWN WHILE PAGES DIFFER"]);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InProcess(argc > 1 ? std::atoi(argv[1]) : 1000);
    OnPseudoTerminal(argc > 2 ? std::atoi(argv[2]) : 100);
    return 0;
}
