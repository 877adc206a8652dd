#include "session/connection_text.h"

#include "lang/messages.h"

namespace fenrola {

namespace {

Msg OpenErrorMessage(OpenError::Kind kind) {
    switch (kind) {
        case OpenError::Kind::NoSuchDevice:
            return Msg::LinkNoSuchDevice;
        case OpenError::Kind::PermissionDenied:
            return Msg::LinkPermissionDenied;
        case OpenError::Kind::Busy:
            return Msg::LinkBusy;
        case OpenError::Kind::Other:
            break;
    }
    return Msg::LinkOpenFailed;
}

}  // namespace

std::string PortName(const LinkStatus& status) {
    if (status.by_device) return status.device;
    return "COM " + std::to_string(status.com_port) + " (" + status.device + ")";
}

std::string ConnectionText(int language, const LinkStatus& status) {
    Msg state = Msg::LinkClosed;
    LinkStatus named = status;
    std::string detail;
    if (status.open) {
        state = status.connected ? Msg::LinkConnected : Msg::LinkNoConnection;
    } else if (status.reopening) {
        state = Msg::LinkReopening;
    } else if (status.open_error) {
        state = OpenErrorMessage(status.open_error->kind);
        // The device that failed, which is the one behind the port unless the map changed since.
        if (!status.open_error->device.empty()) named.device = status.open_error->device;
        // Only a kind without its own text needs the system's words.
        if (state == Msg::LinkOpenFailed) detail = status.open_error->detail;
        // Another program's lock file names the process that holds the device.
        if (const std::string holder = HolderText(*status.open_error); !holder.empty()) {
            state = Msg::LinkBusyByProcess;
            detail = holder;
        }
    }
    const std::string_view text = Pick(language, state).value_or(MessageText(state).en);
    return PortName(named) + ": " + std::string(text) + detail;
}

}  // namespace fenrola
