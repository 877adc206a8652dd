#include "wideband/wideband_settings.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "wideband/decimal_text.h"
#include "wideband/mts_decoder.h"
#include "wideband/text_line_decoder.h"

namespace fenrola {
namespace {

constexpr std::array<WidebandFuel, 4> kFuels = {WidebandFuel::kPetrol, WidebandFuel::kE10,
                                                WidebandFuel::kE85, WidebandFuel::kOther};

// The keys, in the order written.
constexpr std::string_view kBaud = "Baud";
constexpr std::string_view kTextSendsAfr = "TextSendsAfr";
constexpr std::string_view kShowAfr = "ShowAfr";
constexpr std::string_view kDevice = "Device";
constexpr std::string_view kFormat = "Format";
constexpr std::string_view kFuel = "Fuel";
constexpr std::string_view kStoich = "Stoich";

std::optional<int> ValueOf(const SettingsSection& section, std::string_view key) {
    for (const auto& [name, value] : section.values) {
        if (name == key) return value;
    }
    return std::nullopt;
}

std::optional<std::string> TextOf(const SettingsSection& section, std::string_view key) {
    for (const auto& [name, text] : section.texts) {
        if (name == key) return text;
    }
    return std::nullopt;
}

// A switch is 0 or 1; anything else keeps the default.
bool SwitchOf(const SettingsSection& section, std::string_view key, bool fallback) {
    const std::optional<int> value = ValueOf(section, key);
    return value && (*value == 0 || *value == 1) ? *value == 1 : fallback;
}

std::optional<double> StoichOf(std::string_view text) {
    double value = 0;
    const auto [end, ec] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (!(value >= kLowestStoich && value <= kHighestStoich)) return std::nullopt;
    return value;
}

}  // namespace

double WidebandSettings::Stoich() const {
    switch (fuel) {
        case WidebandFuel::kPetrol:
            return kStoichPetrol;
        case WidebandFuel::kE10:
            return kStoichE10;
        case WidebandFuel::kE85:
            return kStoichE85;
        case WidebandFuel::kOther:
            break;
    }
    return otherStoich;
}

std::string_view FormatName(WidebandFormat format) {
    return format == WidebandFormat::kMts ? "mts" : "text";
}

bool ParseFormatName(std::string_view name, WidebandFormat* format) {
    for (WidebandFormat f : {WidebandFormat::kText, WidebandFormat::kMts}) {
        if (name == FormatName(f)) {
            *format = f;
            return true;
        }
    }
    return false;
}

std::string_view FuelName(WidebandFuel fuel) {
    switch (fuel) {
        case WidebandFuel::kPetrol:
            return "petrol";
        case WidebandFuel::kE10:
            return "e10";
        case WidebandFuel::kE85:
            return "e85";
        case WidebandFuel::kOther:
            break;
    }
    return "other";
}

SettingsSection WidebandSettingsSection(const WidebandSettings& s) {
    return {std::string(kWidebandSection),
            {{std::string(kBaud), s.baud},
             {std::string(kTextSendsAfr), s.textSendsAfr ? 1 : 0},
             {std::string(kShowAfr), s.showAfr ? 1 : 0}},
            {{std::string(kDevice), s.device},
             {std::string(kFormat), std::string(FormatName(s.format))},
             {std::string(kFuel), std::string(FuelName(s.fuel))},
             {std::string(kStoich), Decimal(s.otherStoich, 2)}}};
}

WidebandSettings WidebandSettingsOf(const SettingsSection& section,
                                    const WidebandSettings& defaults) {
    WidebandSettings s = defaults;
    if (const auto baud = ValueOf(section, kBaud);
        baud &&
        std::find(kWidebandBauds.begin(), kWidebandBauds.end(), *baud) != kWidebandBauds.end())
        s.baud = *baud;
    s.textSendsAfr = SwitchOf(section, kTextSendsAfr, defaults.textSendsAfr);
    s.showAfr = SwitchOf(section, kShowAfr, defaults.showAfr);
    if (const auto device = TextOf(section, kDevice)) s.device = *device;
    if (const auto format = TextOf(section, kFormat)) ParseFormatName(*format, &s.format);
    if (const auto stoich = TextOf(section, kStoich)) {
        if (const auto value = StoichOf(*stoich)) s.otherStoich = *value;
    }
    if (const auto fuel = TextOf(section, kFuel)) {
        for (WidebandFuel f : kFuels) {
            if (*fuel == FuelName(f)) s.fuel = f;
        }
    }
    return s;
}

WidebandSettings ReadWidebandSettings(const std::filesystem::path& dir,
                                      const WidebandSettings& defaults) {
    return WidebandSettingsOf(ReadSettingsSection(dir, WidebandSettingsSection(defaults)),
                              defaults);
}

std::unique_ptr<WidebandDecoder> MakeWidebandDecoder(const WidebandSettings& settings) {
    if (settings.format == WidebandFormat::kMts) return std::make_unique<MtsDecoder>();
    return std::make_unique<TextLineDecoder>(settings.textSendsAfr, settings.Stoich());
}

}  // namespace fenrola
