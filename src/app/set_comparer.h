#pragma once
// Comparing parameter sets from the window: the editor's set with the unit's (read by the
// workflow into a buffer of its own, the editor untouched), with a file, or two files with each
// other.

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

#include "app/window_part.h"
#include "lang/messages.h"
#include "model/parameter_image.h"
#include "model/set_compare.h"

namespace fenrola {

class Editor;
class Session;
class Workflow;

class SetComparer : public QObject {
    Q_OBJECT
  public:
    // The unit is read through the workflow, which keeps that read in the history.
    SetComparer(PartContext context, Session& session, Workflow& workflow, ParameterImage& image,
                Editor& editor, QObject* parent = nullptr);
    ~SetComparer() override;

    // With the unit on the Device menu; with a file and two files on the File menu, before Exit.
    void AddItems();

    // Set by the window: whether a replay refuses the unit; the file last opened or saved,
    // preset in the file dialog; the port and its device, for the note.
    std::function<bool()> Refused;
    std::function<QString()> LastFile;
    std::function<QString()> PortText;

    void MenuCompareUnitClick();
    void MenuCompareFileClick();
    void MenuCompareFilesClick();

  private:
    std::optional<ParameterImage> Load(const QString& path);
    // The list when the unit's set came whole and verified, with when and where it was read;
    // otherwise the status bar says why.
    void CompareWithUnit(std::unique_ptr<ParameterImage> unit, std::optional<Msg> outcome);
    // The note says what was read, when and where; empty for files.
    void Show(const SetComparison& comparison, const QString& a, const QString& b,
              const QString& note = {});

    PartContext context_;
    Session& session_;
    ParameterImage& image_;
    Editor& editor_;
    Workflow& workflow_;
    QAction* MenuCompareUnit = nullptr;
    QAction* MenuCompareFile = nullptr;
    QAction* MenuCompareFiles = nullptr;
};

}  // namespace fenrola
