#include "app/edit_menu.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include "editor/editor.h"
#include "editor/undo_history_list.h"
#include "link/qt_text.h"

namespace fenrola {

EditMenu::EditMenu(PartContext context, Editor& editor)
    : QObject(context.window), context_(std::move(context)), editor_(editor) {}

void EditMenu::AddItems() {
    QWidget* window = context_.window;
    QMenuBar* bar = qobject_cast<QMainWindow*>(window)->menuBar();
    auto* menu = new QMenu(EnglishMenuCaption("MenuEdit"), window);
    menu->setObjectName(QStringLiteral("MenuEdit"));
    menu->menuAction()->setObjectName(QStringLiteral("MenuEdit"));
    // After File, as in every editor.
    const QList<QAction*> menus = bar->actions();
    bar->insertMenu(menus.size() > 1 ? menus[1] : nullptr, menu);
    MenuUndo = menu->addAction(QString());
    MenuUndo->setObjectName(QStringLiteral("MenuUndo"));
    MenuUndo->setShortcut(QKeySequence::Undo);
    MenuRedo = menu->addAction(QString());
    MenuRedo->setObjectName(QStringLiteral("MenuRedo"));
    MenuRedo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    connect(MenuUndo, &QAction::triggered, this, &EditMenu::MenuUndoClick);
    connect(MenuRedo, &QAction::triggered, this, &EditMenu::MenuRedoClick);
    if (auto* tools = window->findChild<QMenu*>(QStringLiteral("MenuTools"))) {
        tools->addSeparator();
        QAction* heat_map = AddMenuItem(*tools, "MenuHeatMap", true);
        connect(heat_map, &QAction::toggled, this, [this](bool on) { editor_.SetHeatMap(on); });
        QAction* keep_shape = AddMenuItem(*tools, "MenuKeepShape", true);
        connect(keep_shape, &QAction::toggled, this, [this](bool on) { editor_.SetKeepShape(on); });
    }
    connect(&editor_.History(), &SetHistory::Changed, this, &EditMenu::Update);
    Update();
}

// Connects this part's slots: not an act to call on a const part.
// NOLINTNEXTLINE(readability-make-member-function-const)
void EditMenu::AddViewItems(QMainWindow& window) {
    auto* view = window.findChild<QMenu*>(QStringLiteral("MenuView"));
    if (!view) return;
    connect(AddMenuItem(*view, "MenuUndoHistory"), &QAction::triggered, this,
            &EditMenu::MenuUndoHistoryClick);
}

void EditMenu::MenuUndoHistoryClick() {
    if (!list_) {
        list_ = new UndoHistoryList(editor_.History(), *context_.language, context_.window);
        list_->setAttribute(Qt::WA_DeleteOnClose);
        list_->Jump = [this](int steps) { JumpTo(steps); };
    }
    list_->show();
    list_->raise();
    list_->activateWindow();
}

void EditMenu::JumpTo(int steps) {
    if (Refused()) return;
    const SetHistory& history = editor_.History();
    // Each undo or redo is one of the history's own, so the editor shows every step's set.
    while (history.Index() > steps && editor_.Undo()) {
    }
    while (history.Index() < steps && editor_.Redo()) {
    }
}

void EditMenu::LanguageChanged() {
    Update();
    if (list_) list_->LanguageChanged();
}

void EditMenu::Update() {
    if (!MenuUndo) return;
    const SetHistory& history = editor_.History();
    const int language = context_.Language();
    const auto item = [language](QAction* action, std::optional<Msg> step, Msg with, Msg without) {
        action->setEnabled(step.has_value());
        action->setText(step ? Said(language, with).arg(Said(language, *step))
                             : Said(language, without));
    };
    item(MenuUndo, history.UndoStep(), Msg::UndoItem, Msg::UndoNothing);
    item(MenuRedo, history.RedoStep(), Msg::RedoItem, Msg::RedoNothing);
}

bool EditMenu::Refused() {
    if (!Busy || !Busy()) return false;
    context_.show_result(Said(context_.Language(), Msg::UndoRefused));
    return true;
}

void EditMenu::MenuUndoClick() {
    if (!Refused()) editor_.Undo();
}

void EditMenu::MenuRedoClick() {
    if (!Refused()) editor_.Redo();
}

}  // namespace fenrola
