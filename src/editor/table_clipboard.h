#pragma once
// A copied table for other programs: tab-separated text, which every editor takes, and beside it
// an HTML table, which office suites paste into cells without an import dialog. A number cell
// carries its value in the attributes both major suites read, so that a Czech or German suite
// does not take "0.95" as a text or a date.

#include <QString>

class QMimeData;

namespace fenrola {

// The clipboard's data for a tab-separated table (rows end in a newline).
QMimeData* TableMimeData(const QString& tab_separated);

// Puts the table on the system clipboard.
void PutTableOnClipboard(const QString& tab_separated);

}  // namespace fenrola
