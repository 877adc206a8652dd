// The window's side of the transfers: starting them and applying what each step asks for.
#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QTimer>

#include "app/announce.h"
#include "app/form_hlav.h"
#include "app/ride_replay.h"
#include "app/workshop_history.h"
#include "editor/colours.h"
#include "editor/dialogs.h"
#include "editor/editor.h"
#include "editor/gauge.h"
#include "editor/message_list.h"
#include "link/qt_text.h"
#include "model/identity.h"
#include "model/type_settings_words.h"
#include "model/validate.h"
#include "workflow/workflow.h"

namespace fenrola {

void TFormHlav::WireTransfers() {
    struct Command {
        const char* action;
        const char* button;
        void (TFormHlav::*handler)();
    };
    const Command commands[] = {{"MenuRead", "Button1", &TFormHlav::MenuReadClick},
                                {"MenuVerify", "BitBtn2", &TFormHlav::MenuVerifyClick},
                                {"MenuProgram", "BitBtn1", &TFormHlav::MenuProgramClick}};
    for (const Command& c : commands) {
        if (auto* a = findChild<QAction*>(QLatin1String(c.action)))
            connect(a, &QAction::triggered, this, c.handler);
        if (auto* b = findChild<QAbstractButton*>(QLatin1String(c.button)))
            connect(b, &QAbstractButton::clicked, this, c.handler);
    }
}

void TFormHlav::MenuReadClick() {
    if (replay_->Refuses()) return;
    // The unit's set replaces the editor's; what was typed is not taken over.
    editor_->History().RecordPending();
    workflow_->Read();
}

void TFormHlav::MenuVerifyClick() {
    if (replay_->Refuses()) return;
    workflow_->Verify();
}

void TFormHlav::MenuProgramClick() {
    if (replay_->Refuses()) return;
    workflow_->Program();
}

void TFormHlav::SayJobNote(const JobNote& note) {
    QString text = Said(language_, note.text);
    if (note.reason_given)
        text = text.arg(note.reason ? Said(language_, *note.reason) : QStringLiteral("?"));
    ShowResult(text);
    if (note.box) QTimer::singleShot(0, this, [this, text] { dialogs_->Message(text); });
}

// "Verify error!" alone leaves a technician guessing when only the type settings differ, which
// no parameter file carries: that is said in words. Other differences keep the label alone.
void TFormHlav::ExplainVerifyError() {
    const auto& mismatch = session_.Transfer().Mismatch();
    if (!mismatch) return;
    const std::string text =
        VerifyMismatchText(language_, workflow_->VerifiedSet(), mismatch->page, mismatch->unit);
    if (!text.empty()) MessageLater(QString::fromStdString(text));
}

// Opened once the tick has returned: a box opened inside the timer's slot would stop the timer
// for as long as it is open.
void TFormHlav::MessageLater(const QString& text) {
    messages_->Add(text);
    QTimer::singleShot(0, this, [this, text] { dialogs_->Message(text); });
}

void TFormHlav::ApplyEffects(const SessionEffects& effects) {
    SessionEffects fx = effects;
    workflow_->Mask(fx);
    if (fx.identity_changed) {
        history_->UnitAnswered(image_);
        const IdentityTexts t = BuildIdentityTexts(image_);
        editor_->SetIdentityTexts(Q(t.version), Q(t.date), Q(t.time));
    }
    if (fx.show_image) editor_->ShowImage();
    if (fx.clear_file_name) SetCurrentFile(QString());
    if (fx.phase) {
        SetColour(LabelHlaseni, ButtonFace());
        if (const auto text = Pick(language_, *fx.phase)) LabelHlaseni->setText(Q(*text));
        LabelHlaseni->show();
        CGaugeProgram->SetProgress(fx.phase_progress);
        CGaugeProgram->show();
    }
    if (fx.progress_step) CGaugeProgram->SetProgress(CGaugeProgram->Progress() + fx.progress_step);
    if (fx.progress_full) CGaugeProgram->SetProgress(CGaugeProgram->Maximum());
    if (fx.progress_cycle) {
        const int p = CGaugeProgram->Progress();
        CGaugeProgram->SetProgress(p < CGaugeProgram->Maximum() ? p + 1 : 0);
        CGaugeProgram->show();
    }
    if (fx.show_gauge) CGaugeProgram->show();
    if (fx.result) {
        SetColour(LabelHlaseni, fx.result_red ? kRed : ButtonFace());
        const auto text = Pick(language_, *fx.result);
        if (text) {
            LabelHlaseni->setText(Q(*text));
            messages_->Add(Q(*text));
        }
        if (fx.result_show) LabelHlaseni->show();
        // Each result is said, also the same one again after another transfer.
        if (text && !LabelHlaseni->isHidden()) Announce(*LabelHlaseni);
    }
    if (fx.result == Msg::VerifyError) ExplainVerifyError();
    if (fx.send && !replay_->Running()) link_.Send(*fx.send);
    if (fx.version_box) {
        if (const auto text = Pick(language_, *fx.version_box)) MessageLater(Q(*text));
    }
}

}  // namespace fenrola
