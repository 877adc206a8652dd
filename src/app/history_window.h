#pragma once
// The History window (Device menu): every kept event, newest first, filtered by unit, motorcycle
// type, action, dates and a search of notes, units and files; for a chosen event, its set
// compared with the editor's or another event's, put into the editor as one undo step, saved as a
// parameter file or programmed; and a note on each event. It never waits for the database: a
// reader of its own reads the list and the sets on the reader's thread (a server that does not
// answer holds nothing), the list staying as it was until the newest answer comes; a command
// goes on once its sets have come, if the window still shows the same choice. On a server, the
// events still waiting in the local queue are listed too, marked. Notes are written through the
// window's writer and shown at once.

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/window_part.h"
#include "history/history_event.h"
#include "history/history_store.h"
#include "model/parameter_image.h"
#include "model/target_tables.h"

class QAction;
class QComboBox;
class QDateEdit;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace fenrola {

class Editor;
class HistoryListModel;
class HistoryReader;
class Session;
class WorkshopHistory;

class HistoryWindow : public QObject {
    Q_OBJECT
  public:
    // Rows the list holds at most: the newest that match the filter.
    static constexpr int kListLimit = 1000;
    // How long the window's reads wait for a writer: never long enough to be noticed.
    static constexpr int kReadBusyTimeoutMs = 300;

    HistoryWindow(PartContext context, WorkshopHistory& history, Session& session,
                  ParameterImage& image, Editor& editor, QObject* parent = nullptr);
    ~HistoryWindow() override;

    // "History…" at the end of the Device menu, with its key.
    void AddItems();

    // Set by the window: whether a transfer or the tuning runs (a kept set then waits); whether a
    // replay refuses the unit (it says so itself); the window's Program; the parameter file last
    // opened or saved, preset in the file dialog; the editor's set no longer being that file's.
    std::function<bool()> Busy;
    std::function<bool()> Refused;
    std::function<void()> Program;
    std::function<QString()> LastFile;
    std::function<void()> FileCleared;

    // Shows the window (made at the first call) with the list read again.
    void MenuHistoryClick();
    QDialog* Dialog() const { return dialog_; }
    const HistoryListModel* List() const { return model_; }
    // Reads the list again with the filters as they stand, keeping the chosen events chosen; the
    // answer comes later, through the event loop.
    void Refresh();
    // Whether a read of the list or of a command's sets has not been answered yet.
    bool Reading() const { return listing_ || fetching_; }
    // The history's place changed: the reader is made anew there and the list read again.
    void PlaceChanged();
    // The window's language changed: an open list follows at once.
    void LanguageChanged();

    // The commands on the chosen events, as the buttons and the list's context menu run them.
    void CompareWithEditor();
    void CompareEvents();
    void PutIntoEditor();
    void SaveAsFile();
    void ProgramSet();
    void SaveNote();
    // The set of the one chosen event, read as the commands read it, handed with the event's
    // name; false (nothing runs) while the window is closed or not one event with a set is chosen.
    bool WithChosenSet(std::function<void(const ParameterImage&, const QString&)> then);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Build();
    // False when the texts are already in the window's language.
    bool ApplyTexts();
    HistoryFilter Filter() const;
    HistoryReader& Reader();
    // The reader's answer to the newest Refresh.
    void Listed(std::vector<HistoryEvent> events, const QSet<QString>& waiting, bool available,
                HistoryFault fault, const QString& reason);
    std::vector<int> ChosenRows() const;
    std::optional<int> ChosenRow() const;
    QStringList ChosenIds() const;
    bool HasSet(int row) const;
    void ChoiceChanged();
    // Reads the sets of the chosen rows on the reader's thread and runs `then` with them, in the
    // order of the rows, if the window is still open on the same choice. Refused while an earlier
    // command's sets are on their way.
    // `then` also gets the targets kept with each set (none for an event kept without).
    using Targets = std::vector<std::optional<TargetSet>>;
    void WithSets(const std::vector<int>& rows,
                  std::function<void(const std::vector<ParameterImage>&, const Targets&)> then);
    QString EventName(int row) const;
    bool RefusedWhileBusy();
    bool Put(const ParameterImage& set, const std::optional<TargetSet>& targets);
    void ShowComparison(const ParameterImage& a, const ParameterImage& b, const QString& a_name,
                        const QString& b_name);

    PartContext context_;
    WorkshopHistory& history_;
    Session& session_;
    ParameterImage& image_;
    Editor& editor_;
    std::unique_ptr<HistoryReader> reader_;
    // Readers of places left, ending a read that runs; dropped once idle, so that a change of
    // place never waits for a server that does not answer.
    std::vector<std::unique_ptr<HistoryReader>> retired_;
    bool listing_ = false;   // a list asked and not answered yet
    bool fetching_ = false;  // a command's sets asked and not answered yet
    // Notes handed to the writer and not yet read back: the list shows them meanwhile.
    QHash<QString, QString> notes_;
    int language_ = -1;  // the texts' language

    QAction* MenuHistory = nullptr;
    QPointer<QDialog> dialog_;
    HistoryListModel* model_ = nullptr;
    QLabel* reason_ = nullptr;
    QWidget* content_ = nullptr;
    QLineEdit* unit_ = nullptr;
    QComboBox* type_ = nullptr;
    QComboBox* action_ = nullptr;
    QDateEdit* from_ = nullptr;
    QDateEdit* to_ = nullptr;
    QLineEdit* search_ = nullptr;
    QTableView* table_ = nullptr;
    QLineEdit* note_ = nullptr;
    QLabel* status_ = nullptr;
    QList<QLabel*> labels_;  // in the order of their texts
    struct Command {
        QPushButton* button = nullptr;
        QAction* action = nullptr;
    };
    Command save_note_, compare_editor_, compare_events_, put_, save_, program_;
};

}  // namespace fenrola
