#include "link/transfer.h"

#include <algorithm>

#include "model/image_layout.h"
#include "model/validate.h"

namespace fenrola {

namespace {

using namespace transfer_mode;

std::uint8_t PageOf(std::uint8_t command) { return command & command::kPageMask; }

bool Matches(const ShellState& state, const Frame& frame) {
    return frame[0] == (state.CurrentCommand ^ command::kAnswerBit);
}

bool PayloadEqualsPage(const Frame& frame, const ParameterImage& image, int page) {
    const auto payload = Payload(frame);
    const auto stored = image.page(page);
    return std::equal(payload.begin(), payload.end(), stored.begin());
}

void Send(TransferEffects& fx, ShellState& state, const ParameterImage& image) {
    state.TickCounter = 0;
    fx.send = PageRequest(state, image);
}

// Starts the request for a command as the first of up to five sends.
void Request(TransferEffects& fx, ShellState& state, const ParameterImage& image, std::uint8_t command) {
    state.CurrentCommand = command;
    state.RetryCounter = 1;
    Send(fx, state, image);
}

void Phase(TransferEffects& fx, ShellState& state, const Text3& text, int progress) {
    fx.phase = &text;
    fx.phase_progress = progress;
    state.MessageLifetime = kMessageTicks;
}

void NextPage(TransferEffects& fx, ShellState& state, const ParameterImage& image) {
    fx.progress_step = 1;
    Request(fx, state, image, static_cast<std::uint8_t>(state.CurrentCommand + 1));
}

void VerifyAfter(TransferEffects& fx, ShellState& state, const ParameterImage& image) {
    state.TransferMode = kVerify;
    Request(fx, state, image, command::kReadPage + 1);
    Phase(fx, state, transfer_text::kVerifyStartAfter, 1);
}

void OnRead(TransferEffects& fx, ShellState& state, ParameterImage& image, const Frame& frame) {
    if (!Matches(state, frame)) return;
    const int p = PageOf(state.CurrentCommand);
    const auto payload = Payload(frame);
    std::copy(payload.begin(), payload.end(), image.page(p).begin());
    if (p == 0) {
        fx.identity_changed = true;
        if (image[kIdentityProtocol] != kProtocolVersion) {
            state.TransferMode = kNone;
            ValidateImage(image);
            fx.show_image = true;
            fx.version_box = &transfer_text::kVersionRead;
            return;
        }
    }
    if (p < 5) {
        NextPage(fx, state, image);
        return;
    }
    ValidateImage(image);
    fx.show_image = true;
    VerifyAfter(fx, state, image);
}

void OnVerify(TransferEffects& fx, ShellState& state, const ParameterImage& image, const Frame& frame) {
    const int p = PageOf(state.CurrentCommand);
    if (!Matches(state, frame) || !PayloadEqualsPage(frame, image, p)) return;
    if (p < 5) {
        NextPage(fx, state, image);
        return;
    }
    fx.progress_full = true;
    fx.result = &transfer_text::kVerifyOk;
    state.MessageLifetime = kMessageTicks;
    state.TransferMode = kNone;
}

void OnProgram(TransferEffects& fx, ShellState& state, ParameterImage& image, const Frame& frame) {
    if (!Matches(state, frame)) return;
    const int p = PageOf(state.CurrentCommand);
    if (p == 0) {
        const auto payload = Payload(frame);
        std::copy(payload.begin(), payload.end(), image.page(0).begin());
        fx.identity_changed = true;
        ValidateImage(image);
        fx.show_image = true;
        if (image[kIdentityProtocol] != kProtocolVersion) {
            state.TransferMode = kNone;
            fx.version_box = &transfer_text::kVersionProgram;
            return;
        }
    } else if (!PayloadEqualsPage(frame, image, p)) {
        return;
    }
    if (p < 5) {
        NextPage(fx, state, image);
        return;
    }
    state.ProgramDoneFlag = true;
    VerifyAfter(fx, state, image);
}

// A page written by the automatic tuning outside any transfer.
void OnTuningEcho(TransferEffects& fx, ShellState& state, const ParameterImage& image, const Frame& frame) {
    const int p = PageOf(state.CurrentCommand);
    if (!Matches(state, frame) || p == 0 || !PayloadEqualsPage(frame, image, p)) return;
    if (state.CurrentCommand == command::kWritePage + 3 &&
        image[kTpsMode] == static_cast<std::uint8_t>(TpsMode::Coupled)) {
        Request(fx, state, image, command::kWritePage + 4);
        return;
    }
    state.TuningWritePending = false;
    fx.progress_cycle = true;
    fx.result = &transfer_text::kProgramOk;
    fx.result_show = true;
    state.MessageLifetime = kMessageTicks;
}

}  // namespace

Frame PageRequest(const ShellState& state, const ParameterImage& image) {
    if (state.TransferMode == kRead) return MakeFrame(state.CurrentCommand);
    return MakeFrame(state.CurrentCommand, image.page(PageOf(state.CurrentCommand) % kPageCount));
}

TransferEffects StartRead(ShellState& state, const ParameterImage& image) {
    TransferEffects fx;
    state.TransferMode = kRead;
    Request(fx, state, image, command::kReadPage);
    Phase(fx, state, transfer_text::kReadStart, 0);
    fx.clear_file_name = true;
    return fx;
}

TransferEffects StartVerify(ShellState& state, const ParameterImage& image) {
    TransferEffects fx;
    state.TransferMode = kVerify;
    Request(fx, state, image, command::kReadPage + 1);
    Phase(fx, state, transfer_text::kVerifyStartMenu, 1);
    state.ProgramDoneFlag = false;
    return fx;
}

TransferEffects StartProgram(ShellState& state, const ParameterImage& image) {
    TransferEffects fx;
    state.TransferMode = kProgram;
    Request(fx, state, image, command::kWritePage);
    Phase(fx, state, transfer_text::kProgramStart, 0);
    state.ProgramDoneFlag = false;
    return fx;
}

TransferEffects TransferTimeout(ShellState& state, const ParameterImage& image) {
    TransferEffects fx;
    const std::uint8_t mode = state.TransferMode;
    if (++state.TickCounter >= kResendTicks) {
        state.TickCounter = 0;
        ++state.RetryCounter;
        if (state.RetryCounter <= kMaxSends) {
            Send(fx, state, image);
        } else {
            fx.result = mode == kRead     ? &transfer_text::kReadError
                        : mode == kVerify ? &transfer_text::kVerifyError
                                          : &transfer_text::kProgramError;
            fx.result_red = true;
            state.MessageLifetime = kMessageTicks;
            state.TransferMode = kNone;
            if (mode == kVerify) state.ProgramDoneFlag = false;
        }
    }
    if (mode == kRead) state.ProgramDoneFlag = false;
    return fx;
}

TransferEffects HandleTransferResponse(ShellState& state, ParameterImage& image, const Frame& frame) {
    TransferEffects fx;
    if (!FrameIsCorrect(frame)) return fx;
    state.NoFrameTicks = 0;
    switch (state.TransferMode) {
        case kRead: OnRead(fx, state, image, frame); break;
        case kVerify: OnVerify(fx, state, image, frame); break;
        case kProgram: OnProgram(fx, state, image, frame); break;
        default: OnTuningEcho(fx, state, image, frame); break;
    }
    return fx;
}

TransferEffects ProgramOnChangeWatch::Check(bool enabled, ShellState& state, const ParameterImage& image) {
    TransferEffects fx;
    if (!enabled) {
        armed_ = false;
        return fx;
    }
    bool changed = !armed_;
    armed_ = true;
    for (int i = kPageSize; i < kImageSize; ++i) {
        const auto k = static_cast<std::size_t>(i);
        if (image.bytes[k] != shadow_[k]) {
            changed = true;
            shadow_[k] = image.bytes[k];
        }
    }
    if (!changed) return fx;
    // The first request goes out from the tick's time-out rule, counted as a resend.
    state.TransferMode = kProgram;
    state.CurrentCommand = command::kWritePage;
    state.RetryCounter = 1;
    Phase(fx, state, transfer_text::kProgramStart, 0);
    state.ProgramDoneFlag = false;
    return fx;
}

}  // namespace fenrola
