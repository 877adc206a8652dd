#pragma once
// The unit recognised after a read: when it was last seen and whether its set is the one kept,
// in the status bar's words.

#include <QString>
#include <optional>

#include "history/history_event.h"
#include "model/parameter_image.h"

namespace fenrola {

// The line for a unit read with this set, given its newest kept event (none: never seen).
QString RecognitionText(int language, const ParameterImage& unit_set,
                        const std::optional<HistoryEvent>& last);
// A time as the language writes it, in local time.
QString WhenText(int language, qint64 time_ms);

}  // namespace fenrola
