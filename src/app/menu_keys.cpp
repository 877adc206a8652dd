#include "app/menu_keys.h"

#include <QAction>
#include <QKeySequence>
#include <QWidget>

namespace fenrola {

namespace {

// Clear of the File and Device keys (Ctrl+N, Ctrl+P, F1 to F9), the editor's Ctrl+letter
// commands, Undo and Redo, History (Ctrl+H) and the sheet (Ctrl+Shift+P).
struct ViewKey {
    const char* item;
    QKeyCombination key;
};
constexpr ViewKey kViewKeys[] = {
    {"MenuLogViewer", Qt::CTRL | Qt::Key_L},
    {"MenuAnalysis", Qt::CTRL | Qt::SHIFT | Qt::Key_A},
    {"MenuReplay", Qt::CTRL | Qt::SHIFT | Qt::Key_R},
    {"MenuMapGraphs", Qt::CTRL | Qt::Key_G},
    {"MenuMessages", Qt::CTRL | Qt::SHIFT | Qt::Key_M},
    {"MenuCompareUnit", Qt::CTRL | Qt::Key_F8},  // beside Verify on F8
    {"MenuLiveTuning", Qt::CTRL | Qt::Key_T},
};

}  // namespace

void SetViewShortcuts(QWidget& window) {
    for (const ViewKey& k : kViewKeys) {
        if (auto* a = window.findChild<QAction*>(QLatin1String(k.item))) {
            a->setShortcut(QKeySequence(k.key));
            a->setShortcutContext(Qt::WindowShortcut);
        }
    }
}

}  // namespace fenrola
