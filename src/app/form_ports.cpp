// The port beyond the ten numbered ones: the serial devices present, listed in the Com menu and
// chosen by their device, and a device of the open port that goes away and comes back.
#include "app/form_hlav.h"
#include "app/workshop_history.h"
#include "link/qt_text.h"

namespace fenrola {

std::string TFormHlav::CurrentDevice() const {
    return chosen_device_.empty() ? ports_.Device(com_port_) : chosen_device_;
}

LinkStatus TFormHlav::CurrentLinkStatus() const {
    LinkStatus status{com_port_, CurrentDevice(), link_.IsOpen(), connected_,
                      link_.LastOpenError()};
    status.reopening = !link_.Awaited().empty();
    status.by_device = !chosen_device_.empty();
    return status;
}

void TFormHlav::MenuComDeviceClick(const QString& device) {
    chosen_device_ = device.toStdString();
    CheckComMenu();
    CloseLink();
    OpenLink();
}

void TFormHlav::PortLost() {
    const QString port = Q(PortName(CurrentLinkStatus()));
    ShowResult(FilledMessage(language_, Msg::PortLost, port));
    // "Saving:" must not stay on as if the unit still reported it.
    const SessionEffects storing = session_.PortLost();
    if (storing.result) {
        ApplyEffects(storing);
        ShowResult(FilledMessage(language_, Msg::StoringNotConfirmedWhy, port));
    }
    ShowConnection();
}

void TFormHlav::PortBack() {
    // Another unit may have been plugged in meanwhile.
    session_.ForgetUnitSet();
    history_->UnitGone();
    ShowResult(FilledMessage(language_, Msg::PortBack, Q(PortName(CurrentLinkStatus()))));
    ShowConnection();
}

}  // namespace fenrola
