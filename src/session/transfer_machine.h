#pragma once
// Read, verify and program transfers as a state machine over the image: each step returns what
// must be shown and sent. The tuning's page writes have a writer of their own (page_writer.h).

#include <array>
#include <cstdint>
#include <optional>

#include "model/parameter_image.h"
#include "session/effects.h"

namespace fenrola {

// The numbers are the ones the unit's documentation gives the modes.
enum class TransferMode : std::uint8_t { None = 0, Program = 1, Verify = 2, Read = 3 };

inline constexpr std::uint8_t kMaxSends = 5;
inline constexpr std::uint8_t kResendTicks = 4;

// Why a transfer failed on its time-out: no answer to the page's request came that could be
// compared, or answers came and differed from the set (a verify's page, a program's echo).
enum class FailureCause : std::uint8_t { None, NoAnswer, Differs };

// A verify's answer for its page that did not match the set: the unit's page as it came.
struct PageMismatch {
    int page = 0;
    std::array<std::uint8_t, kPageSize> unit{};
};

class TransferMachine {
  public:
    TransferMode Mode() const { return mode_; }
    bool Running() const { return mode_ != TransferMode::None; }
    std::uint8_t CurrentCommand() const { return current_command_; }
    std::uint8_t TickCounter() const { return tick_counter_; }
    std::uint8_t RetryCounter() const { return retry_counter_; }
    // Set when the last page of a program transfer was accepted.
    bool ProgramDone() const { return program_done_; }
    void ClearProgramDone() { program_done_ = false; }
    // How the last transfer ended (verify OK, the mode's error, another protocol version);
    // nothing while one runs or before the first.
    std::optional<Msg> Outcome() const { return outcome_; }
    // The last answer a verify ignored for the page it waits for, because the page differed from
    // the set; nothing once another page is asked for. After "Verify error!" it tells why.
    const std::optional<PageMismatch>& Mismatch() const { return mismatch_; }
    // After a time-out failure: whether the unit was silent or answered otherwise; None for any
    // other end. A verify that met silence compared nothing.
    FailureCause Cause() const { return cause_; }

    SessionEffects StartRead(const ParameterImage& image);
    // The caller gathers, validates and shows the editor first.
    SessionEffects StartVerify(const ParameterImage& image);
    SessionEffects StartProgram(const ParameterImage& image);
    // Programming after a change: the first request goes out from the time-out rule, counted as
    // a resend, continuing from the ticks since the last frame went out.
    SessionEffects StartProgramOnChange(std::uint8_t ticks_since_send);

    // One tick of a running transfer: count, resend, or fail after five sends.
    SessionEffects Timeout(const ParameterImage& image);

    // A correct frame that is not a monitor frame: the running transfer's answer. Anything else,
    // and everything while none runs, is ignored.
    SessionEffects Response(ParameterImage& image, const Frame& frame);

    // The request for the current command: zeros in a read, the image's page otherwise.
    Frame PageRequest(const ParameterImage& image) const;

  private:
    void Send(SessionEffects& fx, const ParameterImage& image);
    void Request(SessionEffects& fx, const ParameterImage& image, std::uint8_t command);
    void NextPage(SessionEffects& fx, const ParameterImage& image);
    void VerifyAfter(SessionEffects& fx, const ParameterImage& image);
    void OnRead(SessionEffects& fx, ParameterImage& image, const Frame& frame);
    void OnVerify(SessionEffects& fx, const ParameterImage& image, const Frame& frame);
    void OnProgram(SessionEffects& fx, ParameterImage& image, const Frame& frame);
    bool Matches(const Frame& frame) const;

    TransferMode mode_ = TransferMode::None;
    std::uint8_t current_command_ = 0;
    std::uint8_t tick_counter_ = 0;
    std::uint8_t retry_counter_ = 0;
    bool program_done_ = false;
    std::optional<Msg> outcome_{};
    std::optional<PageMismatch> mismatch_{};
    bool answered_ = false;  // an answer to the current request came, whether taken or not
    FailureCause cause_ = FailureCause::None;
};

// Programming after a change: compares pages 1..5 with what it last saw.
class ProgramOnChangeWatch {
  public:
    // Whether pages 1..5 changed since the last check (always on the first check after being
    // enabled); a disabled watch forgets what it saw.
    bool Changed(bool enabled, const ParameterImage& image);

  private:
    bool armed_ = false;
    std::array<std::uint8_t, kImageSize> shadow_{};
};

}  // namespace fenrola
