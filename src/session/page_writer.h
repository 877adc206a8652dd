#pragma once
// The automatic tuning's single page writes: one page sent, resent until the unit echoes it, and
// for coupled throttle maps page 4 after the echo of page 3. The transfers have a machine of their
// own; a transfer that starts drops a waiting write.

#include <cstdint>

#include "model/parameter_image.h"
#include "session/effects.h"
#include "session/transfer_machine.h"  // kMaxSends: writes give up as transfers do

namespace fenrola {

class PageWriter {
  public:
    // Sends the image's page; the unit's echo confirms it.
    SessionEffects WritePage(int page, const ParameterImage& image);
    // The write sent again; after five sends it reports the failure with every resend.
    SessionEffects ResendWrite(const ParameterImage& image);
    // A correct frame that is not a monitor frame while no transfer runs: the echo of the waiting
    // write, or nothing. Anything else is ignored.
    SessionEffects Response(const ParameterImage& image, const Frame& frame);
    // A transfer takes the link over.
    void Drop() { write_awaiting_ = false; }

    bool WriteAwaiting() const { return write_awaiting_; }
    std::uint8_t CurrentCommand() const { return current_command_; }
    std::uint8_t RetryCounter() const { return retry_counter_; }

  private:
    void Request(SessionEffects& fx, const ParameterImage& image, std::uint8_t command);
    void Send(SessionEffects& fx, const ParameterImage& image) const;

    std::uint8_t current_command_ = 0;
    std::uint8_t retry_counter_ = 0;
    bool write_awaiting_ = false;
};

}  // namespace fenrola
