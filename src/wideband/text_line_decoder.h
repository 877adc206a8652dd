#pragma once
// Controllers that send one reading a line as text: a number with an optional label before or after
// it ("0.98", "AFR 14.4", "lambda=0.981", "14.7 afr"), lines ended by CR, LF or both. Whether the
// numbers are lambda or AFR is a setting; the label is not trusted to tell.
//
// A line counts only when its start was seen (after a line end), so the tail of a line cut when
// the port opened never passes for a reading; overlong lines and lines with anything else than
// one number and its labels are dropped whole.

#include <optional>
#include <string>
#include <string_view>

#include "wideband/wideband_decoder.h"

namespace fenrola {

class TextLineDecoder : public WidebandDecoder {
  public:
    // Longer lines are no readings: dropped up to their end.
    static constexpr std::size_t kLongestLine = 64;

    // With sends_afr the numbers are air-fuel ratios for this stoichiometric ratio.
    TextLineDecoder(bool sends_afr, double stoich) : sends_afr_(sends_afr), stoich_(stoich) {}

    void Feed(std::span<const std::uint8_t> bytes, std::vector<WidebandSample>& out) override;
    void Reset() override;
    std::size_t Dropped() const override { return dropped_; }

  private:
    void EndLine(std::vector<WidebandSample>& out);

    bool sends_afr_;
    double stoich_;
    std::string line_;
    bool started_ = false;  // line_ began right after a line end
    bool overlong_ = false;
    std::size_t dropped_ = 0;
};

// The number of a reading line (without its line end); nothing when the line is no reading: no
// number, two numbers, a sign, or characters that belong in no label.
std::optional<double> ParseReadingLine(std::string_view line);

}  // namespace fenrola
