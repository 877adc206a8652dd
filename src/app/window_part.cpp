#include "app/window_part.h"

#include <QAction>
#include <QDialog>
#include <QMenu>

#include "editor/dialogs.h"
#include "lang/ui_texts.h"
#include "link/qt_text.h"
#include "session/ride_log_writer.h"

namespace fenrola {

void PartContext::Run(QDialog& dialog) const {
    if (dialog_open) {
        // Tests answer it without an event loop of its own.
        dialog.show();
        dialog_open(dialog);
        return;
    }
    dialog.exec();
}

QString PartContext::AskForLog() const {
    const QString folder = data_dir.isEmpty() ? RideLogDirectory() : data_dir;
    const QStringList filters = {Said(Language(), Msg::ViewerOpenFilter),
                                 Said(Language(), Msg::AllFilesFilter)};
    return dialogs->OpenLogName(folder, filters);
}

QString EnglishMenuCaption(const char* name) {
    for (const UiText& row : MenuCaptions())
        if (row.name == name) return Q(row.text.en);
    return {};
}

QAction* AddMenuItem(QMenu& menu, const char* name, bool checkable) {
    QAction* action = menu.addAction(EnglishMenuCaption(name));
    action->setObjectName(QLatin1String(name));
    action->setCheckable(checkable);
    return action;
}

}  // namespace fenrola
