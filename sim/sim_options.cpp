#include "sim/sim_options.h"

#include <charconv>
#include <functional>
#include <limits>
#include <vector>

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
    };
    return options;
}

}  // namespace

std::optional<SimOptions> ParseSimOptions(std::span<const std::string_view> args,
                                          std::string* error) {
    SimOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            continue;
        }
        if (arg == "--pace") {
            options.faults.pace = true;
            continue;
        }
        std::optional<std::string_view> value;
        if (const std::size_t eq = arg.find('='); eq != std::string_view::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
        }
        const ValueOption* option = nullptr;
        for (const ValueOption& o : ValueOptions()) {
            if (o.name == arg) option = &o;
        }
        if (option == nullptr) {
            *error = "unknown option " + std::string(args[i]);
            return std::nullopt;
        }
        if (!value) {
            if (i + 1 == args.size()) {
                *error = "option " + std::string(arg) + " needs a value";
                return std::nullopt;
            }
            value = args[++i];
        }
        if (!option->apply(*value, options)) {
            *error = "bad value for " + std::string(arg) + ": " + std::string(*value);
            return std::nullopt;
        }
    }
    return options;
}

void ApplySimOptions(const SimOptions& options, SimUnit& unit) {
    unit.faults() = options.faults;
    unit.SetSavingMsPerCount(options.savingMsPerCount);
    if (options.rpm) unit.SetRpm(static_cast<std::uint16_t>(*options.rpm));
    if (options.tpPercent) unit.SetThrottlePercent(*options.tpPercent);
    if (options.iapPercent) unit.SetIapPercent(*options.iapPercent);
    if (options.lambdaMv) unit.SetLambdaMillivolts(*options.lambdaMv);
    if (options.coolantC) unit.SetCoolantCelsius(*options.coolantC);
    if (options.airC) unit.SetAirCelsius(*options.airC);
    if (options.batteryMv) unit.SetBatteryMillivolts(*options.batteryMv);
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
  --saving-ms-per-count N   speed of the saving countdown after a write (default 5)
Live values:
  --rpm N                   engine speed
  --tp PERCENT              throttle opening (above 100: sensor out of range)
  --iap PERCENT             intake pressure
  --lambda-mv N             lambda probe voltage
  --coolant C               coolant temperature in degrees C (-100: sensor failed)
  --air C                   intake air temperature in degrees C (-100: sensor failed)
  --voltage-mv N            battery voltage
  --help                    this text
)";
}

}  // namespace fenrola::sim
