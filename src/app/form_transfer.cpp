// The window's side of the transfers: starting them and applying what each step asks for.
#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QTimer>

#include "app/form_hlav.h"
#include "app/ride_replay.h"
#include "app/set_comparer.h"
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
    compare_->Drop();  // a transfer started by hand replaces a compare read
    // The unit's set replaces the editor's; what was typed is not taken over.
    editor_->History().RecordPending();
    reading_ = true;
    transfer_action_ = HistoryAction::Read;
    ApplyEffects(session_.StartRead());
}

// Verify and program take the editor's values over, validated, as a step of their own.
void TFormHlav::MenuVerifyClick() {
    if (replay_->Refuses()) return;
    compare_->Drop();
    editor_->Settle();
    transfer_action_ = HistoryAction::Verify;
    ApplyEffects(session_.StartVerify());
}

void TFormHlav::MenuProgramClick() {
    if (replay_->Refuses()) return;
    compare_->Drop();
    editor_->Settle();
    if (NeedsRestorePoint()) {
        ReadRestorePoint(false);
        return;
    }
    transfer_action_ = HistoryAction::Program;
    ApplyEffects(session_.StartProgram());
}

// A unit whose set was read, verified or programmed in this connection is kept already.
bool TFormHlav::NeedsRestorePoint() const {
    return history_->RestorePointOn() && session_.UnitSet() == nullptr;
}

// The unit's set is read into a buffer of its own, the editor and its result line untouched;
// Program follows once it is kept, as it would have started without the read.
void TFormHlav::ReadRestorePoint(bool after_change) {
    ShowResult(Said(language_, Msg::RestorePointReading));
    restore_read_ = compare_->ReadUnit(
        [this, after_change](std::unique_ptr<ParameterImage> unit, std::optional<Msg> outcome) {
            RestorePointRead(std::move(unit), outcome, after_change);
        });
}

// Without the unit's set there is nothing to go back to: Program does not start.
void TFormHlav::RestorePointRead(std::unique_ptr<ParameterImage> unit, std::optional<Msg> outcome,
                                 bool after_change) {
    if (!unit) {
        // Kept as a failed restore point without a set: the history shows why Program did not run.
        history_->RecordTransfer(HistoryAction::RestorePoint, nullptr, outcome);
        const QString text = Said(language_, Msg::RestorePointFailed)
                                 .arg(outcome ? Said(language_, *outcome) : QStringLiteral("?"));
        ShowResult(text);
        // A unit of another version has had its box already.
        if (outcome != Msg::VersionRead)
            QTimer::singleShot(0, this, [this, text] { dialogs_->Message(text); });
        return;
    }
    history_->UnitAnswered(*unit);
    history_->RecordTransfer(HistoryAction::RestorePoint, unit.get(), outcome);
    const bool kept = !history_->Writer().Started() || history_->Writer().Available();
    ShowResult(Said(language_, kept ? Msg::RestorePointKept : Msg::RestorePointNotKept));
    StartProgramNow(after_change);
}

// The normal Program, with what was typed while the restore point was read. Programming after a
// change keeps its own start: the first request goes out from the time-out rule, so page 0 gets
// four sends, not five.
void TFormHlav::StartProgramNow(bool after_change) {
    editor_->Settle();
    transfer_action_ = HistoryAction::Program;
    ApplyEffects(after_change ? session_.StartProgramOnChange() : session_.StartProgram());
}

void TFormHlav::ProgramOnChange() {
    if (replay_->Running()) return;  // the next change after the replay programs what changed
    // The Program that follows the restore point's read takes this change along.
    if (restore_read_ != 0 && compare_->ReadNumber() == restore_read_) return;
    auto* box = findChild<QCheckBox*>(QStringLiteral("CheckBoxProgHned"));
    const SessionEffects fx = session_.ProgramOnChange(box && box->isChecked());
    // Programming after a change replaced a compare read that was still running.
    if (!session_.ReadingIntoBuffer()) compare_->Drop();
    if (fx.phase) {
        transfer_action_ = HistoryAction::Program;
        // Nothing has gone out yet: the restore point's read takes the transfer's place, and a
        // Program started at once follows it.
        if (NeedsRestorePoint()) {
            ReadRestorePoint(true);
            return;
        }
    }
    ApplyEffects(fx);
}

// "Verify error!" alone leaves a technician guessing when only the type settings differ, which
// no parameter file carries: that is said in words. Other differences keep the label alone.
void TFormHlav::ExplainVerifyError() {
    const auto& mismatch = session_.Transfer().Mismatch();
    if (!mismatch) return;
    const std::string text =
        VerifyMismatchText(language_, compare_->VerifiedSet(), mismatch->page, mismatch->unit);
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
    compare_->Mask(fx);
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
        if (const auto text = Pick(language_, *fx.result)) {
            LabelHlaseni->setText(Q(*text));
            messages_->Add(Q(*text));
        }
        if (fx.result_show) LabelHlaseni->show();
    }
    if (fx.result == Msg::VerifyError) ExplainVerifyError();
    if (fx.send && !replay_->Running()) link_.Send(*fx.send);
    if (fx.version_box) {
        if (const auto text = Pick(language_, *fx.version_box)) MessageLater(Q(*text));
    }
}

}  // namespace fenrola
