/*
 * Prints the page on show for File > Print and the tool bar's print button, which both lead to one
 * handler. The handler writes a dated header into the message line and whitens the client area and
 * the window. It also hides the program gauge and switches print mode, then draws the window at
 * its design size to the printer or a PDF file. Afterwards it puts back the palettes, the print
 * mode and the result line's pin, and repaints the editor's marking. When the page went to a file,
 * the path is kept in last_print_ and shown in the message line, its tool tip and the result.
 */
#include "app/page_printer.h"

#include <QAbstractButton>
#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QLabel>
#include <QLocale>
#include <QMainWindow>
#include <QStandardPaths>
#include <QStatusBar>

#include "app/window_layout.h"
#include "editor/colours.h"
#include "editor/editor.h"
#include "editor/gauge.h"
#include "editor/printing.h"
#include "lang/messages.h"
#include "link/qt_text.h"

namespace fenrola {

PagePrinter::PagePrinter(PartContext context, QMainWindow& window, WindowLayout& layout,
                         Editor& editor, QString pdf_path)
    : QObject(&window),
      context_(std::move(context)),
      window_(window),
      layout_(layout),
      editor_(editor),
      pdf_path_(std::move(pdf_path)) {}

void PagePrinter::AddItems() {
    if (auto* a = window_.findChild<QAction*>(QStringLiteral("MenuPrint")))
        connect(a, &QAction::triggered, this, &PagePrinter::SpeedButtonPrintClick);
    if (auto* b = window_.findChild<QAbstractButton*>(QStringLiteral("SpeedButtonPrint")))
        connect(b, &QAbstractButton::clicked, this, &PagePrinter::SpeedButtonPrintClick);
}

void PagePrinter::SpeedButtonPrintClick() {
    QLabel* const line = layout_.LabelHlaseni;
    SetColour(line, ButtonFace());
    // If the language has no header text, the line keeps its previous text. Otherwise the date
    // follows in the system locale's short form and the time in its long form.
    if (const auto header = Pick(context_.Language(), Msg::PrintHeader)) {
        const QLocale locale = QLocale::system();
        const QDateTime now = QDateTime::currentDateTime();
        line->setText(Q(*header) + locale.toString(now.date(), QLocale::ShortFormat) +
                      QStringLiteral("    ") + locale.toString(now.time(), QLocale::LongFormat));
    }
    if (MessageShown) MessageShown();
    line->show();
    QWidget* client = layout_.FormHlavClient;
    // Both the client's palette and fill and the window's palette are saved before being set to
    // white, so the lines after the print can restore them.
    const QPalette normal = client->palette();
    const bool normal_fill = client->autoFillBackground();
    const QPalette window_normal = window_.palette();
    SetColour(client, kWhite);
    SetColour(&window_, kWhite);
    layout_.CGaugeProgram->hide();
    // Print mode is switched off here for the drawing and on again after it.
    ApplyPrintMode(&window_, false);
    // The documents folder is passed as the fallback, or the home folder when the documents
    // location is empty.
    QString fallback = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (fallback.isEmpty()) fallback = QDir::homePath();
    // The page shows the message line where the design has it, also when it is pinned.
    layout_.PinResultLine(false);
    // The picture is taken at the design size, not at the window's present size.
    const QSize design(WindowLayout::kDesignWidth, WindowLayout::kDesignHeight);
    last_print_ =
        PrintPicture(WindowPicture{&window_, layout_.ClientScroll, design, layout_.ToolBarStrip},
                     pdf_path_, fallback);
    // Puts the result line's pin back in its proper state after it was lifted for the page, before
    // the colours are restored.
    layout_.UpdateResultPin();
    client->setPalette(normal);
    client->setAutoFillBackground(normal_fill);
    window_.setPalette(window_normal);
    ApplyPrintMode(&window_, true);
    editor_.RepaintMarking();  // the row labels were whitened for the page
    editor_.ShowTpMode();
    // Without a printer the page went to a file: the status line says where.
    if (!last_print_.isEmpty()) {
        line->setText(line->text() + QStringLiteral("    PDF: ") + last_print_);
        line->setToolTip(last_print_);
        context_.show_result(QStringLiteral("PDF: ") + last_print_);
    }
}

}  // namespace fenrola
