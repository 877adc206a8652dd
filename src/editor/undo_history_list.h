#pragma once
// View > Undo history: the steps of the set's undo history by name, the one the set stands after
// chosen; going to another row undoes or redoes up to it.

#include <QWidget>
#include <cstdint>
#include <functional>

class QLabel;
class QListWidget;

namespace fenrola {

class SetHistory;

class UndoHistoryList : public QWidget {
    Q_OBJECT
  public:
    UndoHistoryList(const SetHistory& history, const std::uint8_t& language,
                    QWidget* parent = nullptr);

    // The rows as the history stands: the start, then a row per step.
    void Refresh();
    void LanguageChanged();
    QListWidget* List() const { return list_; }

    // Asked to put the set as it was after `steps` steps (0: the start).
    std::function<void(int steps)> Jump;

  private:
    const SetHistory& history_;
    const std::uint8_t& language_;
    QListWidget* list_;
    QLabel* hint_;
};

}  // namespace fenrola
