// The controller's settings in the settings file: written and read back under their own section
// beside the window's, every value that is missing or makes no sense kept at its default, the
// fuel's ratio, and the decoder the format asks for.
#include "wideband/wideband_settings.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <sstream>

#include "wideband/mts_decoder.h"
#include "wideband/text_line_decoder.h"

namespace fenrola {
namespace {

std::filesystem::path Dir(const QTemporaryDir& dir) {
    return dir.path().toStdString();
}

void WriteFile(const std::filesystem::path& dir, const std::string& text) {
    std::ofstream(SettingsFilePath(dir), std::ios::binary) << text;
}

std::string ReadFile(const std::filesystem::path& dir) {
    std::ifstream in(SettingsFilePath(dir), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(WidebandSettings, writtenBesideTheWindowsAndReadBack) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const WidebandSettings chosen{.device = "/dev/serial/by-id/usb-wideband",
                                  .baud = 115200,
                                  .format = WidebandFormat::kMts,
                                  .textSendsAfr = true,
                                  .fuel = WidebandFuel::kOther,
                                  .otherStoich = 6.45,
                                  .showAfr = true};
    const SettingsSection more[] = {WidebandSettingsSection(chosen)};
    ASSERT_TRUE(WriteSettings(Dir(dir), Settings{}, more));
    EXPECT_EQ(ReadWidebandSettings(Dir(dir)), chosen);
    // The window's own settings are still there and stay first.
    const std::string text = ReadFile(Dir(dir));
    EXPECT_EQ(text.find("[FORM_HLAV]"), 0u) << text;
    EXPECT_NE(text.find("[WIDEBAND]"), std::string::npos) << text;
    EXPECT_NE(text.find("Stoich=6.45"), std::string::npos) << text;
    EXPECT_NE(text.find("Format=mts"), std::string::npos) << text;
}

TEST(WidebandSettings, noSection_defaults) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const WidebandSettings read = ReadWidebandSettings(Dir(dir));
    EXPECT_EQ(read, WidebandSettings{});
    EXPECT_TRUE(read.device.empty());
    EXPECT_EQ(read.Stoich(), kStoichPetrol);
}

// One bad key at a time among good ones: that key keeps its default, the others are read.
TEST(WidebandSettings, badValue_keepsItsDefaultAndTheRestIsRead) {
    const struct {
        std::string_view line;
        std::string_view why;
    } cases[] = {
        {"Baud=12345", "not a speed the port takes"},
        {"Baud=fast", "not a number"},
        {"TextSendsAfr=2", "a switch is 0 or 1"},
        {"ShowAfr=-1", "a switch is 0 or 1"},
        {"Format=binary", "no such format"},
        {"Fuel=diesel", "no such fuel"},
        {"Stoich=abc", "not a number"},
        {"Stoich=14,7", "a decimal comma"},
        {"Stoich=0", "below any fuel"},
        {"Stoich=99", "above any fuel"},
    };
    const WidebandSettings good{.device = "/dev/ttyUSB1",
                                .baud = 38400,
                                .format = WidebandFormat::kMts,
                                .textSendsAfr = true,
                                .fuel = WidebandFuel::kOther,
                                .otherStoich = 9.0,
                                .showAfr = true};
    for (const auto& c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        std::string text =
            "[WIDEBAND]\nDevice=/dev/ttyUSB1\nBaud=38400\nFormat=mts\n"
            "TextSendsAfr=1\nFuel=other\nStoich=9.00\nShowAfr=1\n";
        const std::string key(c.line.substr(0, c.line.find('=') + 1));
        const std::size_t at = text.find(key);
        text.replace(at, text.find('\n', at) - at, c.line);
        WriteFile(Dir(dir), text);
        const WidebandSettings read = ReadWidebandSettings(Dir(dir));
        WidebandSettings expected = good;
        const WidebandSettings defaults;
        if (key == "Baud=") expected.baud = defaults.baud;
        if (key == "TextSendsAfr=") expected.textSendsAfr = defaults.textSendsAfr;
        if (key == "ShowAfr=") expected.showAfr = defaults.showAfr;
        if (key == "Format=") expected.format = defaults.format;
        if (key == "Fuel=") expected.fuel = defaults.fuel;
        if (key == "Stoich=") expected.otherStoich = defaults.otherStoich;
        EXPECT_EQ(read, expected) << c.line << ": " << c.why;
    }
}

TEST(WidebandSettings, fuelPresetsAndTheirRatio) {
    const struct {
        WidebandFuel fuel;
        double stoich;
    } cases[] = {{WidebandFuel::kPetrol, 14.7},
                 {WidebandFuel::kE10, 14.1},
                 {WidebandFuel::kE85, 9.8},
                 {WidebandFuel::kOther, 12.5}};
    for (const auto& c : cases) {
        const WidebandSettings s{.fuel = c.fuel, .otherStoich = 12.5};
        EXPECT_DOUBLE_EQ(s.Stoich(), c.stoich) << FuelName(c.fuel);
        EXPECT_EQ(WidebandSettingsOf(WidebandSettingsSection(s)), s) << FuelName(c.fuel);
    }
}

TEST(WidebandSettings, decoderFollowsTheFormatAndTheRatio) {
    auto mts = MakeWidebandDecoder({.format = WidebandFormat::kMts});
    EXPECT_NE(dynamic_cast<MtsDecoder*>(mts.get()), nullptr);
    // E85's ratio applies to AFR lines.
    auto text = MakeWidebandDecoder(
        {.format = WidebandFormat::kText, .textSendsAfr = true, .fuel = WidebandFuel::kE85});
    std::vector<WidebandSample> out;
    const std::string lines = "\n9.8\n";
    text->Feed(std::span(reinterpret_cast<const std::uint8_t*>(lines.data()), lines.size()), out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_NEAR(out[0].lambda, 1.0, 1e-12);
}

}  // namespace
}  // namespace fenrola
