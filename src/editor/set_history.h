#pragma once
// The undo history of the editor's parameter set and its target lambdas. Each step keeps the whole
// set before and after one change, so any change, whoever made it, goes back exactly; and the set
// is compared with the one last read, programmed, verified, opened or saved to tell whether it
// holds unsaved edits.

#include <QObject>
#include <QUndoStack>
#include <functional>
#include <optional>

#include "lang/messages.h"
#include "model/parameter_image.h"
#include "model/target_tables.h"

namespace fenrola {

class SetHistory : public QObject {
    Q_OBJECT
  public:
    static constexpr int kLimit = 1000;

    // Without `targets`, only the image is kept.
    explicit SetHistory(ParameterImage& image, TargetSet* targets = nullptr,
                        QObject* parent = nullptr);

    // The set the program starts with: no steps, nothing modified.
    void Start();

    // Whatever changed since the history last looked becomes one step named `what`, dropping
    // the steps that could be redone. An unchanged set records nothing. Returns whether it did.
    bool Record(Msg what);
    // Changes made since the last record (the automatic tuning's) carry this name until they
    // are recorded.
    void Touch(Msg what);
    // Records the touched changes under their name; nothing when nothing was touched.
    bool RecordPending();

    // The set as it stands is the one the unit or a file holds.
    void MarkClean();
    bool Modified() const { return !SameSet(Now(), clean_); }
    // The set last read, programmed, verified, opened or saved.
    const ParameterImage& Clean() const { return clean_.image; }
    // Its targets.
    const TargetSet& CleanTargets() const { return clean_.targets; }

    bool CanUndo() const { return stack_.canUndo() || Unrecorded(); }
    bool CanRedo() const { return RedoStep().has_value(); }
    std::optional<Msg> UndoStep() const;
    std::optional<Msg> RedoStep() const;
    // Puts the set before (after) the step into the image and runs Restored.
    bool Undo();
    bool Redo();
    int Steps() const { return stack_.count(); }
    // How many steps the set stands after: Steps() with nothing undone, 0 at the start.
    int Index() const { return stack_.index(); }
    // The name of step `index` (0 .. Steps() - 1), none outside.
    std::optional<Msg> StepAt(int index) const;

    // Runs after undo or redo has changed the image: the step's name and whether it was undone.
    std::function<void(Msg what, bool undone)> Restored;

  signals:
    // A step was recorded, undone or redone, or the clean set moved.
    void Changed();

  private:
    class Step;
    // What a step keeps.
    struct State {
        ParameterImage image;
        TargetSet targets;
    };
    State Now() const;
    void Put(const State& set, Msg what, bool undone);
    bool Unrecorded() const { return pending_ && !SameSet(Now(), seen_); }
    // The parameter pages, page 0 being the unit's identity, which no step takes back; and the
    // targets.
    static bool SameSet(const State& a, const State& b);

    ParameterImage& image_;
    TargetSet* targets_;
    State seen_;   // the set as the history last left it
    State clean_;  // the set as the unit or a file holds it
    std::optional<Msg> pending_{};
    QUndoStack stack_;
};

}  // namespace fenrola
