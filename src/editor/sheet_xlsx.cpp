/*
 * Writes the sheet content to an xlsx file through XlsxBook, cell by cell and row by row. The
 * first sheet holds the title, the facts and a non-blank note. Each section then becomes its own
 * sheet, with its tables stacked and separated by a blank row. Every value cell goes through Cell,
 * which turns locale-written numbers into number cells.
 */
#include "editor/sheet_xlsx.h"

#include "link/language_locale.h"
#include "session/xlsx_book.h"

namespace fenrola {

namespace {

// A value as the window's language writes it ("1 000", "0,950") becomes a number; a caption or a
// yes / no stays a text.
void Cell(XlsxBook& book, const QLocale& locale, const QString& text) {
    bool ok = false;
    // The text is read with the window language's locale after trimming. For example, if that
    // locale writes a decimal comma, "0,950" becomes 0.95, while a caption or "yes" fails and is
    // written as text.
    const double value = locale.toDouble(text.trimmed(), &ok);
    if (ok)
        book.Number(value);
    else
        book.Text(text.toStdString());
}

}  // namespace

bool WriteSheetXlsx(const SheetContent& content, const std::filesystem::path& path, int language) {
    const QLocale locale = LanguageLocale(language);
    XlsxBook book(path);
    book.AddSheet(content.title.toStdString());
    book.Heading(content.title.toStdString());
    book.NextRow();
    for (const auto& [caption, text] : content.facts) {
        book.Heading(caption.toStdString());
        book.Text(text.toStdString());
        book.NextRow();
    }
    // A note that is empty or only whitespace leaves out the note row and its caption entirely.
    if (!content.note.trimmed().isEmpty()) {
        book.Heading(content.note_caption.toStdString());
        book.Text(content.note.toStdString());
        book.NextRow();
    }
    for (const SheetSection& section : content.sections) {
        book.AddSheet(section.title.toStdString());
        for (const SheetTable& table : section.tables) {
            book.Heading(table.title.toStdString());
            book.NextRow();
            if (!table.remark.isEmpty()) {
                book.Text(table.remark.toStdString());
                book.NextRow();
            }
            if (!table.header.empty()) {
                // Header cells also go through Cell, so numeric headers such as speeds become
                // numbers too.
                for (const SheetCell& cell : table.header) Cell(book, locale, cell.text);
                book.NextRow();
            }
            for (const auto& row : table.rows) {
                for (const SheetCell& cell : row) Cell(book, locale, cell.text);
                book.NextRow();
            }
            book.NextRow();  // a blank row between tables
        }
    }
    // The result is whatever Close reports.
    return book.Close();
}

}  // namespace fenrola
