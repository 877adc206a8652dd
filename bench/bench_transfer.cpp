// Wall time of a clean read and a clean program on a pseudo-terminal, against the simulated unit
// pacing its bytes like a 57600-baud line, beside what the line itself needs (22 frames of 102
// bytes at 5760 bytes/s). Prints the figures; run by hand.
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/form_hlav.h"
#include "tool_on_sim.h"

namespace {

using namespace fenrola;

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    for (const bool pace : {true, false}) {
        QStringList args;
        if (pace) args << "--pace";
        ToolOnSim tool(args);
        if (!tool.Started()) return 1;
        TFormHlav& form = tool.Form();
        QTest::qWait(300);
        std::vector<double> read_ms, program_ms;
        std::vector<int> read_ticks, program_ticks;
        for (int i = 0; i < runs; ++i) {
            for (const bool program : {false, true}) {
                QTest::qWait(400);  // let a pending monitor answer pass
                QElapsedTimer clock;
                clock.start();
                program ? form.MenuProgramClick() : form.MenuReadClick();
                while (form.SessionPart().Transfer().Running() && clock.elapsed() < 10000)
                    QTest::qWait(1);
                const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
                const QString result = form.findChild<QLabel*>("LabelHlaseni")->text();
                if (result.contains("error", Qt::CaseInsensitive))
                    std::printf("run %d ended in %s\n", i, qPrintable(result));
                (program ? program_ms : read_ms).push_back(ms);
            }
        }
        std::printf(
            "%s line: read %.0f ms, program %.0f ms (median of %d); the line alone needs %.0f ms\n",
            pace ? "paced 57600-baud" : "unpaced pty", Median(read_ms), Median(program_ms), runs,
            22.0 * 102.0 / 5760.0 * 1000.0);
    }
    return 0;
}
