#include "session/page_writer.h"

#include <algorithm>

#include "model/image_layout.h"

namespace fenrola {

void PageWriter::Send(SessionEffects& fx, const ParameterImage& image) const {
    fx.send = MakeFrame(current_command_,
                        image.page((current_command_ & command::kPageMask) % kPageCount));
}

void PageWriter::Request(SessionEffects& fx, const ParameterImage& image, std::uint8_t command) {
    current_command_ = command;
    retry_counter_ = 1;
    Send(fx, image);
}

SessionEffects PageWriter::WritePage(int page, const ParameterImage& image) {
    SessionEffects fx;
    write_awaiting_ = true;
    Request(fx, image, static_cast<std::uint8_t>(command::kWritePage + page));
    return fx;
}

SessionEffects PageWriter::ResendWrite(const ParameterImage& image) {
    SessionEffects fx;
    // Held at 255 so that the error keeps being reported however long the unit is silent.
    if (retry_counter_ != 0xFF) ++retry_counter_;
    if (retry_counter_ > kMaxSends) {
        // Shown on every resend: an earlier message may have run out and hidden the label.
        fx.result = Msg::ProgramError;
        fx.result_red = true;
        fx.result_show = true;
    }
    Send(fx, image);
    return fx;
}

SessionEffects PageWriter::Response(const ParameterImage& image, const Frame& frame) {
    SessionEffects fx;
    // Only a waiting write takes an echo: a late answer to a finished transfer is not one.
    if (!write_awaiting_) return fx;
    const int p = current_command_ & command::kPageMask;
    if (frame[0] != (current_command_ ^ command::kAnswerBit) || p == 0) return fx;
    const auto payload = Payload(frame);
    if (!std::equal(payload.begin(), payload.end(), image.page(p).begin())) return fx;
    // Coupled throttle maps: page 4 follows once the unit has taken page 3.
    if (current_command_ == command::kWritePage + 3 &&
        image[kTpsMode] == static_cast<std::uint8_t>(TpsMode::Coupled)) {
        Request(fx, image, command::kWritePage + 4);
        return fx;
    }
    write_awaiting_ = false;
    fx.progress_cycle = true;
    fx.result = Msg::ProgramOk;
    fx.result_show = true;
    return fx;
}

}  // namespace fenrola
