// The window's side of the undo history: the Edit menu, refusing undo while the unit or the tuning
// is writing, the steps of Read and Open, and the title with the file and the modified mark.
#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>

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
    auto* menu = new QMenu(EnglishMenuCaption("MenuEdit"), this);
    menu->setObjectName(QStringLiteral("MenuEdit"));
    menu->menuAction()->setObjectName(QStringLiteral("MenuEdit"));
    // After File, as in every editor.
    const QList<QAction*> menus = menuBar()->actions();
    menuBar()->insertMenu(menus.size() > 1 ? menus[1] : nullptr, menu);
    MenuUndo = menu->addAction(QString());
    MenuUndo->setObjectName(QStringLiteral("MenuUndo"));
    MenuUndo->setShortcut(QKeySequence::Undo);
    MenuRedo = menu->addAction(QString());
    MenuRedo->setObjectName(QStringLiteral("MenuRedo"));
    MenuRedo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    connect(MenuUndo, &QAction::triggered, this, &TFormHlav::MenuUndoClick);
    connect(MenuRedo, &QAction::triggered, this, &TFormHlav::MenuRedoClick);
    if (auto* tools = findChild<QMenu*>(QStringLiteral("MenuTools"))) {
        tools->addSeparator();
        QAction* heat_map = AddMenuItem(*tools, "MenuHeatMap", true);
        connect(heat_map, &QAction::toggled, this, [this](bool on) { editor_->SetHeatMap(on); });
    }
    editor_->ShowStatus = [this](const QString& text) { ShowResult(text); };
    connect(&editor_->History(), &SetHistory::Changed, this, [this] {
        UpdateEditMenu();
        UpdateTitle();
    });
    UpdateEditMenu();
}

void TFormHlav::UpdateEditMenu() {
    if (!MenuUndo) return;
    const SetHistory& history = editor_->History();
    const auto item = [this](QAction* action, std::optional<Msg> step, Msg with, Msg without) {
        action->setEnabled(step.has_value());
        action->setText(step ? Said(language_, with).arg(Said(language_, *step))
                             : Said(language_, without));
    };
    item(MenuUndo, history.UndoStep(), Msg::UndoItem, Msg::UndoNothing);
    item(MenuRedo, history.RedoStep(), Msg::RedoItem, Msg::RedoNothing);
}

bool TFormHlav::UndoRefused() {
    // Half the unit's set and half the editor's would be neither.
    if (!session_.Transfer().Running() && !CheckBoxLadeniOn->isChecked()) return false;
    ShowResult(Said(language_, Msg::UndoRefused));
    return true;
}

void TFormHlav::MenuUndoClick() {
    if (!UndoRefused()) editor_->Undo();
}

void TFormHlav::MenuRedoClick() {
    if (!UndoRefused()) editor_->Redo();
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
