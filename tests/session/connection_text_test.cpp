// The status bar's connection text beyond what the window shows in its tests: an open port wins
// over an earlier failure, a closed port without a failure, the device that failed named even
// when the port map says otherwise, a vanished device waited for, a port chosen by its device, the
// process whose lock file holds the device, and English for a language outside the three.
#include "session/connection_text.h"

#include <gtest/gtest.h>

namespace fenrola {
namespace {

TEST(ConnectionText, stateDeviceAndLanguage) {
    const OpenError busy{OpenError::Kind::Busy, "/dev/ttyUSB0", "Device or resource busy"};
    // Another program's lock file names the process.
    const OpenError held{OpenError::Kind::Busy, "/dev/ttyUSB0", "held", 4321, "serialmon"};
    const OpenError held_unnamed{OpenError::Kind::Busy, "/dev/ttyUSB0", "held", 4321, ""};
    struct Case {
        const char* name;
        int language;
        LinkStatus status;
        const char* text;
    };
    const Case cases[] = {
        {"openWinsOverAnEarlierFailure",
         1,
         {1, "/dev/ttyUSB0", true, true, busy},
         "COM 1 (/dev/ttyUSB0): connected"},
        {"closedWithoutFailure",
         1,
         {1, "/dev/ttyUSB0", false, true, std::nullopt},
         "COM 1 (/dev/ttyUSB0): port closed"},
        {"failedDeviceNamed",
         1,
         {1, "/dev/ttyACM0", false, false, busy},
         "COM 1 (/dev/ttyUSB0): cannot be opened: in use by another program"},
        {"languageOutsideTheThree",
         3,
         {10, "/dev/ttyS3", true, false, std::nullopt},
         "COM 10 (/dev/ttyS3): no connection"},
        {"czech",
         0,
         {2, "/dev/ttyUSB1", true, false, std::nullopt},
         "COM 2 (/dev/ttyUSB1): bez spojení"},
        {"reopening",
         1,
         {1, "/dev/ttyUSB0", false, false, std::nullopt, true},
         "COM 1 (/dev/ttyUSB0): device gone, trying it again every second"},
        {"reopeningCzech",
         0,
         {1, "/dev/ttyUSB0", false, false, std::nullopt, true},
         "COM 1 (/dev/ttyUSB0): zařízení odpojeno, zkouším ho znovu každou sekundu"},
        {"reopeningGerman",
         2,
         {1, "/dev/ttyUSB0", false, false, std::nullopt, true},
         "COM 1 (/dev/ttyUSB0): Gerät getrennt, neuer Versuch jede Sekunde"},
        {"reopenedWinsOverWaiting",
         1,
         {1, "/dev/ttyUSB0", true, true, std::nullopt, true},
         "COM 1 (/dev/ttyUSB0): connected"},
        {"byDevice",
         1,
         {3, "/dev/serial/by-id/usb-FTDI-if00", true, true, std::nullopt, false, true},
         "/dev/serial/by-id/usb-FTDI-if00: connected"},
        {"byDeviceFailed",
         1,
         {3, "/dev/ttyACM1", false, false, busy, false, true},
         "/dev/ttyUSB0: cannot be opened: in use by another program"},
        {"heldByAProcess",
         1,
         {1, "/dev/ttyUSB0", false, false, held},
         "COM 1 (/dev/ttyUSB0): cannot be opened: in use by process 4321 (serialmon)"},
        {"heldByAProcessCzech",
         0,
         {1, "/dev/ttyUSB0", false, false, held},
         "COM 1 (/dev/ttyUSB0): nelze otevřít: port používá proces 4321 (serialmon)"},
        {"heldByAProcessGerman",
         2,
         {1, "/dev/ttyUSB0", false, false, held},
         "COM 1 (/dev/ttyUSB0): kann nicht geöffnet werden: belegt von Prozess 4321 (serialmon)"},
        {"heldByAProcessWithoutAName",
         1,
         {1, "/dev/ttyUSB0", false, false, held_unnamed},
         "COM 1 (/dev/ttyUSB0): cannot be opened: in use by process 4321"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ConnectionText(c.language, c.status), c.text) << c.name;
    }
}

}  // namespace
}  // namespace fenrola
