#pragma once
// The wideband controller's settings: its device, line speed and format, the fuel's
// stoichiometric ratio, and whether the tool shows λ or AFR first. Kept in the settings file under
// a section of their own; a value that is missing or makes no sense there keeps its default.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "model/settings_file.h"
#include "wideband/wideband_decoder.h"

namespace fenrola {

inline constexpr std::string_view kWidebandSection = "WIDEBAND";

// The line speeds the controller's port can take.
inline constexpr std::array<int, 5> kWidebandBauds = {9600, 19200, 38400, 57600, 115200};

enum class WidebandFormat : std::uint8_t { kText, kMts };

// The fuel, for its stoichiometric ratio.
enum class WidebandFuel : std::uint8_t { kPetrol, kE10, kE85, kOther };
inline constexpr double kStoichPetrol = 14.7;
inline constexpr double kStoichE10 = 14.1;
inline constexpr double kStoichE85 = 9.8;
// The ratios a fuel of its own may have (methanol 6.4 up to LPG 15.7, with room).
inline constexpr double kLowestStoich = 5.0;
inline constexpr double kHighestStoich = 20.0;

struct WidebandSettings {
    std::string device{};  // empty: no controller
    int baud = 19200;
    WidebandFormat format = WidebandFormat::kText;
    bool textSendsAfr = false;  // text lines carry AFR rather than lambda
    WidebandFuel fuel = WidebandFuel::kPetrol;
    double otherStoich = kStoichPetrol;  // the ratio of WidebandFuel::kOther
    bool showAfr = false;                // the live label shows AFR first

    // The ratio of the chosen fuel.
    double Stoich() const;
    bool operator==(const WidebandSettings&) const = default;
};

// The section's keys for these settings, to be written with the others.
SettingsSection WidebandSettingsSection(const WidebandSettings& settings);
// The settings a section holds; each value that is missing or out of place keeps the one of
// defaults.
WidebandSettings WidebandSettingsOf(const SettingsSection& section,
                                    const WidebandSettings& defaults = {});
// The settings file's section over defaults.
WidebandSettings ReadWidebandSettings(const std::filesystem::path& dir,
                                      const WidebandSettings& defaults = {});

// The decoder these settings ask for.
std::unique_ptr<WidebandDecoder> MakeWidebandDecoder(const WidebandSettings& settings);

// The names the settings file and the command line use: "text", "mts"; "petrol", "e10", "e85",
// "other".
std::string_view FormatName(WidebandFormat format);
std::string_view FuelName(WidebandFuel fuel);
bool ParseFormatName(std::string_view name, WidebandFormat* format);

}  // namespace fenrola
