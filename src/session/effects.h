#pragma once
// What a step of the session asks of whoever shows it (the window, the command line, a replay):
// plain values, applied in the order of the fields.

#include <optional>

#include "lang/messages.h"
#include "link/frame.h"

namespace fenrola {

struct SessionEffects {
    bool identity_changed = false;  // rebuild the identity texts from page 0
    bool show_image = false;        // the image was validated; refresh the editor
    bool clear_file_name = false;   // the image no longer corresponds to a file
    // A phase message: button-face label with the text, label and gauge shown, gauge at the
    // given progress.
    std::optional<Msg> phase{};
    int phase_progress = 0;
    int progress_step = 0;        // gauge + this
    bool progress_full = false;   // gauge to its maximum
    bool progress_cycle = false;  // gauge + 1, or back to 0 from its maximum; gauge shown
    bool show_gauge = false;      // the gauge shown as it is
    // A result text: label coloured, text set; the label shown only when result_show.
    std::optional<Msg> result{};
    bool result_red = false;
    bool result_show = false;
    std::optional<Frame> send{};       // a frame to write now
    std::optional<Msg> version_box{};  // a modal warning, after the transfer has stopped

    // Whether the step posted a message, which renews the message's lifetime.
    bool PostsMessage() const { return phase || result || show_gauge; }
};

}  // namespace fenrola
