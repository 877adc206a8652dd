#include "sim/sim_options.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <functional>
#include <limits>
#include <map>
#include <vector>

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include "model/image_layout.h"

namespace fenrola::sim {
namespace {

// Whole number in decimal, or in hexadecimal with a 0x prefix, within [lo, hi].
std::optional<long long> ParseInteger(std::string_view text, long long lo, long long hi) {
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    long long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    if (value < lo || value > hi) return std::nullopt;
    return value;
}

std::optional<double> ParseFraction(std::string_view text) {
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    if (!(value >= 0.0 && value <= 1.0)) return std::nullopt;
    return value;
}

// Fields separated by sep.
std::vector<std::string_view> Split(std::string_view text, char sep) {
    std::vector<std::string_view> fields;
    while (true) {
        const std::size_t at = text.find(sep);
        fields.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return fields;
        text.remove_prefix(at + 1);
    }
}

// RPM:TP:IAP
std::optional<EnginePoint> ParseHold(std::string_view text) {
    const auto fields = Split(text, ':');
    if (fields.size() != 3) return std::nullopt;
    const auto rpm = ParseInteger(fields[0], 0, 65535);
    const auto tp = ParseInteger(fields[1], 0, 255);
    const auto iap = ParseInteger(fields[2], 0, 255);
    if (!rpm || !tp || !iap) return std::nullopt;
    return EnginePoint{static_cast<int>(*rpm), static_cast<int>(*tp), static_cast<int>(*iap)};
}

// MAP,ROW,COL,VALUE with MAP tp14, tp23 or iap.
std::optional<NeedCellOption> ParseNeedCell(std::string_view text) {
    const auto fields = Split(text, ',');
    if (fields.size() != 4) return std::nullopt;
    std::optional<FuelMap> map;
    if (fields[0] == "tp14") map = FuelMap::kTp14;
    if (fields[0] == "tp23") map = FuelMap::kTp23;
    if (fields[0] == "iap") map = FuelMap::kIap;
    const auto row = ParseInteger(fields[1], 0, 9);
    const auto column = ParseInteger(fields[2], 0, 9);
    const auto value = ParseInteger(fields[3], 0, 255);
    if (!map || !row || !column || !value) return std::nullopt;
    return NeedCellOption{{*map, static_cast<int>(*row), static_cast<int>(*column)},
                          static_cast<int>(*value)};
}

// Options that choose the ride; only one may be given.
constexpr std::array<std::string_view, 3> kRideOptions = {"--ride", "--hold", "--engine-demo"};
// Live values the engine sets itself, so they cannot be set by hand beside a ride.
constexpr std::array<std::string_view, 5> kEngineOwned = {"--rpm", "--tp", "--iap", "--lambda-mv",
                                                          "--voltage-mv"};

// One option that takes no value: its names without dashes and what it sets.
struct SwitchOption {
    std::string_view name;
    std::string_view letter;  // the one-letter form, none when empty
    void (*apply)(SimOptions&);
};

constexpr std::array<SwitchOption, 5> kSwitches = {{
    {"help", "h", [](SimOptions& o) { o.help = true; }},
    {"pace", "", [](SimOptions& o) { o.faults.pace = true; }},
    {"iap-map", "", [](SimOptions& o) { o.iapMap = true; }},
    {"engine-demo", "", [](SimOptions& o) { o.ride = DemoRide(); }},
    {"wideband-afr", "", [](SimOptions& o) { o.widebandAfr = true; }},
}};

// Options of the wideband controller, which mean nothing without it.
constexpr std::array<std::string_view, 3> kWidebandOptions = {"--wideband-format", "--wideband-afr",
                                                              "--wideband-delay-ms"};

// One option that takes a value: its name and how the value is stored.
struct ValueOption {
    std::string_view name;
    std::function<bool(std::string_view, SimOptions&)> apply;
};

// An integer option in [lo, hi] stored into an int or optional<int> field.
template <typename Field>
ValueOption IntOption(std::string_view name, Field SimOptions::*field, long long lo, long long hi) {
    return {name, [field, lo, hi](std::string_view text, SimOptions& o) {
                const auto v = ParseInteger(text, lo, hi);
                if (v) o.*field = static_cast<int>(*v);
                return v.has_value();
            }};
}

const std::vector<ValueOption>& ValueOptions() {
    static const std::vector<ValueOption> options = {
        {"--drop",
         [](std::string_view t, SimOptions& o) {
             const auto v = ParseFraction(t);
             if (v) o.faults.dropFraction = *v;
             return v.has_value();
         }},
        {"--corrupt",
         [](std::string_view t, SimOptions& o) {
             const auto v = ParseFraction(t);
             if (v) o.faults.corruptFraction = *v;
             return v.has_value();
         }},
        {"--silent",
         [](std::string_view t, SimOptions& o) {
             while (true) {
                 const std::size_t comma = t.find(',');
                 const auto v = ParseInteger(t.substr(0, comma), 0, 255);
                 if (!v) return false;
                 o.faults.silentCommands.insert(static_cast<std::uint8_t>(*v));
                 if (comma == std::string_view::npos) return true;
                 t.remove_prefix(comma + 1);
             }
         }},
        {"--burst",
         [](std::string_view t, SimOptions& o) {
             const auto v = ParseFraction(t);
             if (v) {
                 o.faults.burst = true;
                 o.faults.holdFraction = *v;
             }
             return v.has_value();
         }},
        {"--late-ms",
         [](std::string_view t, SimOptions& o) {
             const auto v = ParseInteger(t, 0, 60000);
             if (v) o.faults.lateMs = *v;
             return v.has_value();
         }},
        {"--version",
         [](std::string_view t, SimOptions& o) {
             const auto v = ParseInteger(t, 0, 255);
             if (v) o.faults.protocolVersion = static_cast<std::uint8_t>(*v);
             return v.has_value();
         }},
        {"--seed",
         [](std::string_view t, SimOptions& o) {
             const auto v = ParseInteger(t, 0, std::numeric_limits<std::uint32_t>::max());
             if (v) o.seed = static_cast<std::uint32_t>(*v);
             return v.has_value();
         }},
        {"--link",
         [](std::string_view t, SimOptions& o) {
             o.linkPath = std::string(t);
             return !t.empty();
         }},
        IntOption("--saving-ms-per-count", &SimOptions::savingMsPerCount, 1, 1000),
        IntOption("--rpm", &SimOptions::rpm, 0, 65535),
        IntOption("--tp", &SimOptions::tpPercent, 0, 255),
        IntOption("--iap", &SimOptions::iapPercent, 0, 255),
        IntOption("--lambda-mv", &SimOptions::lambdaMv, 0, 5000),
        IntOption("--coolant", &SimOptions::coolantC, -100, 155),
        IntOption("--air", &SimOptions::airC, -100, 155),
        IntOption("--voltage-mv", &SimOptions::batteryMv, 0, 55000),
        {"--ride",
         [](std::string_view t, SimOptions& o) {
             std::string ignored;
             o.ride = ParseRide(t, &ignored);
             return o.ride.has_value();
         }},
        {"--hold",
         [](std::string_view t, SimOptions& o) {
             const auto point = ParseHold(t);
             if (point) o.ride = HoldRide(*point);
             return point.has_value();
         }},
        {"--probe",
         [](std::string_view t, SimOptions& o) {
             if (t == "14") o.probe = ProbeCylinders::k14;
             if (t == "23") o.probe = ProbeCylinders::k23;
             return t == "14" || t == "23";
         }},
        IntOption("--need", &SimOptions::need, 0, 255),
        {"--need-cell",
         [](std::string_view t, SimOptions& o) {
             const auto cell = ParseNeedCell(t);
             if (cell) o.needCells.push_back(*cell);
             return cell.has_value();
         }},
        IntOption("--lambda-noise", &SimOptions::lambdaNoiseMv, 0, 1000),
        IntOption("--lambda-lag-ms", &SimOptions::lambdaLagMs, 0, 60000),
        IntOption("--reference-angle", &SimOptions::referenceAngle, 10, 125),
        {"--wideband",
         [](std::string_view t, SimOptions& o) {
             o.widebandLink = std::string(t);
             return !t.empty();
         }},
        {"--wideband-format",
         [](std::string_view t, SimOptions& o) { return ParseFormatName(t, &o.widebandFormat); }},
        IntOption("--wideband-delay-ms", &SimOptions::widebandDelayMs, 0, 5000),
    };
    return options;
}

QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The option's name as the parser knows it: without its dashes and without an "=value".
std::string_view NameOf(std::string_view arg) {
    arg.remove_prefix(arg.starts_with("--") ? 2 : arg.starts_with("-") ? 1 : 0);
    return arg.substr(0, arg.find('='));
}

// What the parser refused, named by the argument as it was typed.
std::string Refused(const QCommandLineParser& parser, std::span<const std::string_view> args) {
    if (!parser.unknownOptionNames().isEmpty()) {
        const std::string name = parser.unknownOptionNames().first().toStdString();
        for (std::string_view arg : args) {
            if (arg.starts_with("-") && NameOf(arg) == name)
                return "unknown option " + std::string(arg);
        }
        // One letter of a group such as -hx or -h=1.
        for (std::string_view arg : args) {
            if (arg.starts_with("-") && !arg.starts_with("--") &&
                arg.find(name) != std::string_view::npos)
                return "unknown option " + std::string(arg);
        }
        return "unknown option -" + name;
    }
    // A switch given a value (--pace=1, -h=1) is no option of ours.
    for (std::string_view arg : args) {
        const std::string_view name = NameOf(arg);
        const bool isSwitch =
            std::any_of(kSwitches.begin(), kSwitches.end(), [&](const SwitchOption& s) {
                return s.name == name || (!s.letter.empty() && s.letter == name);
            });
        if (arg.starts_with("-") && arg.find('=') != std::string_view::npos && isSwitch)
            return "unknown option " + std::string(arg);
    }
    // Otherwise the line ends in an option that wants a value.
    return "option " + std::string(args.back()) + " needs a value";
}

}  // namespace

std::optional<SimOptions> ParseSimOptions(std::span<const std::string_view> args,
                                          std::string* error) {
    QCommandLineParser parser;
    for (const SwitchOption& s : kSwitches) {
        QStringList names{ToQString(s.name)};
        if (!s.letter.empty()) names.prepend(ToQString(s.letter));
        parser.addOption(QCommandLineOption(names));
    }
    for (const ValueOption& o : ValueOptions())
        parser.addOption(
            QCommandLineOption(ToQString(NameOf(o.name)), QString(), QStringLiteral("value")));
    QStringList words{QStringLiteral("fenrola04-sim")};
    for (std::string_view arg : args) words.append(ToQString(arg));
    if (!parser.parse(words)) {
        *error = Refused(parser, args);
        return std::nullopt;
    }
    if (!parser.positionalArguments().isEmpty()) {
        *error = "unknown option " + parser.positionalArguments().first().toStdString();
        return std::nullopt;
    }

    // The options in the order given: a second ride and the first bad value are named by it.
    SimOptions options;
    std::string_view rideOption;
    std::string_view engineOwned;
    std::map<QString, qsizetype> taken;  // values used so far, by option
    for (const QString& found : parser.optionNames()) {
        const auto isNamed = [&](std::string_view name) {
            return ToQString(NameOf(name)) == found;
        };
        const auto ride = std::find_if(kRideOptions.begin(), kRideOptions.end(), isNamed);
        if (ride != kRideOptions.end()) {
            if (!rideOption.empty()) {
                *error = "only one of --ride, --hold and --engine-demo may be given";
                return std::nullopt;
            }
            rideOption = *ride;
        }
        const auto owned = std::find_if(kEngineOwned.begin(), kEngineOwned.end(), isNamed);
        if (owned != kEngineOwned.end()) engineOwned = *owned;

        const auto s =
            std::find_if(kSwitches.begin(), kSwitches.end(), [&](const SwitchOption& sw) {
                return ToQString(sw.name) == found || ToQString(sw.letter) == found;
            });
        if (s != kSwitches.end()) {
            s->apply(options);
            continue;
        }
        const auto& valueOptions = ValueOptions();
        const auto o = std::find_if(valueOptions.begin(), valueOptions.end(),
                                    [&](const ValueOption& v) { return isNamed(v.name); });
        const std::string value = parser.values(found).at(taken[found]++).toStdString();
        if (!o->apply(value, options)) {
            *error = "bad value for " + std::string(o->name) + ": " + value;
            if (o->name == "--ride") {
                std::string why;
                ParseRide(value, &why);
                *error += " (" + why + ")";
            }
            return std::nullopt;
        }
    }
    if (!rideOption.empty() && !engineOwned.empty()) {
        *error = std::string(engineOwned) + " cannot be set beside " + std::string(rideOption) +
                 ": the engine sets it";
        return std::nullopt;
    }
    for (std::string_view name : kWidebandOptions) {
        if (options.widebandLink.empty() && parser.isSet(ToQString(NameOf(name)))) {
            *error = std::string(name) + " needs --wideband";
            return std::nullopt;
        }
    }
    if (options.widebandAfr && options.widebandFormat == WidebandFormat::kMts) {
        *error = "--wideband-afr is for --wideband-format text: the MTS protocol sends lambda";
        return std::nullopt;
    }
    if (!options.widebandLink.empty() && options.widebandLink == options.linkPath) {
        *error = "--wideband and --link cannot name the same path";
        return std::nullopt;
    }
    return options;
}

void ApplySimOptions(const SimOptions& options, SimUnit& unit) {
    unit.faults() = options.faults;
    if (options.referenceAngle)
        unit.memory()[kReferenceAngle] = static_cast<std::uint8_t>(*options.referenceAngle);
    unit.SetSavingMsPerCount(options.savingMsPerCount);

    EngineModel& engine = unit.engine();
    engine.SetIapMapInUse(options.iapMap);
    if (options.probe) engine.SetProbeCylinders(*options.probe);
    if (options.need) engine.SetNeed(*options.need);
    for (const NeedCellOption& n : options.needCells) engine.SetNeedCell(n.cell, n.value);
    if (options.lambdaNoiseMv) engine.probe().SetNoiseMv(*options.lambdaNoiseMv);
    if (options.lambdaLagMs) engine.probe().SetLagMs(*options.lambdaLagMs);
    if (options.widebandDelayMs) engine.wideband().SetDelayMs(*options.widebandDelayMs);
    if (options.ride) {
        if (options.coolantC) engine.SetCoolantCelsius(*options.coolantC);
        if (options.airC) engine.SetAmbientCelsius(*options.airC);
        engine.SetRide(*options.ride);
        return;
    }

    if (options.rpm) unit.SetRpm(static_cast<std::uint16_t>(*options.rpm));
    if (options.tpPercent) unit.SetThrottlePercent(*options.tpPercent);
    if (options.iapPercent) unit.SetIapPercent(*options.iapPercent);
    if (options.lambdaMv) unit.SetLambdaMillivolts(*options.lambdaMv);
    if (options.coolantC) unit.SetCoolantCelsius(*options.coolantC);
    if (options.airC) unit.SetAirCelsius(*options.airC);
    if (options.batteryMv) unit.SetBatteryMillivolts(*options.batteryMv);
    // The advance the curve gives, below the unit's own reference angle.
    if (options.referenceAngle && !options.rpm) unit.SetRpm(unit.monitor().rpm);
}

std::string SimUsage() {
    return R"(Usage: fenrola04-sim [options]
Simulated Fenrola 04 unit on a pseudo-terminal. Prints the terminal's device path as the only
line on standard output, then answers requests until SIGTERM or SIGINT.

  --link PATH               also make PATH a symlink to the device (removed at exit)
  --seed N                  seed of the fault generator (default 1)
Faults:
  --drop FRACTION           lose this fraction of answers (0..1)
  --corrupt FRACTION        damage one byte in this fraction of answers (0..1)
  --silent CMD[,CMD...]     ignore these request command bytes (0x40 or 64)
  --late-ms N               start every answer N ms after its request
  --version N               report protocol version N instead of 38
  --pace                    send answer bytes at the pace of a 57600-baud line
  --burst FRACTION          hand answers on as a USB-serial adapter does: in pieces of 1..62
                            bytes, 1..20 ms apart, this fraction (0..1) held back and handed
                            on together with the next answer
  --saving-ms-per-count N   speed of the saving countdown after a write (default 5)
  --reference-angle DEG     a unit programmed otherwise: its reference angle, a type setting
                            that no parameter file carries, is DEG (10..125) instead of its
                            type's
Live values:
  --rpm N                   engine speed
  --tp PERCENT              throttle opening (above 100: sensor out of range)
  --iap PERCENT             intake pressure
  --lambda-mv N             lambda probe voltage
  --coolant C               coolant temperature in degrees C (-100: sensor failed)
  --air C                   intake air temperature in degrees C (-100: sensor failed)
  --voltage-mv N            battery voltage
Engine (a ride makes the unit's live values follow a simulated engine; without one they stay
as set above):
  --ride demo               a built-in ride of about a minute: idle, three part-load steps,
                            full load, back to idle, over and over
  --engine-demo             the same as --ride demo
  --ride STEP[,STEP...][,repeat]
                            STEP is RPM:TP:IAP:SECONDS to hold that point (engine speed,
                            throttle %, intake pressure %) for SECONDS, or ~RPM:TP:IAP:SECONDS
                            to ramp in a straight line from the previous point to this one
                            over SECONDS; SECONDS may have decimals. The ride stays at its last
                            point unless the list ends with "repeat"; a ramp at the start comes
                            from the last point. Example:
                            1200:0:30:5,~6000:40:70:8,6000:40:70:10,~1200:0:30:4,repeat
  --hold RPM:TP:IAP         hold one point for ever
  --iap-map                 the unit runs the intake-pressure map (load flag 0); otherwise the
                            throttle maps
  --probe 14|23             the lambda probe sits in the exhaust of cylinders 1 and 4 (default)
                            or 2 and 3, so it reads throttle map 14 or 23
  --need VALUE              what the engine really needs in every cell of every map
                            (default 112); a cell below its need reads lean (under 800 mV),
                            above it rich, 20 mV per step, from 100 to 1000 mV
  --need-cell MAP,ROW,COL,VALUE
                            the need of one cell; MAP is tp14, tp23 or iap, ROW and COL 0..9;
                            may be repeated
  --lambda-noise MV         noise on the lambda reading, +-MV (default 10, 0 for none)
  --lambda-lag-ms MS        time constant of the probe's lag (default 300, 0 for none)
  With a ride, --coolant is the coolant's starting temperature (it warms to 85 C within about
  a minute) and --air the ambient temperature; --rpm, --tp, --iap, --lambda-mv and --voltage-mv
  are the engine's and cannot be given.
Wideband controller (a second pseudo-terminal that sends the engine's true lambda 12.5 times a
second: the need of a cell over its value, so that a cell at its need reads 1.00, with the lambda
probe's lag, its noise at 0.0005 per mV, and a transport delay; while no ride runs or the engine
stands there is no exhaust: text lines stop, the MTS protocol says "warming up"):
  --wideband PATH           make the controller's terminal and PATH a symlink to it (removed at
                            exit); its device is also named on standard error
  --wideband-format text|mts
                            one reading a line as text (default), or MTS serial protocol packets
                            of an LC-1/LC-2-style controller
  --wideband-afr            text lines carry the air-fuel ratio of petrol (14.7 at lambda 1.00)
                            instead of lambda
  --wideband-delay-ms MS    transport delay of the exhaust to the sensor (default 100)
  --help                    this text
)";
}

}  // namespace fenrola::sim
