// The window's side of the undo history: the Edit menu wired, the steps of Read and Open, and the
// title with the file and the modified mark.
#include <QCheckBox>
#include <QFileInfo>

#include "app/edit_menu.h"
#include "app/form_hlav.h"
#include "app/ride_recording.h"
#include "app/set_comparer.h"
#include "app/workshop_history.h"
#include "editor/editor.h"
#include "lang/ui_texts.h"
#include "link/qt_text.h"
#include "workflow/workflow.h"

namespace fenrola {

void TFormHlav::WireEdit() {
    edit_menu_ = new EditMenu(MakePartContext(), *editor_);
    edit_menu_->Busy = [this] {
        return session_.Transfer().Running() || CheckBoxLadeniOn->isChecked();
    };
    edit_menu_->AddItems();
    editor_->ShowStatus = [this](const QString& text) { ShowResult(text); };
    connect(&editor_->History(), &SetHistory::Changed, this, &TFormHlav::UpdateTitle);
}

bool TFormHlav::SetModified() const {
    return editor_->History().Modified();
}

// The job's event is kept by the workflow; the undo history follows what it ended as.
void TFormHlav::TransferEnded() {
    const std::optional<JobEnd> end = workflow_->TransferEnded();
    if (!end) return;  // a read into a buffer: the editor's set was not part of it
    SetHistory& history = editor_->History();
    if (end->read) history.Record(Msg::ChangeRead);
    if (end->verified) history.MarkClean();
}

// The tuning's run and the ride log as the tick leaves them.
void TFormHlav::WatchHistory(bool tuning_on, bool tuning_moved) {
    const RideLogWriter& log = recording_->Writer();
    history_->Watch({.tuning_on = tuning_on,
                     .tuning_moved = tuning_moved,
                     .log_started = log.Started(),
                     .log_file = log.FilePath(),
                     .journal_file = log.JournalPath()},
                    image_);
}

void TFormHlav::UpdateTitle() {
    const auto caption = Pick(language_, WindowCaption());
    QString title = caption ? Q(*caption) : QStringLiteral("Programming of Fenrola 04 unit");
    if (!current_file_.isEmpty())
        title += QStringLiteral(" – ") + QFileInfo(current_file_).fileName();
    if (editor_ && SetModified()) title += QStringLiteral(" *");
    if (windowTitle() != title) setWindowTitle(title);
}

}  // namespace fenrola
