// The simulated wideband controller's line, in-process: 10 to 20 readings a second, which the
// tool's decoders read back as the engine's lambda (text as lambda or AFR, and MTS), and no
// exhaust while the engine stands: nothing in text, a warming-up status in MTS.
#include "sim/wideband_sender.h"

#include <gtest/gtest.h>

#include <memory>

#include "sim/fuel_cell.h"
#include "sim/sim_unit.h"
#include "wideband/mts_decoder.h"
#include "wideband/text_line_decoder.h"

namespace fenrola::sim {
namespace {

// The unit held on a cell whose need gives lambda 1.3.
class WidebandSenderTest : public ::testing::Test {
  protected:
    WidebandSenderTest() {
        unit.engine().probe().SetNoiseMv(0);
        unit.engine().Hold(3000, 20, 40);
        unit.Update(0);
        const FuelCell cell = unit.engine().state().probeCell;
        unit.engine().SetNeedCell(cell, static_cast<int>(CellValue(unit.memory(), cell)) * 13 / 10);
        lambda = static_cast<double>(unit.engine().Need(cell)) / CellValue(unit.memory(), cell);
        // The new need reaches the sensor, past its delay and lag.
        unit.Update(1);
        unit.Update(5000);
    }

    // What the decoder reads from the line over a run of the unit's clock, called every ms.
    std::vector<WidebandSample> Run(WidebandSender& sender, WidebandDecoder& decoder,
                                    std::int64_t fromMs, std::int64_t toMs) {
        std::vector<WidebandSample> out;
        for (std::int64_t t = fromMs; t < toMs; ++t) {
            unit.Update(t);
            const auto bytes = sender.Due(t, unit.engine());
            decoder.Feed(bytes, out);
        }
        return out;
    }

    SimUnit unit{3};
    double lambda = 0;
};

TEST_F(WidebandSenderTest, readsBackAsTheEnginesLambda_inEachFormat) {
    const struct {
        WidebandFormat format;
        bool afr;
        double tolerance;  // what the format's decimals keep
    } cases[] = {
        {WidebandFormat::kText, false, 0.0005},
        {WidebandFormat::kText, true, 0.005 / 14.7},
        {WidebandFormat::kMts, false, 0.0005},
    };
    for (const auto& c : cases) {
        WidebandSender sender(c.format, c.afr);
        std::unique_ptr<WidebandDecoder> decoder;
        if (c.format == WidebandFormat::kMts) {
            decoder = std::make_unique<MtsDecoder>();
        } else {
            decoder = std::make_unique<TextLineDecoder>(c.afr, 14.7);
        }
        const auto out = Run(sender, *decoder, 5000, 7000);
        // 12.5 a second (25 in the two seconds); the decoder takes text from the second line on.
        EXPECT_GE(out.size(), 24u);
        EXPECT_LE(out.size(), 25u);
        for (const WidebandSample& s : out) {
            EXPECT_EQ(s.status, WidebandStatus::kLambda);
            EXPECT_NEAR(s.lambda, lambda, c.tolerance) << FormatName(c.format) << c.afr;
        }
    }
}

TEST_F(WidebandSenderTest, engineStanding_nothingInTextAndWarmingUpInMts) {
    unit.engine().Hold(0, 0, 100);
    WidebandSender text(WidebandFormat::kText, false);
    for (std::int64_t t = 5000; t < 6000; ++t) {
        unit.Update(t);
        EXPECT_TRUE(text.Due(t, unit.engine()).empty()) << t;
    }
    WidebandSender mts(WidebandFormat::kMts, false);
    MtsDecoder packets;
    const auto out = Run(mts, packets, 5000, 6000);
    ASSERT_GE(out.size(), 10u);
    for (const WidebandSample& s : out) EXPECT_EQ(s.status, WidebandStatus::kWarmingUp);
}

}  // namespace
}  // namespace fenrola::sim
