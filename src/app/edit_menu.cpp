#include "app/edit_menu.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include "editor/editor.h"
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
