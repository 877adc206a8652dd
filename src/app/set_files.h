#pragma once
// File > Open and Save with their buttons: the editor's set from and to a parameter file, with its
// targets in the file beside it (NAME.ign.targets), each a step of the undo history and an event
// of the history of sets.

#include <QObject>
#include <QString>
#include <functional>

#include "app/window_part.h"
#include "lang/messages.h"

namespace fenrola {

class Editor;
struct ParameterImage;
class Session;
class WorkshopHistory;

class SetFiles : public QObject {
  public:
    SetFiles(PartContext context, Session& session, ParameterImage& image, Editor& editor,
             WorkshopHistory& history);

    // Connects File > Open and Save and their buttons.
    void AddItems();
    void MenuOpenClick();
    // Opens the parameter file at path as File > Open does once its dialog has named it.
    void OpenFile(const QString& path);
    void MenuSaveClick();

    // The parameter file last opened or saved, preset in the file dialogs; kept in the settings.
    const QString& LastFile() const { return last_file_; }
    void SetLastFile(const QString& path) { last_file_ = path; }

    // Set by the window: the editor's set is now this file's; the file set EXT_MON; an Open
    // ended, whether or not it read a file.
    std::function<void(const QString&)> FileChanged;
    std::function<void()> ExtMonitorChanged;
    std::function<void()> OpenEnded;

  private:
    void FileMessage(Msg text);

    PartContext context_;
    Session& session_;
    ParameterImage& image_;
    Editor& editor_;
    WorkshopHistory& history_;
    QString last_file_;
};

}  // namespace fenrola
