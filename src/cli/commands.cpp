#include "cli/commands.h"

#include <string>

#include "cli/monitor_run.h"
#include "cli/set_files.h"
#include "cli/transfer_run.h"
#include "model/bike_types.h"
#include "model/image_layout.h"
#include "model/set_compare.h"
#include "model/validate.h"

namespace fenrola::cli {

namespace {

int Failed(CliIo& io, const std::string& message) {
    io.err << "fenrola04-cli: " << message << "\n";
    return kExitFailed;
}

// A set to send to the unit or compare it with. The window would send whatever it held for the
// keys a cut file lacks; here those would be zeros, so such a file is refused.
std::optional<LoadedSet> LoadWholeSet(const std::string& path, CliIo& io) {
    std::string error;
    std::optional<LoadedSet> set = LoadSet(path, &error);
    if (!set) {
        Failed(io, error);
        return std::nullopt;
    }
    if (!set->missing_keys.empty()) {
        Failed(io, path + ": the file ended early; missing keys: " + JoinKeys(set->missing_keys));
        return std::nullopt;
    }
    return set;
}

}  // namespace

int RunRead(const CliArgs& args, CliIo& io) {
    ParameterImage image;
    const TransferReport report = RunTransfer(args.port, TransferMode::Read, image, io);
    if (!report.ok) return Failed(io, report.error + "; " + args.output + " not written");
    std::string error;
    if (!SaveSet(args.output, image, false, &error)) return Failed(io, error);
    io.out << args.output << ": read from " << args.port << ", Verify OK\n";
    return kExitOk;
}

int RunProgram(const CliArgs& args, CliIo& io) {
    std::optional<LoadedSet> set = LoadWholeSet(args.files[0], io);
    if (!set) return kExitFailed;
    const TransferReport report = RunTransfer(args.port, TransferMode::Program, set->image, io);
    if (!report.ok) return Failed(io, report.error);
    if (report.saved) {
        io.out << args.files[0] << ": programmed into " << args.port << ", Verify OK, saved\n";
        return kExitOk;
    }
    // The set is in the unit and verified, but only the unit's report says it is stored for
    // good: without it, this is no plain success.
    io.out << args.files[0] << ": programmed into " << args.port
           << ", Verify OK, storing not confirmed\n";
    io.err << "fenrola04-cli: " << args.port
           << ": storing the set not confirmed: " << report.unconfirmed
           << "; the set may not survive switching the unit off: verify it once the unit "
              "answers again\n";
    return kExitUnconfirmed;
}

int RunVerify(const CliArgs& args, CliIo& io) {
    std::optional<LoadedSet> set = LoadWholeSet(args.files[0], io);
    if (!set) return kExitFailed;
    const TransferReport report = RunTransfer(args.port, TransferMode::Verify, set->image, io);
    if (!report.ok)
        return Failed(io, report.error + "; the unit's set is not that of " + args.files[0]);
    io.out << args.port << ": Verify OK against " << args.files[0] << "\n";
    return kExitOk;
}

int RunDiff(const CliArgs& args, CliIo& io) {
    std::optional<LoadedSet> sets[2];
    for (int i = 0; i < 2; ++i) {
        std::string error;
        sets[i] = LoadSet(args.files[static_cast<std::size_t>(i)], &error);
        if (!sets[i]) return Failed(io, error);
        if (!sets[i]->missing_keys.empty())
            io.err << "fenrola04-cli: warning: " << args.files[static_cast<std::size_t>(i)]
                   << ": the file ended early; missing keys (compared as 0): "
                   << JoinKeys(sets[i]->missing_keys) << "\n";
    }
    const SetComparison comparison = CompareSets(sets[0]->image, sets[1]->image);
    io.out << FormatComparison(comparison);
    return comparison.Identical() ? kExitOk : kExitFailed;
}

// As the window's type selector followed by New: the type and its settings, then its defaults.
int RunDefaults(const CliArgs& args, CliIo& io) {
    ParameterImage image;
    image[kBike] = static_cast<std::uint8_t>(*args.type);
    ApplyTypeSettings(image);
    LoadDefaults(image);
    ValidateImage(image);
    std::string error;
    if (!SaveSet(args.output, image, false, &error)) return Failed(io, error);
    return kExitOk;
}

int RunTypes(const CliArgs&, CliIo& io) {
    for (int code = 0; code < kBikeTypeCount; ++code) {
        // The selector's padding between model and years becomes one blank.
        std::string name;
        for (char c : BikeItemText(ItemOfBikeCode(code))) {
            if (c != ' ' || (!name.empty() && name.back() != ' ')) name += c;
        }
        if (!name.empty() && name.back() == ' ') name.pop_back();
        io.out << (code < 10 ? " " : "") << code << "  " << name << "\n";
    }
    return kExitOk;
}

// The map axes of the given set, or of type 0's defaults: reading the unit's set first would hold
// up the rows for seconds.
int RunMonitor(const CliArgs& args, CliIo& io) {
    ParameterImage image;
    bool ext_monitor = false;
    if (!args.set.empty()) {
        std::optional<LoadedSet> set = LoadWholeSet(args.set, io);
        if (!set) return kExitFailed;
        image = set->image;
        ext_monitor = set->ext_monitor;
    } else {
        ApplyTypeSettings(image);
        LoadDefaults(image);
        ValidateImage(image);
    }
    return RunMonitorLoop(args.port, args.seconds, image, ext_monitor, io);
}

}  // namespace fenrola::cli
