// The live label: λ first or AFR first with a decimal point whatever the locale, the controller's
// states and the stale text in the three languages.
#include "wideband/wideband_label.h"

#include <gtest/gtest.h>

#include <clocale>

#include "lang/wideband_texts.h"

namespace fenrola {
namespace {

WidebandReading Fresh(WidebandSample sample) {
    return {true, sample, 0};
}

TEST(WidebandLabel, valueLambdaOrAfrFirst) {
    EXPECT_EQ(WidebandValueText(0.98, 14.7, false), "λ 0.98 (AFR 14.4)");
    EXPECT_EQ(WidebandValueText(0.98, 14.7, true), "AFR 14.4 (λ 0.98)");
    EXPECT_EQ(WidebandValueText(1.0, 9.8, false), "λ 1.00 (AFR 9.8)");
    // A German desktop writes decimal commas; the label does not.
    const char* previous = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    EXPECT_EQ(WidebandValueText(1.234, 14.7, false), "λ 1.23 (AFR 18.1)");
    if (previous) std::setlocale(LC_NUMERIC, "C");
}

TEST(WidebandLabel, statesInTheLanguage) {
    const struct {
        WidebandReading reading;
        int language;
        std::string_view text;
    } cases[] = {
        {Fresh({WidebandStatus::kLambda, 0.98, 0}), kEnglish, "λ 0.98 (AFR 14.4)"},
        {WidebandReading{}, kEnglish, "λ: no reading"},
        {WidebandReading{}, kCzech, "λ: bez údaje"},
        {WidebandReading{}, kGerman, "λ: kein Messwert"},
        // Stale wins over the last value.
        {{false, {WidebandStatus::kLambda, 0.98, 0}, 0}, kEnglish, "λ: no reading"},
        {Fresh({WidebandStatus::kWarmingUp, 0, 655}), kEnglish, "λ: sensor warming up (65 %)"},
        {Fresh({WidebandStatus::kWarmingUp, 0, 655}), kGerman, "λ: Sonde wärmt sich auf (65 %)"},
        {Fresh({WidebandStatus::kSensorError, 0, 3}), kCzech, "λ: chyba snímače (kód 3)"},
        {Fresh({WidebandStatus::kOutOfRange, 1.8, 0}), kEnglish, "λ: outside the sensor's range"},
        {Fresh({WidebandStatus::kHeaterCalibrating, 0, 9}), kEnglish, "λ: sensor calibrating"},
        {Fresh({WidebandStatus::kFreeAirCalibrationNeeded, 0, 0}), kEnglish,
         "λ: sensor needs a free-air calibration"},
        // A language outside the three: English.
        {WidebandReading{}, 7, "λ: no reading"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WidebandLabel(c.reading, 14.7, false, c.language), c.text) << c.text;
}

TEST(WidebandTexts, everyTextInThreeLanguages) {
    for (int id = 0; id < static_cast<int>(WidebandMsg::Count_); ++id) {
        const Text3& t = WidebandText(static_cast<WidebandMsg>(id));
        EXPECT_FALSE(t.cz.empty()) << id;
        EXPECT_FALSE(t.en.empty()) << id;
        EXPECT_FALSE(t.de.empty()) << id;
    }
}

}  // namespace
}  // namespace fenrola
