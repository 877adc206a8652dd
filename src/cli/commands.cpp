#include "cli/commands.h"

#include <sstream>
#include <string>

#include "cli/cli_history.h"
#include "cli/monitor_run.h"
#include "cli/set_files.h"
#include "cli/transfer_run.h"
#include "cli/visible_text.h"
#include "model/bike_types.h"
#include "model/image_layout.h"
#include "model/parameter_file.h"
#include "model/set_compare.h"
#include "model/target_tables.h"
#include "model/type_settings_words.h"
#include "model/validate.h"
#include "wideband/wideband_settings.h"

namespace fenrola::cli {

namespace {

// A message is one line; the file names and devices in it are the user's.
int Failed(CliIo& io, const std::string& message) {
    io.err << "fenrola04-cli: " << Visible(message) << "\n";
    return kExitFailed;
}

// A set to send to the unit or compare it with. The window would send whatever it held for the
// keys a file lacks; here those would be zeros, so such a file is refused.
std::optional<LoadedSet> LoadWholeSet(const std::string& path, CliIo& io) {
    std::string error;
    std::optional<LoadedSet> set = LoadSet(path, &error);
    if (!set) {
        Failed(io, error);
        return std::nullopt;
    }
    if (!set->missing_keys.empty()) {
        Failed(io, path + ": " + MissingKeysText(*set));
        return std::nullopt;
    }
    WarnOfTargets(*set, io);
    return set;
}

// An event's set is kept with the targets that go with it (a read's: those beside its file).
HistoryEvent WithTargets(HistoryEvent event, const TargetSet& targets) {
    if (event.set) event.targets = targets;
    return event;
}

}  // namespace

int RunRead(const CliArgs& args, CliIo& io) {
    ParameterImage image;
    // The unit holds no targets: those beside the file stay, as the window's Read keeps the
    // editor's; a damaged file's are the defaults, said.
    LoadedSet beside;
    beside.targets = LoadTargets(args.output, &beside.targets_error);
    const TransferReport report = RunTransfer(args.port, TransferMode::Read, image, io);
    if (!report.ok) {
        if (report.opened)
            CliHistory(io, HistoryPlaceOf(args.database))
                .Record(WithTargets(
                    TransferEvent(report.action, args.port, report, image, report.keeps_set),
                    beside.targets));
        return Failed(io, report.error + "; " + args.output + " not written");
    }
    WarnOfTargets(beside, io);
    std::string error;
    const bool saved = SaveSet(args.output, image, false, beside.targets, &error);
    // The set read is kept even when the file could not be written.
    CliHistory(io, HistoryPlaceOf(args.database))
        .Record(WithTargets(TransferEvent(report.action, args.port, report, image, report.keeps_set,
                                          saved ? args.output : std::string()),
                            beside.targets));
    if (!saved) return Failed(io, error);
    io.out << Visible(args.output) << ": read from " << Visible(args.port) << ", Verify OK\n";
    WarnOfTypeSettingsLost(args.output, image, io);
    return kExitOk;
}

int RunProgram(const CliArgs& args, CliIo& io) {
    std::optional<LoadedSet> set = LoadWholeSet(args.files[0], io);
    if (!set) return kExitFailed;
    CliHistory history(io, HistoryPlaceOf(args.database));
    // The workflow's rule: a restore point first when the unit's set is not known in this
    // connection. The program's connection is not even open: every program reads one, unless
    // told not to.
    if (Workflow::NeedsRestorePoint(!args.no_backup, nullptr)) {
        // The port is opened for this read alone; the program then opens it as it always did.
        ParameterImage unit_set;
        const TransferReport backup =
            RunTransfer(args.port, TransferMode::Read, unit_set, io, /*restore_point=*/true);
        if (backup.opened)
            history.Record(WithTargets(
                TransferEvent(backup.action, args.port, backup, unit_set, backup.keeps_set),
                set->targets));
        if (!backup.ok)
            return Failed(io, backup.error +
                                  "; the unit's set could not be read to keep it as a restore "
                                  "point, so nothing was programmed (--no-backup programs "
                                  "without one)");
    }
    const TransferReport report = RunTransfer(args.port, TransferMode::Program, set->image, io);
    if (report.opened) {
        history.Record(WithTargets(TransferEvent(report.action, args.port, report, set->image,
                                                 report.keeps_set, args.files[0]),
                                   set->targets));
    }
    if (!report.ok) return Failed(io, report.error);
    if (report.saved) {
        io.out << Visible(args.files[0]) << ": programmed into " << Visible(args.port)
               << ", Verify OK, saved\n";
        return kExitOk;
    }
    // The set is in the unit and verified, but only the unit's report says it is stored for
    // good: without it, this is no plain success.
    io.out << Visible(args.files[0]) << ": programmed into " << Visible(args.port)
           << ", Verify OK, storing not confirmed\n";
    io.err << "fenrola04-cli: " << Visible(args.port)
           << ": storing the set not confirmed: " << report.unconfirmed
           << "; the set may not survive switching the unit off: verify it once the unit "
              "answers again\n";
    return kExitUnconfirmed;
}

int RunVerify(const CliArgs& args, CliIo& io) {
    std::optional<LoadedSet> set = LoadWholeSet(args.files[0], io);
    if (!set) return kExitFailed;
    const TransferReport report = RunTransfer(args.port, TransferMode::Verify, set->image, io);
    if (report.opened) {
        CliHistory(io, HistoryPlaceOf(args.database))
            .Record(WithTargets(TransferEvent(report.action, args.port, report, set->image,
                                              report.keeps_set, args.files[0]),
                                set->targets));
    }
    if (!report.ok) {
        // Only answers that came and differed tell another set; silence compares nothing.
        const std::string& file = args.files[0];
        Failed(io, report.error + (report.differs
                                       ? "; the unit's set is not that of " + file
                                       : "; the comparison with " + file + " could not be made"));
        if (!report.note.empty()) io.err << "fenrola04-cli: " << report.note << "\n";
        return kExitFailed;
    }
    io.out << Visible(args.port) << ": Verify OK against " << Visible(args.files[0]) << "\n";
    return kExitOk;
}

int RunDiff(const CliArgs& args, CliIo& io) {
    std::optional<LoadedSet> sets[2];
    for (int i = 0; i < 2; ++i) {
        std::string error;
        sets[i] = LoadSet(args.files[static_cast<std::size_t>(i)], &error);
        if (!sets[i]) return Failed(io, error);
        // A missing value's byte starts as 0 and is then validated like any other byte, so
        // it shows as what a 0 byte means (100 % for a correction, 2500 mV for TPS 100 %),
        // raised where that is below the parameter's range.
        if (!sets[i]->missing_keys.empty())
            io.err << "fenrola04-cli: warning: " << Visible(args.files[static_cast<std::size_t>(i)])
                   << ": " << MissingKeysText(*sets[i])
                   << " (compared as a zero byte each, raised where the validation "
                      "raises it)\n";
    }
    const SetComparison comparison =
        CompareSets(sets[0]->image, sets[1]->image, SetOrigin::kFile, SetOrigin::kFile);
    io.out << FormatComparison(comparison, Visible(args.files[0]), Visible(args.files[1]));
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
    if (!SaveSet(args.output, image, false, DefaultTargets(), &error)) return Failed(io, error);
    return kExitOk;
}

int RunTypes(const CliArgs&, CliIo& io) {
    for (int code = 0; code < kBikeTypeCount; ++code)
        io.out << (code < 10 ? " " : "") << code << "  " << BikeTypeName(code) << "\n";
    return kExitOk;
}

// The unit's set is read first unless told not to: the advance counts from its reference angle,
// which the editor's or a file's set of another type would get wrong by tens of degrees. The map
// cells follow the given set, else the unit's, else type 0's defaults.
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
    if (args.no_read)
        io.err << "fenrola04-cli: advance_deg stays empty: the unit's set is not read "
                  "(--no-read)\n";
    MonitorOptions options{.read_unit_set = !args.no_read, .keep_image = !args.set.empty()};
    if (!args.wideband.empty()) {
        // The controller's line speed, fuel and text lines as the window keeps them.
        options.wideband =
            ReadWidebandSettings(std::filesystem::path(SettingsFolder().toStdString()));
        options.wideband.device = args.wideband;
        if (args.wideband_format) ParseFormatName(*args.wideband_format, &options.wideband.format);
    }
    return RunMonitorLoop(args.port, args.seconds, image, ext_monitor, options, io);
}

}  // namespace fenrola::cli
