#pragma once
// The reference set (View > Reference set): a parameter file, a history event's set or the set
// read from the unit in this connection, shown over the editor's pages as each value's
// difference; a legend in the status bar names it and switches it on and off with one click (or
// F9). Edit > Copy from reference puts its values into the chosen cells. View > Changes since
// read lists what differs from the set last read, programmed, opened or saved.

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

#include "app/window_part.h"
#include "editor/changes_list.h"
#include "model/parameter_image.h"

class QAction;
class QMainWindow;
class QMenu;
class QToolButton;

namespace fenrola {

class Editor;
class Session;

class ReferencePart : public QObject {
  public:
    ReferencePart(PartContext context, const Session& session, const ParameterImage& image,
                  Editor& editor);

    // The submenu and the list on the View menu, the copy on the Edit menu, the legend in the
    // status bar.
    void AddItems(QMainWindow& window);

    void MenuFileClick();
    // The event chosen in the History window; without one, the window is shown to choose it.
    void MenuHistoryClick();
    void MenuUnitClick();
    void MenuOffClick();
    void MenuCopyClick();
    void MenuChangesClick();
    // The reference shown or not; refused without one.
    void Show(bool on);

    // A new reference, named as the legend says it: shown at once.
    enum class Source { File, History, Unit };
    void Use(const ParameterImage& set, Source source, const QString& name = {});

    QToolButton* Legend() const { return legend_; }
    // Null until first opened and after it is closed.
    ChangesList* Changes() const { return changes_; }
    void LanguageChanged();

    // Set by the window: the parameter file last opened or saved, preset in the file dialog; the
    // History window's chosen event's set (false when there is none) and showing that window.
    std::function<QString()> LastFile;
    std::function<bool(std::function<void(const ParameterImage&, const QString&)>)> HistorySet;
    std::function<void()> ShowHistory;

  private:
    void Update();
    QString What() const;

    PartContext context_;
    const Session& session_;
    const ParameterImage& image_;
    Editor& editor_;
    Source source_ = Source::File;
    QString name_;
    QString cell_;  // the field in focus and its difference
    QAction* MenuReferenceUnit = nullptr;
    QAction* MenuReferenceShow = nullptr;
    QToolButton* legend_ = nullptr;
    QPointer<ChangesList> changes_;
};

}  // namespace fenrola
