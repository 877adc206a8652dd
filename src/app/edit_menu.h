#pragma once
// Edit > Undo and Redo, each named after the step it would take back or again and refused while
// the unit or the tuning is writing; Tools > Heat map beside the editor's other tools.

#include <QObject>
#include <functional>

#include "app/window_part.h"

class QAction;

namespace fenrola {

class Editor;

class EditMenu : public QObject {
  public:
    EditMenu(PartContext context, Editor& editor);

    // The Edit menu after File, the heat map at the end of Tools.
    void AddItems();
    // The items' texts in the window's language, enabled while there is a step.
    void Update();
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
};

}  // namespace fenrola
