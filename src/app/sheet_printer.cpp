#include "app/sheet_printer.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>

#include "editor/editor.h"
#include "editor/parameter_sheet.h"
#include "editor/sheet_note_dialog.h"
#include "editor/sheet_xlsx.h"
#include "lang/export_texts.h"
#include "lang/messages.h"
#include "link/qt_text.h"

namespace fenrola {

SheetPrinter::SheetPrinter(PartContext context, const ParameterImage& image, Editor& editor,
                           QString pdf_path, QObject* parent)
    : QObject(parent),
      context_(std::move(context)),
      image_(image),
      editor_(editor),
      pdf_path_(std::move(pdf_path)) {}

void SheetPrinter::AddItems() {
    QWidget* window = context_.window;
    auto* file = window->findChild<QMenu*>(QStringLiteral("MenuFile"));
    if (!file) return;
    MenuSheet = new QAction(EnglishMenuCaption("MenuSheet"), window);
    MenuSheet->setObjectName(QStringLiteral("MenuSheet"));
    MenuSheet->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
    const QList<QAction*> items = file->actions();
    QAction* after_print = nullptr;
    for (qsizetype i = 0; i + 1 < items.size(); ++i)
        if (items[i]->objectName() == QLatin1String("MenuPrint")) after_print = items[i + 1];
    file->insertAction(after_print, MenuSheet);
    connect(MenuSheet, &QAction::triggered, this, &SheetPrinter::MenuSheetClick);
    MenuSheetXlsx = new QAction(EnglishMenuCaption("MenuSheetXlsx"), window);
    MenuSheetXlsx->setObjectName(QStringLiteral("MenuSheetXlsx"));
    file->insertAction(after_print, MenuSheetXlsx);
    connect(MenuSheetXlsx, &QAction::triggered, this, &SheetPrinter::MenuSheetXlsxClick);
}

bool SheetPrinter::AskNote() {
    // What was typed and not yet taken counts, as it would for Save.
    editor_.SettleTyped();
    SheetNoteDialog ask(context_.Language(), note_, context_.window);
    context_.Run(ask);
    if (ask.result() != QDialog::Accepted) return false;
    note_ = ask.Note();
    return true;
}

SheetInput SheetPrinter::Input(const QDateTime& when) const {
    SheetInput input;
    input.image = &image_;
    input.targets = &editor_.Targets();
    // The identity as the window shows it: known once a unit answered in this session.
    QString* identity[] = {&input.unit_version, &input.unit_date, &input.unit_time};
    for (int i = 0; i < 3; ++i) {
        if (auto* label =
                context_.window->findChild<QLabel*>(QStringLiteral("LabelVerze%1").arg(i + 1)))
            *identity[i] = label->text();
    }
    input.file = CurrentFile ? CurrentFile() : QString();
    input.when = when;
    input.note = note_;
    input.language = context_.Language();
    return input;
}

void SheetPrinter::MenuSheetXlsxClick() {
    const int language = context_.Language();
    if (Busy && Busy()) {
        context_.show_result(Said(language, Msg::SheetBusy));
        return;
    }
    if (!AskNote()) return;
    const QDateTime now = QDateTime::currentDateTime();
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists()) folder = QDir::homePath();
    QString path = context_.dialogs->SaveTextName(
        QDir(folder).filePath(QStringLiteral("fenrola04-set-%1.xlsx")
                                  .arg(now.toString(QStringLiteral("yyyyMMdd-HHmmss")))),
        {Q(Pick(language, ExportMsg::ExportFilterXlsx).value_or(""))});
    if (path.isEmpty()) return;
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".xlsx");
    const bool written = WriteSheetXlsx(BuildSheet(Input(now)), path.toStdString(), language);
    context_.show_result(
        Q(Pick(language, written ? ExportMsg::SetExported : ExportMsg::SetExportFailed)
              .value_or(""))
            .arg(path));
}

void SheetPrinter::MenuSheetClick() {
    const int language = context_.Language();
    if (Busy && Busy()) {
        context_.show_result(Said(language, Msg::SheetBusy));
        return;
    }
    if (!AskNote()) return;

    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(Said(language, Msg::SheetTitle));
    printer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    const QDateTime now = QDateTime::currentDateTime();
    QString file = pdf_path_;
    if (file.isEmpty() && QPrinterInfo::defaultPrinter().isNull()) {
        // Without a printer the dialog offers a PDF file beside the user's documents; a fresh
        // account may not have that folder yet, and a file offered there could not be written.
        QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (folder.isEmpty() || !QDir().mkpath(folder)) folder = QDir::homePath();
        file = QDir(folder).filePath(QStringLiteral("fenrola04-sheet-%1.pdf")
                                         .arg(now.toString(QStringLiteral("yyyyMMdd-HHmmss"))));
    }
    if (!file.isEmpty()) printer.setOutputFileName(file);
    QPrintDialog choose(&printer, context_.window);
    choose.setObjectName(QStringLiteral("SheetPrintDialog"));
    choose.setWindowTitle(Said(language, Msg::SheetTitle));
    context_.Run(choose);
    if (choose.result() != QDialog::Accepted) return;

    const int pages = PrintSheet(BuildSheet(Input(now)), printer);
    last_sheet_ =
        printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
    context_.show_result(FilledMessage(
        language, pages > 0 ? Msg::SheetPrinted : Msg::SheetPrintFailed, last_sheet_));
}

}  // namespace fenrola
