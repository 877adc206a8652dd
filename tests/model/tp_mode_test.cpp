// TP map mode on the image: the speed-axis comparison that guards coupling (a difference in the
// last point, cells that differ do not matter), the mode each menu choice stores and the refused
// coupling that leaves the image as it was; and the two map pages' view for every mode: which
// group shows, is enabled and keeps its adjusters.
#include "model/tp_mode.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "model/image_layout.h"

namespace fenrola {
namespace {

ParameterImage EqualAxes() {
    ParameterImage image;
    for (int i = 0; i < kAxisLength; ++i)
        image[kRpmJetTp + i] = image[kRpmJetTpi + i] = static_cast<std::uint8_t>(10 + 5 * i);
    return image;
}

TEST(AxesEqual, DecidedByTheSpeedAxesAlone) {
    ParameterImage image = EqualAxes();
    image[MapCell(kJetTpi, 4, 4)] = 17;  // cells may differ
    EXPECT_TRUE(AxesEqual(image));
    for (int i : {0, 9}) {
        ParameterImage differing = EqualAxes();
        ++differing[kRpmJetTpi + i];
        EXPECT_FALSE(AxesEqual(differing)) << "point " << i;
    }
}

TEST(ChooseTpMode, EachChoiceStoresItsMenuPosition) {
    const struct {
        TpsMode choice;
        int mode;
    } cases[] = {{TpsMode::Separate, 0},
                 {TpsMode::Coupled, 1},
                 {TpsMode::Tp14ToTp23, 2},
                 {TpsMode::Tp23ToTp14, 3}};
    for (const auto& c : cases) {
        ParameterImage image = EqualAxes();
        image[kTpsMode] = 3;
        EXPECT_TRUE(ChooseTpMode(image, c.choice));
        EXPECT_EQ(image[kTpsMode], c.mode);
    }
}

TEST(ChooseTpMode, ConnectedWithLastSpeedPointDiffering_IsRefusedAndChangesNothing) {
    ParameterImage image = EqualAxes();
    image[kRpmJetTpi + 9] = 200;
    image[kTpsMode] = 2;
    const ParameterImage before = image;
    EXPECT_FALSE(ChooseTpMode(image, TpsMode::Coupled));
    EXPECT_EQ(image, before);
}

TEST(ChooseTpMode, OtherChoicesWithDifferingAxes_AreStored) {
    ParameterImage image = EqualAxes();
    image[kRpmJetTpi + 9] = 200;
    EXPECT_TRUE(ChooseTpMode(image, TpsMode::Tp23ToTp14));
    EXPECT_EQ(image[kTpsMode], 3);
    EXPECT_TRUE(ChooseTpMode(image, TpsMode::Separate));
    EXPECT_EQ(image[kTpsMode], 0);
}

TEST(ViewOfTpMode, VisibilityAndEnablingByMode) {
    const struct {
        int mode;
        bool tp14Visible, tp23Visible, tp23Enabled, tp23Adjusters;
    } cases[] = {
        {0, true, true, true, true},  {1, true, true, false, false}, {2, true, false, true, true},
        {3, false, true, true, true}, {4, true, true, true, true},   {255, true, true, true, true},
    };
    for (const auto& c : cases) {
        const TpModeView view = ViewOfTpMode(static_cast<std::uint8_t>(c.mode));
        EXPECT_EQ(view.tp14Visible, c.tp14Visible) << "mode " << c.mode;
        EXPECT_EQ(view.tp23Visible, c.tp23Visible) << "mode " << c.mode;
        EXPECT_EQ(view.tp23Enabled, c.tp23Enabled) << "mode " << c.mode;
        EXPECT_EQ(view.tp23AdjustersVisible, c.tp23Adjusters) << "mode " << c.mode;
    }
}

}  // namespace
}  // namespace fenrola
