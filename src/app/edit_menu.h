#pragma once
// Edit > Undo and Redo, each named after the step it would take back or again and refused while
// the unit or the tuning is writing; View > Undo history, the steps by name to go to any of them;
// Tools > Heat map and Keep the shape beside the editor's other tools.

#include <QObject>
#include <QPointer>
#include <functional>

#include "app/window_part.h"
#include "editor/undo_history_list.h"

class QAction;
class QMainWindow;

namespace fenrola {

class Editor;

class EditMenu : public QObject {
  public:
    EditMenu(PartContext context, Editor& editor);

    // The Edit menu after File, the heat map at the end of Tools.
    void AddItems();
    // View > Undo history, once the View menu is there.
    void AddViewItems(QMainWindow& window);
    void MenuUndoHistoryClick();
    // The list's window; null until first opened and after it is closed.
    UndoHistoryList* HistoryList() const { return list_; }
    // Puts the set as it was after `steps` steps of the undo history, undoing or redoing up to
    // there; refused as undo is.
    void JumpTo(int steps);
    // The items' texts in the window's language, enabled while there is a step.
    void Update();
    void LanguageChanged();
    // Refused with a line in the status bar while Busy says so.
    void MenuUndoClick();
    void MenuRedoClick();

    // Set by the window: a transfer or the automatic tuning runs; half the unit's set and half
    // the editor's would be neither.
    std::function<bool()> Busy;

  private:
    bool Refused();

    PartContext context_;
    Editor& editor_;
    QAction* MenuUndo = nullptr;
    QAction* MenuRedo = nullptr;
    QPointer<UndoHistoryList> list_;
};

}  // namespace fenrola
