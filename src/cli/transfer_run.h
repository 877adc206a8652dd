#pragma once
// A read, verify or program on a serial device, driven as the window drives it: the session's
// transfer machine on a 55 ms tick, each tick the link's frame first, then the session's step.

#include <string>

#include "cli/cli_io.h"
#include "model/parameter_image.h"
#include "session/transfer_machine.h"

namespace fenrola::cli {

struct TransferReport {
    bool ok = false;    // the transfer ended in "Verify OK"
    std::string error;  // otherwise: the device, the session's message and the reason
};

// Opens the device, runs the transfer over image (a read fills it) in a local event loop and
// closes the device. Needs a QCoreApplication.
TransferReport RunTransfer(const std::string& device, TransferMode mode, ParameterImage& image,
                           CliIo& io);

}  // namespace fenrola::cli
