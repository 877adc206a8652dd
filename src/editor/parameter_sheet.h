#pragma once
// The parameter sheet a workshop hands over: every setting, map and curve of a set as tables, in
// the units and the language the window shows, with the unit, the motorcycle type, the file, the
// date and a note. Built as content (which tests read), rendered as HTML into a document, and
// printed page by page on a printer or into a PDF file.

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "model/parameter_image.h"
#include "model/parameters.h"
#include "model/target_tables.h"

class QFontMetricsF;
class QPrinter;
class QTextDocument;

namespace fenrola {

// What goes on a sheet besides the set itself.
struct SheetInput {
    const ParameterImage* image = nullptr;
    // The set's target lambdas, shown after the maps; null: the sheet has none.
    const TargetSet* targets = nullptr;
    // The unit's identity as the window shows it: name and version, date and time of its program;
    // all empty when no unit has answered in this session.
    QString unit_version;
    QString unit_date;
    QString unit_time;
    QString file;  // the parameter file the set was opened from or saved to; empty: none
    QDateTime when;
    QString note;
    int language = 1;
};

// One cell of a table, and the parameter element it shows when it shows one.
struct SheetCell {
    QString text;
    const ParameterDef* def = nullptr;
    int element = 0;
};

// A table: its title, a line under the title, an optional heading row (the corner first), and
// rows whose first cell is the row's caption.
struct SheetTable {
    QString title;
    QString remark;
    std::vector<SheetCell> header;
    std::vector<std::vector<SheetCell>> rows;
};

// The tables of one editor page, under the page's caption.
struct SheetSection {
    QString title;
    std::vector<SheetTable> tables;
};

// Where a parameter element stands on the sheet.
struct SheetPlace {
    const SheetTable* table = nullptr;
    bool header = false;  // in the heading row (a map's speeds); otherwise in rows[row]
    std::size_t row = 0;
    std::size_t column = 0;
};

struct SheetContent {
    QString title;
    std::vector<std::pair<QString, QString>> facts;  // caption and text, in order
    QString note_caption;
    QString note;
    std::vector<SheetSection> sections;  // in the order of the editor's tabs
    QString footer;                      // the left part of each page's foot
    QString page_of;                     // "Page %1 of %2" in the sheet's language

    // The cell that shows a parameter element; none when the sheet does not show it.
    std::optional<SheetPlace> Find(const ParameterDef& def, int element) const;
};

// The text the editor's control shows for a stored byte: the up-down's position, held to its
// range and with its digit grouping, or yes / no for a check box.
QString ShownValue(const ParameterDef& def, int element, std::uint8_t byte, int language);

// Needs a QApplication: the values are written by an editor control.
SheetContent BuildSheet(const SheetInput& input);

// The sheet as HTML; every text is escaped, the note keeps its lines and blanks.
QString SheetHtml(const SheetContent& content);

// The HTML in a document with the sheet's font.
std::unique_ptr<QTextDocument> SheetDocument(const SheetContent& content);

// Moves to the top of the next page every heading of a paginated document that has less than
// `room` under it on its page, and every table that would run onto the next page though it fits
// on one, with the heading right before it: no heading stays behind without what it heads, and the
// rows of a table are read together.
void KeepTogetherOnPages(QTextDocument& document, double room);

// The left text of a page's foot, shortened in its middle where it would reach the page number
// `right` on a line `width` wide.
QString FootLeft(const QString& left, const QString& right, const QFontMetricsF& metrics,
                 double width);

// Prints the sheet, page by page with a foot line; returns the pages printed, 0 when the printer
// did not start.
int PrintSheet(const SheetContent& content, QPrinter& printer);

}  // namespace fenrola
