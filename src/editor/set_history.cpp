#include "editor/set_history.h"

#include <QUndoCommand>
#include <algorithm>

#include "link/qt_text.h"

namespace fenrola {

// One step: the whole set before and after. Pushing runs redo once; the set is already there.
class SetHistory::Step : public QUndoCommand {
  public:
    Step(SetHistory& history, const State& before, const State& after, Msg what)
        : QUndoCommand(Q(MessageText(what).en)),
          history_(history),
          before_(before),
          after_(after),
          what_(what) {}

    void undo() override { history_.Put(before_, what_, true); }
    void redo() override {
        if (pushed_) history_.Put(after_, what_, false);
        pushed_ = true;
    }
    Msg What() const { return what_; }

  private:
    SetHistory& history_;
    State before_;
    State after_;
    Msg what_;
    bool pushed_ = false;
};

bool SetHistory::SameSet(const State& a, const State& b) {
    return a.targets == b.targets &&
           std::equal(a.image.bytes.begin() + kPageSize, a.image.bytes.end(),
                      b.image.bytes.begin() + kPageSize);
}

SetHistory::State SetHistory::Now() const {
    return {image_, targets_ ? *targets_ : TargetSet{}};
}

SetHistory::SetHistory(ParameterImage& image, TargetSet* targets, QObject* parent)
    : QObject(parent), image_(image), targets_(targets), seen_(Now()), clean_(Now()) {
    stack_.setUndoLimit(kLimit);
}

void SetHistory::Start() {
    stack_.clear();
    seen_ = Now();
    clean_ = Now();
    pending_.reset();
    emit Changed();
}

bool SetHistory::Record(Msg what) {
    pending_.reset();
    const State now = Now();
    if (SameSet(now, seen_)) {
        seen_ = now;  // the identity read from the unit is no step
        return false;
    }
    const State before = seen_;
    seen_ = now;
    stack_.push(new Step(*this, before, seen_, what));
    emit Changed();
    return true;
}

void SetHistory::Touch(Msg what) {
    const bool first = !pending_;
    pending_ = what;
    // Changes waiting to be recorded can be undone already.
    if (first) emit Changed();
}

bool SetHistory::RecordPending() {
    if (!pending_) return false;
    return Record(*pending_);
}

void SetHistory::MarkClean() {
    clean_ = Now();
    emit Changed();
}

std::optional<Msg> SetHistory::StepAt(int index) const {
    if (index < 0 || index >= stack_.count()) return std::nullopt;
    return static_cast<const Step*>(stack_.command(index))->What();
}

std::optional<Msg> SetHistory::UndoStep() const {
    if (Unrecorded()) return pending_;
    return StepAt(stack_.index() - 1);
}

std::optional<Msg> SetHistory::RedoStep() const {
    if (!SameSet(Now(), seen_)) return std::nullopt;  // the change will drop it
    return StepAt(stack_.index());
}

bool SetHistory::Undo() {
    // A change nobody recorded yet is the newest step, so it is the one taken back.
    if (!SameSet(Now(), seen_)) Record(pending_.value_or(Msg::ChangeEdit));
    if (!stack_.canUndo()) return false;
    stack_.undo();
    emit Changed();
    return true;
}

bool SetHistory::Redo() {
    // A change since the last step makes it a new branch: nothing is left to redo.
    if (!SameSet(Now(), seen_)) Record(pending_.value_or(Msg::ChangeEdit));
    if (!stack_.canRedo()) return false;
    stack_.redo();
    emit Changed();
    return true;
}

void SetHistory::Put(const State& set, Msg what, bool undone) {
    std::copy(set.image.bytes.begin() + kPageSize, set.image.bytes.end(),
              image_.bytes.begin() + kPageSize);
    if (targets_) *targets_ = set.targets;
    seen_ = Now();
    pending_.reset();
    if (Restored) Restored(what, undone);
}

}  // namespace fenrola
