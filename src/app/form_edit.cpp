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

// A Read is one step however it ended, since a failed one may have replaced part of the set; a
// verification that found the unit equal makes the set the unit's.
void TFormHlav::TransferEnded() {
    if (compare_->Reading()) {
        compare_->ReadEnded();  // the editor's set was not part of it
        return;
    }
    RecordTransferEnd();
    SetHistory& history = editor_->History();
    if (reading_) {
        reading_ = false;
        history.Record(Msg::ChangeRead);
    }
    if (session_.Transfer().Outcome() == Msg::VerifyOk) history.MarkClean();
}

// The history keeps what the transfer read or sent: a read that did not come whole kept no set.
// The unit is looked up before the read's own event is kept, so that the answer is its past.
void TFormHlav::RecordTransferEnd() {
    const std::optional<Msg> outcome = session_.Transfer().Outcome();
    const bool whole = outcome == Msg::VerifyOk;
    if (transfer_action_ == HistoryAction::Read && whole) history_->Recognise(image_);
    const bool with_set = transfer_action_ != HistoryAction::Read || whole;
    history_->RecordTransfer(transfer_action_, with_set ? &image_ : nullptr, outcome);
}

// The tuning's run and the ride log as the tick leaves them.
void TFormHlav::WatchHistory(bool tuning_on, bool tuning_moved) {
    const RideLogWriter& log = recording_->Writer();
    history_->Watch(tuning_on, tuning_moved, log.Started(), log.FilePath(), log.JournalPath(),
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
