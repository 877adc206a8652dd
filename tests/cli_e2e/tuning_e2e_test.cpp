// Tuning toward a target on the simulated engine, through the tool's own processes: a set of 100
// in every cell on an engine that needs 130, a ride that holds two cells of TP map 14, logged
// with the wideband controller by fenrola04-cli monitor; one analysis pass toward λ 1.00 brings
// both cells within 3 % of their need and leaves every cell the ride never reached as it was. The
// same ride without the controller's columns moves each held cell towards its need by the
// stepwise rule, never past it.
#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

#include <fstream>
#include <sstream>

#include "cli_process.h"
#include "model/image_layout.h"
#include "model/parameter_file.h"
#include "sim_process.h"

namespace fenrola {
namespace {

using testing::Cli;
using testing::CliResult;
using testing::SimProcess;

constexpr int kNeed = 130;
constexpr int kRowA = 5, kRowB = 7;  // 30 % and 60 % throttle

ParameterImage ReadSet(const QString& path) {
    ParameterImage image{};
    std::ifstream in(path.toStdString(), std::ios::binary);
    EXPECT_TRUE(ReadParameterFile(in, image).accepted) << path.toStdString();
    return image;
}

// The log with the controller's fields left empty, as a ride logged without one.
QByteArray WithoutController(const QByteArray& log) {
    QList<QByteArray> lines = log.split('\n');
    for (int i = 1; i < lines.size(); ++i) {
        QList<QByteArray> fields = lines[i].split(',');
        if (fields.size() < 3) continue;
        fields[fields.size() - 1].clear();
        fields[fields.size() - 2].clear();
        lines[i] = fields.join(',');
    }
    return lines.join('\n');
}

TEST(TuningOnSim, oneWidebandPassReachesTheNeedStepwiseNeverPassesIt) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto path = [&dir](const char* name) { return dir.filePath(QLatin1String(name)); };
    ASSERT_EQ(Cli({"defaults", "--type", "18", "-o", path("base.ign")}).status, 0);
    ParameterImage set = ReadSet(path("base.ign"));
    for (int cell = 0; cell < kMapSize; ++cell) set[kJetTp + cell] = 100;
    {
        std::ofstream out(path("set.ign").toStdString(), std::ios::binary);
        WriteParameterFile(out, set, false);
    }
    // Two points on the map's own speeds and rows: every sample counts for its cell alone.
    const int col_a = 3, col_b = 6;
    const int rpm_a = set[kRpmJetTp + col_a] * 100, rpm_b = set[kRpmJetTp + col_b] * 100;
    const QString ride = QStringLiteral("%1:30:50:14,%2:60:70:14").arg(rpm_a).arg(rpm_b);
    SimProcess sim({"--ride", ride, "--coolant", "85", "--need", QString::number(kNeed),
                    "--wideband", path("wideband")});
    ASSERT_FALSE(sim.Device().isEmpty()) << sim.Diagnostics().toStdString();
    const CliResult program =
        Cli({"program", "--no-backup", "--port", sim.Device(), path("set.ign")});
    ASSERT_EQ(program.status, 0) << program.err.toStdString();
    const CliResult monitor = Cli({"monitor", "--port", sim.Device(), "--seconds", "24", "--set",
                                   path("set.ign"), "--wideband", path("wideband")});
    ASSERT_EQ(monitor.status, 0) << monitor.err.toStdString();
    {
        QFile log(path("ride.csv"));
        ASSERT_TRUE(log.open(QIODevice::WriteOnly));
        log.write(monitor.out.toUtf8());
        QFile plain(path("plain.csv"));
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
        plain.write(WithoutController(monitor.out.toUtf8()));
    }

    const CliResult wide = Cli({"analyse", path("ride.csv"), "--set", path("set.ign"), "-o",
                                path("wide.ign"), "--target-lambda", "1.00"});
    ASSERT_EQ(wide.status, 0) << wide.err.toStdString();
    EXPECT_TRUE(wide.err.contains("wideband lambda")) << wide.err.toStdString();
    const ParameterImage tuned = ReadSet(path("wide.ign"));
    for (int row = 0; row < kMapRows; ++row) {
        for (int col = 0; col < kMapColumns; ++col) {
            const int value = tuned[MapCell(kJetTp, row, col)];
            if ((row == kRowA && col == col_a) || (row == kRowB && col == col_b)) {
                EXPECT_NEAR(value, kNeed, kNeed * 0.03) << row << "," << col;
            } else {
                EXPECT_EQ(value, 100) << "never reached: " << row << "," << col;
            }
        }
    }

    const CliResult step = Cli({"analyse", path("plain.csv"), "--set", path("set.ign"), "-o",
                                path("step.ign"), "--target-lambda", "1.00"});
    ASSERT_EQ(step.status, 0) << step.err.toStdString();
    EXPECT_TRUE(step.err.contains("lambda probe")) << step.err.toStdString();
    const ParameterImage stepped = ReadSet(path("step.ign"));
    for (const auto& [row, col] : {std::pair{kRowA, col_a}, std::pair{kRowB, col_b}}) {
        const int value = stepped[MapCell(kJetTp, row, col)];
        EXPECT_GT(value, 100) << row << "," << col;
        EXPECT_LE(value, kNeed) << row << "," << col;
    }
}

}  // namespace
}  // namespace fenrola
