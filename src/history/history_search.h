#pragma once
// The statements Query runs for a filter. A searched text (the unit, the note, the search box) is
// found as the plain scan finds it: a substring of the folded copies (FoldedForSearch). With the
// search index, Query scans the newest kNewestEvents events first (a text found often fills the
// list there) and asks the index only when they do not.

#include <QString>
#include <QVariantList>

#include "history/history_event.h"
#include "history/history_schema.h"

namespace fenrola {

enum class HistorySearchPlan {
    Scan,   // every event in time order, newest first, until the limit is reached
    Index,  // the searched texts through the search index, then sorted by time
};

// A statement without its column list (it begins with FROM), and its bound values in order.
struct HistorySearchStatement {
    QString text;
    QVariantList values;
};

// The newest events a search scans before it asks the index: reading them costs about 15 ms at
// most, and a text in more than one event of twenty fills a list of 1000 from them.
inline constexpr int kNewestEvents = 20000;
// The trigram index finds texts of three characters or more; shorter ones are scanned for.
inline constexpr int kShortestIndexed = 3;

// Whether the search index can serve the filter: it searches a text long enough.
bool SearchIndexServes(const HistoryFilter& filter);

// The statement of `plan` for the filter, in the dialect; `events` and `sets` are e and s.
HistorySearchStatement SearchStatement(const HistoryFilter& filter, HistoryDialect dialect,
                                       HistorySearchPlan plan);

}  // namespace fenrola
