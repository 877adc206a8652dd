#pragma once
// The unit's live values as the window's ride log rows on a stream: the session's idle pacing on a
// 55 ms tick asks for a monitor frame every sixth tick, and each accepted one becomes a row. A
// device that goes away is waited for as the window waits for it: a pause row, and the rows go on
// once it is back.

#include <QDateTime>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "cli/cli_io.h"
#include "link/port.h"
#include "link/port_map.h"
#include "link/serial_link.h"
#include "model/parameter_image.h"
#include "session/session.h"
#include "wideband/wideband_input.h"
#include "wideband/wideband_settings.h"

namespace fenrola::cli {

// The time sources of the rows, replaceable by tests.
struct MonitorClock {
    std::function<std::int64_t()> elapsed_ms;  // since the command started
    std::function<QDateTime()> wall;
};

// What a monitoring session does besides asking for the live values.
struct MonitorOptions {
    // Read the unit's set at the start, and again when the unit answers after a lost
    // connection (it may be another unit): the advance is counted from its reference angle.
    bool read_unit_set = false;
    // The map cells follow the image given; otherwise the unit's set, once read, replaces it.
    bool keep_image = false;
    // The wideband controller beside the unit (its device empty: none), opened with
    // wideband_opener (null: the real serial port at the settings' line speed).
    WidebandSettings wideband{};
    PortOpener* wideband_opener = nullptr;
};

// One monitoring session on one device, tick by tick; rows to io.out, connection notes to io.err.
class MonitorTicks {
  public:
    // image names the map cell of a row; it is not sent to the unit.
    MonitorTicks(PortOpener& opener, const std::string& device, ParameterImage& image, CliIo& io,
                 MonitorClock clock, MonitorOptions options = {});

    // Opens the device and writes the header; the reason, after the device's name, when it
    // cannot be opened.
    std::optional<std::string> Start();
    // One tick of the window's timer.
    void Tick();
    // The device went away and is waited for.
    bool Away() const { return !link_.Awaited().empty(); }
    void Finish();

    void SetExtMonitor(bool on) { session_.SetExtMonitor(on); }
    // The unit's set, once read in this connection.
    const ParameterImage* UnitSet() const { return session_.UnitSet(); }

  private:
    void StartUnitRead();
    void UnitReadEnded();
    void DeviceGone();
    void DeviceBack();
    void MarkPause();

    std::string device_;
    PortMap ports_;
    ParameterImage& image_;
    Session session_;
    SerialLink link_;
    CliIo& io_;
    MonitorClock clock_;
    MonitorOptions options_;
    ParameterImage unit_buffer_{};
    bool reading_ = false;      // the unit's set is being read
    bool read_due_ = false;     // read it at the next tick
    bool read_wanted_ = false;  // read it once the unit answers again
    bool connected_ = true;
    bool row_since_pause_ = false;  // a pause is marked once, and only after a row
    std::unique_ptr<PortOpener> wideband_own_opener_;
    std::unique_ptr<WidebandInput> wideband_;  // none without a controller
};

// Monitors the real serial device until `seconds` have passed (none: until SIGINT or SIGTERM),
// through any absence of the device. Needs a QCoreApplication; returns the exit status.
int RunMonitorLoop(const std::string& device, std::optional<int> seconds, ParameterImage& image,
                   bool ext_monitor, MonitorOptions options, CliIo& io);

}  // namespace fenrola::cli
