/*
 * Drives the paged exchange with the unit: reading all pages into the image, writing them, and
 * comparing them back. A Start method picks the mode and sends the first request. Each answer goes
 * through Response to OnRead, OnVerify or OnProgram, which move to the next page or finish. Each
 * tick goes to Timeout, which resends the same page or gives up. Effects come back in a
 * SessionEffects value, and the state between calls lives in the machine's fields.
 */
#include "session/transfer_machine.h"

#include <algorithm>

#include "model/image_layout.h"
#include "model/validate.h"

namespace fenrola {

namespace {

// The page index sits in the command's bits under kPageMask, so NextPage's command + 1 asks for
// the following page.
std::uint8_t PageOf(std::uint8_t command) {
    return command & command::kPageMask;
}

// Only as many bytes as the payload holds are compared against the stored page.
bool PayloadEqualsPage(const Frame& frame, const ParameterImage& image, int page) {
    const auto payload = Payload(frame);
    const auto stored = image.page(page);
    return std::equal(payload.begin(), payload.end(), stored.begin());
}

void Phase(SessionEffects& fx, Msg text, int progress) {
    fx.phase = text;
    fx.phase_progress = progress;
}

}  // namespace

// An answer is recognised by its first byte: the sent command with kAnswerBit flipped. A late
// answer to an earlier page no longer matches once the command has moved on.
bool TransferMachine::Matches(const Frame& frame) const {
    return frame[0] == (current_command_ ^ command::kAnswerBit);
}

// A read request carries only the command; verify and program requests carry the image's page.
Frame TransferMachine::PageRequest(const ParameterImage& image) const {
    if (mode_ == TransferMode::Read) return MakeFrame(current_command_);
    return MakeFrame(current_command_, image.page(PageOf(current_command_) % kPageCount));
}

void TransferMachine::Send(SessionEffects& fx, const ParameterImage& image) {
    // Restarts the wait that Timeout counts toward a resend.
    tick_counter_ = 0;
    fx.send = PageRequest(image);
}

// Starts the request for a command as the first of up to five sends.
void TransferMachine::Request(SessionEffects& fx, const ParameterImage& image,
                              std::uint8_t command) {
    current_command_ = command;
    retry_counter_ = 1;
    // Cleared per page, so a failure's cause reflects only the answers to this page.
    mismatch_.reset();
    answered_ = false;
    Send(fx, image);
}

void TransferMachine::NextPage(SessionEffects& fx, const ParameterImage& image) {
    fx.progress_step = 1;
    Request(fx, image, static_cast<std::uint8_t>(current_command_ + 1));
}

void TransferMachine::VerifyAfter(SessionEffects& fx, const ParameterImage& image) {
    mode_ = TransferMode::Verify;
    Request(fx, image, command::kReadPage + 1);
    Phase(fx, Msg::VerifyStartAfter, 1);
}

SessionEffects TransferMachine::StartRead(const ParameterImage& image) {
    SessionEffects fx;
    outcome_.reset();
    cause_ = FailureCause::None;
    mode_ = TransferMode::Read;
    Request(fx, image, command::kReadPage);
    Phase(fx, Msg::ReadStart, 0);
    // A read replaces the image with the unit's, so the file name no longer applies.
    fx.clear_file_name = true;
    return fx;
}

SessionEffects TransferMachine::StartVerify(const ParameterImage& image) {
    SessionEffects fx;
    outcome_.reset();
    cause_ = FailureCause::None;
    mode_ = TransferMode::Verify;
    Request(fx, image, command::kReadPage + 1);
    Phase(fx, Msg::VerifyStartMenu, 1);
    program_done_ = false;
    return fx;
}

SessionEffects TransferMachine::StartProgram(const ParameterImage& image) {
    SessionEffects fx;
    outcome_.reset();
    cause_ = FailureCause::None;
    mode_ = TransferMode::Program;
    Request(fx, image, command::kWritePage);
    Phase(fx, Msg::ProgramStart, 0);
    program_done_ = false;
    return fx;
}

SessionEffects TransferMachine::StartProgramOnChange(std::uint8_t ticks_since_send) {
    SessionEffects fx;
    outcome_.reset();
    cause_ = FailureCause::None;
    mode_ = TransferMode::Program;
    // Nothing is sent here. The first send comes from Timeout once the tick counter, starting from
    // the ticks already past, reaches kResendTicks.
    current_command_ = command::kWritePage;
    retry_counter_ = 1;
    mismatch_.reset();
    answered_ = false;
    tick_counter_ = ticks_since_send;
    Phase(fx, Msg::ProgramStart, 0);
    program_done_ = false;
    return fx;
}

SessionEffects TransferMachine::Timeout(const ParameterImage& image) {
    SessionEffects fx;
    const TransferMode mode = mode_;
    // Each call is one tick. Every kResendTicks ticks the same page is sent again, until kMaxSends
    // sends have gone out.
    if (++tick_counter_ >= kResendTicks) {
        tick_counter_ = 0;
        ++retry_counter_;
        if (retry_counter_ <= kMaxSends) {
            Send(fx, image);
        } else {
            fx.result = mode == TransferMode::Read     ? Msg::ReadError
                        : mode == TransferMode::Verify ? Msg::VerifyError
                                                       : Msg::ProgramError;
            fx.result_red = true;
            outcome_ = fx.result;
            // Differs when a matching answer came but never led on, for instance a compared page
            // that differed; NoAnswer when nothing matched.
            cause_ = answered_ ? FailureCause::Differs : FailureCause::NoAnswer;
            mode_ = TransferMode::None;
            if (mode == TransferMode::Verify) program_done_ = false;
        }
    }
    // Every tick of a read clears program_done_.
    if (mode == TransferMode::Read) program_done_ = false;
    return fx;
}

void TransferMachine::OnRead(SessionEffects& fx, ParameterImage& image, const Frame& frame) {
    if (!Matches(frame)) return;
    const int p = PageOf(current_command_);
    const auto payload = Payload(frame);
    // The page is stored before the identity check, so the unit's identity lands in the image even
    // when the protocol differs.
    std::copy(payload.begin(), payload.end(), image.page(p).begin());
    if (p == 0) {
        fx.identity_changed = true;
        if (image[kIdentityProtocol] != kProtocolVersion) {
            mode_ = TransferMode::None;
            ValidateImage(image);
            fx.show_image = true;
            fx.version_box = Msg::VersionRead;
            outcome_ = fx.version_box;
            return;
        }
    }
    // Pages 0 to 5 are taken in turn. After page 5 the image is validated, shown, and checked by a
    // verify.
    if (p < 5) {
        NextPage(fx, image);
        return;
    }
    ValidateImage(image);
    fx.show_image = true;
    VerifyAfter(fx, image);
}

void TransferMachine::OnVerify(SessionEffects& fx, const ParameterImage& image,
                               const Frame& frame) {
    const int p = PageOf(current_command_);
    if (!Matches(frame)) return;
    if (!PayloadEqualsPage(frame, image, p)) {
        const auto payload = Payload(frame);
        // The mismatch is kept and the page is not advanced, so only Timeout sends it again; if
        // the sends run out, the cause is Differs.
        mismatch_.emplace();
        mismatch_->page = p;
        std::copy(payload.begin(), payload.end(), mismatch_->unit.begin());
        return;
    }
    if (p < 5) {
        NextPage(fx, image);
        return;
    }
    fx.progress_full = true;
    fx.result = Msg::VerifyOk;
    outcome_ = fx.result;
    mode_ = TransferMode::None;
}

void TransferMachine::OnProgram(SessionEffects& fx, ParameterImage& image, const Frame& frame) {
    if (!Matches(frame)) return;
    const int p = PageOf(current_command_);
    // The unit's answer to page 0 is its identity, taken into the image instead of being compared.
    if (p == 0) {
        const auto payload = Payload(frame);
        std::copy(payload.begin(), payload.end(), image.page(0).begin());
        fx.identity_changed = true;
        ValidateImage(image);
        fx.show_image = true;
        if (image[kIdentityProtocol] != kProtocolVersion) {
            mode_ = TransferMode::None;
            fx.version_box = Msg::VersionProgram;
            outcome_ = fx.version_box;
            return;
        }
    } else if (!PayloadEqualsPage(frame, image, p)) {
        return;
    }
    if (p < 5) {
        NextPage(fx, image);
        return;
    }
    // Stays set through the verify that follows; a verify that fails clears it in Timeout.
    program_done_ = true;
    VerifyAfter(fx, image);
}

SessionEffects TransferMachine::Response(ParameterImage& image, const Frame& frame) {
    SessionEffects fx;
    // Set before the dispatch, only for a matching frame while a transfer runs.
    if (Running() && Matches(frame)) answered_ = true;
    switch (mode_) {
        case TransferMode::Read:
            OnRead(fx, image, frame);
            break;
        case TransferMode::Verify:
            OnVerify(fx, image, frame);
            break;
        case TransferMode::Program:
            OnProgram(fx, image, frame);
            break;
        case TransferMode::None:
            break;
    }
    return fx;
}

// True when the set needs programming. The first enabled call after being disabled reports a
// change. Every call copies differing bytes into the shadow, so each change is reported once.
bool ProgramOnChangeWatch::Changed(bool enabled, const ParameterImage& image) {
    if (!enabled) {
        armed_ = false;
        return false;
    }
    bool changed = !armed_;
    armed_ = true;
    // Page 0 is never watched: the loop starts at kPageSize.
    for (int i = kPageSize; i < kImageSize; ++i) {
        const auto k = static_cast<std::size_t>(i);
        if (image.bytes[k] != shadow_[k]) {
            changed = true;
            shadow_[k] = image.bytes[k];
        }
    }
    return changed;
}

}  // namespace fenrola
