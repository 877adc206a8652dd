#include "cli/analyse_run.h"

#include <filesystem>
#include <optional>
#include <string>

#include "cli/commands.h"
#include "cli/set_files.h"
#include "cli/visible_text.h"
#include "model/cell_name.h"
#include "model/fuel_maps.h"
#include "model/target_file.h"
#include "model/target_tables.h"
#include "session/ride_log_reader.h"
#include "session/target_analysis.h"

namespace fenrola::cli {

namespace {

int Failed(CliIo& io, const std::string& message) {
    io.err << "fenrola04-cli: " << Visible(message) << "\n";
    return kExitFailed;
}

FuelMap MapOfName(const std::string& name) {
    if (name == "tp23") return FuelMap::Tp23;
    if (name == "iap") return FuelMap::Iap;
    return FuelMap::Tp14;
}

TargetSet Flat(int milli) {
    TargetSet targets;
    for (TargetTable& t : targets.tables) t.milli.fill(static_cast<std::uint16_t>(milli));
    return targets;
}

}  // namespace

std::string ChangeLine(const CellChange& c, const ParameterImage& image) {
    const int rpm = image[MapDef(c.map).speed_axis + c.column] * 100;
    return CellName(kCommandLine, c.map, c.row, rpm) + ": " + std::to_string(c.oldValue) + " -> " +
           std::to_string(c.newValue);
}

// Reads the log and the set, analyses the map toward the targets, prints each change and writes
// the corrected set. A log damaged part-way is analysed up to the damage, as the window does.
int RunAnalyse(const CliArgs& args, CliIo& io) {
    const std::string& log_path = args.files[0];
    const RideLogTable log = ReadRideLog(log_path);
    if (log.badLine && (*log.badLine <= 1 || log.Empty()))
        return Failed(io, log_path + ": " + log.problem.Text().toStdString());
    std::string error;
    const std::optional<LoadedSet> set = LoadSet(args.set, &error);
    if (!set) return Failed(io, error);
    if (!set->missing_keys.empty()) return Failed(io, args.set + ": " + MissingKeysText(*set));
    if (log.badLine)
        io.err << "fenrola04-cli: warning: " << Visible(log_path) << ": analysed up to line "
               << *log.badLine << ": " << log.problem.Text().toStdString() << "\n";

    TargetAnalysisLimits limits;
    if (args.max_change)
        limits.maxChangePercent = limits.maxChangeWidebandPercent = *args.max_change;
    // One target for all cells, else a targets file, else the set's own (the defaults without).
    TargetSet targets = set->targets;
    if (args.target_lambda_milli) {
        targets = Flat(*args.target_lambda_milli);
    } else if (!args.targets.empty()) {
        const TargetFileRead read = ReadTargetFile(std::filesystem::path(args.targets));
        if (read.state == TargetFileState::Missing)
            return Failed(io, args.targets + ": no such file");
        if (read.state == TargetFileState::Damaged)
            return Failed(io, args.targets + ": " + read.error);
        targets = read.targets;
    } else {
        WarnOfTargets(*set, io);
    }
    const FuelMap map = MapOfName(args.map);
    const TargetAnalysis analysis = AnalyseTowardTarget(log, set->image, targets, map, limits);
    const std::vector<CellChange> changes = TargetChanges(analysis, set->image);
    for (const CellChange& c : changes) io.out << ChangeLine(c, set->image) << "\n";

    const ParameterImage corrected = ApplyTargetAnalysis(set->image, analysis);
    // The set's targets go with it unchanged: the analysis moves cells, not targets.
    if (!SaveSet(args.output, corrected, set->ext_monitor, set->targets, &error))
        return Failed(io, error);
    const TargetSummary& s = analysis.summary;
    io.err << "fenrola04-cli: " << Visible(log_path) << ": " << s.rowsRead << " rows, "
           << s.rowsUsed << " used ("
           << (analysis.source == TargetSource::Wideband ? "wideband lambda" : "lambda probe")
           << "); " << changes.size() << (changes.size() == 1 ? " cell" : " cells") << " changed, "
           << s.cellsLimited << " limited; " << Visible(args.output) << " written\n";
    return kExitOk;
}

}  // namespace fenrola::cli
