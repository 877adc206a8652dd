#pragma once
// The line that tells which device the tool uses and how the link stands, in the window's
// language: "COM 1 (/dev/ttyUSB0): connected", or why the device could not be opened.

#include <optional>
#include <string>

#include "link/port.h"

namespace fenrola {

// How the link stands, as the window and the session see it.
struct LinkStatus {
    int com_port = 0;
    std::string device;  // behind the port
    bool open = false;
    bool connected = false;                 // the session's connection watch
    std::optional<OpenError> open_error{};  // the last open failed, and why
    bool reopening = false;                 // the device went away and is tried again
    bool by_device = false;                 // chosen by its device, not by a COM number
};

// The port as the status bar names it: "COM 1 (/dev/ttyUSB0)", or the device alone when it was
// chosen by its device.
std::string PortName(const LinkStatus& status);

// The text for a language; English for a language outside 0..2.
std::string ConnectionText(int language, const LinkStatus& status);

}  // namespace fenrola
