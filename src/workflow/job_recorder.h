#pragma once
// Where the jobs' events go: the window's history writer, the command line's store of one run.

#include <optional>

#include "history/history_event.h"
#include "lang/messages.h"
#include "model/parameter_image.h"

namespace fenrola {

// What the jobs tell the history; each face keeps it where its history is.
class JobRecorder {
  public:
    virtual ~JobRecorder() = default;
    // The unit on the line, as its identity page came in this connection.
    virtual void UnitAnswered(const ParameterImage& unit) = 0;
    // A job that ended, with the set it read or sent (null: none kept) and how it ended.
    virtual void RecordTransfer(HistoryAction action, const ParameterImage* set,
                                std::optional<Msg> outcome) = 0;
    // A read that came whole: the unit's past is looked up before the read's own event is kept.
    virtual void Recognise(const ParameterImage& unit_set) = 0;
    // Whether what is recorded reaches the history (or waits for it): a restore point then is
    // kept.
    virtual bool Keeps() const = 0;
    // The setting of the restore point before Program, which belongs to the history it is kept in.
    virtual bool RestorePointOn() const = 0;
};

}  // namespace fenrola
