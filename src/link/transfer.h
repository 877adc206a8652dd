#pragma once
// Read, verify and program transfers as a state machine over the shell state and the image: each
// step returns what the window must do (send a frame, post a message, refresh, warn).

#include <array>
#include <optional>

#include "lang/texts.h"
#include "link/frame.h"
#include "link/shell_state.h"
#include "model/parameter_image.h"

namespace fenrola {

namespace transfer_mode {
inline constexpr std::uint8_t kNone = 0;
inline constexpr std::uint8_t kProgram = 1;
inline constexpr std::uint8_t kVerify = 2;
inline constexpr std::uint8_t kRead = 3;
}  // namespace transfer_mode

inline constexpr std::uint8_t kMaxSends = 5;
inline constexpr std::uint8_t kResendTicks = 4;
inline constexpr std::uint8_t kMessageTicks = 200;

// Texts the transfers show.
namespace transfer_text {
inline constexpr Text3 kReadStart{"Čtení:", "Read device:", "Lesen:"};
inline constexpr Text3 kVerifyStartMenu{"Verifikace:", "Verify device:", "Vergleichen:"};
inline constexpr Text3 kVerifyStartAfter{"Verifikace:", "Verify device:", "Verifikation:"};
inline constexpr Text3 kProgramStart{"Programování:", "Program device:", "Programmieren:"};
inline constexpr Text3 kVerifyOk{"Verifikace OK", "Verify OK", "Vergleich OK"};
inline constexpr Text3 kProgramOk{"Programování OK", "Program OK", "Programmieren OK"};
inline constexpr Text3 kReadError{"Chyba čtení!", "Read error!", "Lesefehler"};
inline constexpr Text3 kVerifyError{"Chyba verifikace!", "Verify error!", "Vergleichsfehler"};
inline constexpr Text3 kProgramError{"Chyba programování", "Program error!", "Programmier. Fehler"};
inline constexpr Text3 kVersionRead{"Neshodné verze proramu v PC a zapalování!",
                                    "Unmatched version of PC and Ignition programs!",
                                    "Uneinig Version von den PC and Zündung Programme!"};
inline constexpr Text3 kVersionProgram{"Neshodné verze proramu v PC a v zapalování!",
                                       "Unmatched version of PC and Ignition programs!",
                                       "Uneinig Version von den PC and Zündung Programme!"};
}  // namespace transfer_text

// What one step asks of the window, applied in the order of the fields.
struct TransferEffects {
    bool identity_changed = false;  // rebuild the identity texts from page 0
    bool show_image = false;        // the image was validated; refresh the editor
    bool clear_file_name = false;   // the image no longer corresponds to a file
    // A phase message: button-face label with the text, lifetime renewed, label and gauge shown,
    // gauge at the given progress.
    const Text3* phase = nullptr;
    int phase_progress = 0;
    int progress_step = 0;       // gauge + this
    bool progress_full = false;  // gauge to its maximum
    bool progress_cycle = false;  // gauge + 1, or back to 0 from its maximum; gauge shown
    // A result text: label coloured, text set, lifetime renewed; shown only when result_show.
    const Text3* result = nullptr;
    bool result_red = false;
    bool result_show = false;
    std::optional<Frame> send;             // a request to write now
    const Text3* version_box = nullptr;    // a modal warning, after the transfer has stopped
};

// The request for CurrentCommand: zeros in a read, the image's page otherwise.
Frame PageRequest(const ShellState& state, const ParameterImage& image);

TransferEffects StartRead(ShellState& state, const ParameterImage& image);
// The caller gathers, validates and shows the editor first.
TransferEffects StartVerify(ShellState& state, const ParameterImage& image);
TransferEffects StartProgram(ShellState& state, const ParameterImage& image);

// One tick of a running transfer: count, resend, or fail after five sends.
TransferEffects TransferTimeout(ShellState& state, const ParameterImage& image);

// A received frame that is not a monitor frame.
TransferEffects HandleTransferResponse(ShellState& state, ParameterImage& image, const Frame& frame);

// Programming after a change: compares pages 1..5 with what it last saw.
class ProgramOnChangeWatch {
public:
    TransferEffects Check(bool enabled, ShellState& state, const ParameterImage& image);

private:
    bool armed_ = false;
    std::array<std::uint8_t, kImageSize> shadow_{};
};

}  // namespace fenrola
