#pragma once
// What the main window lends the parts it owns (ride recording, replay, comparison): its widget
// as the parent of their dialogs, its language, its dialogs, its result line and its message box.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

class QAction;
class QDialog;
class QMenu;
class QWidget;

namespace fenrola {

class Dialogs;

struct PartContext {
    QWidget* window = nullptr;
    const std::uint8_t* language = nullptr;  // the window's, as it changes
    Dialogs* dialogs = nullptr;
    QString data_dir;  // where ride logs go; empty: the user's data location
    // A result in the status bar, kept in the message list.
    std::function<void(const QString&)> show_result;
    // A message box, kept in the message list.
    std::function<void(const QString&)> tell;
    // Set: a dialog of the window's own is shown and handed to this instead of running modally.
    std::function<void(QDialog&)> dialog_open;

    int Language() const { return *language; }
    // Runs a dialog of the window's own, modally or through dialog_open.
    void Run(QDialog& dialog) const;
    // A ride log the user picks in the log folder; empty when cancelled.
    QString AskForLog() const;
};

// A menu item's caption in English, as the menu tables give it; the window's design-time text.
QString EnglishMenuCaption(const char* name);
// A named item at the end of a menu, captioned in English until a language is applied.
QAction* AddMenuItem(QMenu& menu, const char* name, bool checkable = false);

}  // namespace fenrola
