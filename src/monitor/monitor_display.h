#pragma once
// Decoding of a monitor frame into what the live display shows: label texts, colours and
// visibility, gauge progress and bar colours, and the new live values. The window applies the
// result to its controls; nothing here knows about widgets.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "link/frame.h"
#include "model/live_values.h"
#include "model/parameter_image.h"
#include "monitor/live_reading.h"
#include "monitor/monitor_frame.h"
#include "monitor/status_colour.h"

namespace fenrola {

// What the decoder needs from the window besides the frame, read when the frame arrives.
struct MonitorContext {
    const ParameterImage& image;        // LIMITER2, BIKE and ReferenceAngle are read from it
    bool ext_monitor = false;           // CheckBoxExtMonitor checked: texts carry the millivolts
    bool gas_enabled = false;           // CheckBoxGas checked: LabelN2oEnable is shown
    bool servo_group_visible = false;   // GroupBoxPrivera visible: the servo labels are shown
    std::string version_mismatch_text;  // the current language's text, UTF-8
    // The unit's set once known: the advance is computed from its ReferenceAngle. Until then
    // from the image's, and the reading says so.
    const ParameterImage* unit_set = nullptr;
};

// One change to a label; an empty field leaves that property as it is.
struct LabelShow {
    std::string_view name{};            // the control's objectName
    std::optional<std::string> text{};  // UTF-8
    std::optional<StatusColour> colour{};
    std::optional<bool> visible{};
};

// One change to a bar gauge; the gauge itself clamps progress to 0..100.
struct GaugeShow {
    std::string_view name{};
    std::optional<int> progress{};
    std::optional<StatusColour> bar{};
};

// The outcome of one received monitor frame; labels and gauges come in decoding order.
struct MonitorDisplay {
    bool accepted = false;  // false: the frame is dropped and nothing below changes
    LiveValues live{};      // the live values to keep (the previous ones when not accepted)
    std::vector<LabelShow> labels{};
    std::vector<GaugeShow> gauges{};
    std::optional<LiveReading> reading{};  // the numbers the labels show, when accepted
};

// Every label and gauge a monitor frame writes except LabelVersion (hidden while "No Connection"
// shows): the controls that go stale when the frames stop.
std::span<const std::string_view> LiveControlNames();

// Checks a received frame (0xB0 and the check byte) and, when it is correct, decodes it.
// Millivolt readings are shown as computed in 32 bits; the 16-bit live values saturate at
// 65535 rather than wrap for readings a 12-bit converter cannot produce. With LIMITER2 = 0 the
// speed gauge is left out (unchanged) instead of dividing by zero.
MonitorDisplay DecodeMonitorFrame(const Frame& frame, const MonitorContext& ctx,
                                  const LiveValues& previous);

// The live values alone, as DecodeMonitorFrame keeps them; none for a frame it drops. For a
// replay that shows nothing, where formatting the texts would cost most of the time.
std::optional<LiveValues> DecodeMonitorLive(const Frame& frame);
// The live values a monitor frame's fields give.
LiveValues LiveValuesOf(const MonitorValues& m);

}  // namespace fenrola
