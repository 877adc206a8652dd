#pragma once
// File > Parameter sheet…: takes a note, lets the print dialog choose a printer or a PDF file, and
// prints the editor's set with the unit's identity as the window shows it, the motorcycle type,
// the file and the date, in the window's language. Print itself keeps printing the page on show.

#include <QObject>
#include <QString>
#include <functional>

#include "app/window_part.h"
#include "editor/parameter_sheet.h"
#include "model/parameter_image.h"

class QAction;

namespace fenrola {

class Editor;

class SheetPrinter : public QObject {
    Q_OBJECT
  public:
    // pdf_path set: the print dialog starts on that file instead of the default printer.
    SheetPrinter(PartContext context, const ParameterImage& image, Editor& editor, QString pdf_path,
                 QObject* parent = nullptr);

    // On the File menu after Print, with Ctrl+Shift+P; the spreadsheet after it.
    void AddItems();
    void MenuSheetClick();
    // The same sheet as a spreadsheet file, asked for by name.
    void MenuSheetXlsxClick();

    // Set by the window: whether a transfer runs, which would leave half a set on the sheet; the
    // file the set was last opened from or saved to.
    std::function<bool()> Busy;
    std::function<QString()> CurrentFile;

    // Where the last sheet went: a printer's name or a file; empty before the first.
    const QString& LastSheet() const { return last_sheet_; }
    // The note of the last sheet, offered again for the next.
    const QString& LastNote() const { return note_; }

    QAction* MenuSheet = nullptr;
    QAction* MenuSheetXlsx = nullptr;

  private:
    // Asks for the note (kept for the next sheet); false when the technician cancelled.
    bool AskNote();
    SheetInput Input(const QDateTime& when) const;
    PartContext context_;
    const ParameterImage& image_;
    Editor& editor_;
    QString pdf_path_;
    QString note_;
    QString last_sheet_;
};

}  // namespace fenrola
