// Printing the page on show with the date and time of printing in the message area.
#include <QAbstractButton>
#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QLabel>
#include <QLocale>
#include <QStandardPaths>
#include <QStatusBar>

#include "app/form_hlav.h"
#include "editor/colours.h"
#include "editor/editor.h"
#include "editor/gauge.h"
#include "editor/printing.h"
#include "lang/messages.h"
#include "link/qt_text.h"

namespace fenrola {

void TFormHlav::WirePrint() {
    if (auto* a = findChild<QAction*>(QStringLiteral("MenuPrint")))
        connect(a, &QAction::triggered, this, &TFormHlav::SpeedButtonPrintClick);
    if (auto* b = findChild<QAbstractButton*>(QStringLiteral("SpeedButtonPrint")))
        connect(b, &QAbstractButton::clicked, this, &TFormHlav::SpeedButtonPrintClick);
}

void TFormHlav::SpeedButtonPrintClick() {
    SetColour(LabelHlaseni, ButtonFace());
    if (const auto header = Pick(language_, Msg::PrintHeader)) {
        const QLocale locale = QLocale::system();
        const QDateTime now = QDateTime::currentDateTime();
        LabelHlaseni->setText(Q(*header) + locale.toString(now.date(), QLocale::ShortFormat) +
                              QStringLiteral("    ") +
                              locale.toString(now.time(), QLocale::LongFormat));
    }
    session_.RenewMessage();
    LabelHlaseni->show();
    QWidget* client = FormHlavClient;
    const QPalette normal = client->palette();
    const bool normal_fill = client->autoFillBackground();
    const QPalette window_normal = palette();
    SetColour(client, kWhite);
    SetColour(this, kWhite);
    CGaugeProgram->hide();
    ApplyPrintMode(this, false);
    QString fallback = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (fallback.isEmpty()) fallback = QDir::homePath();
    // The page shows the message line where the design has it, also when it is pinned.
    PinResultLine(false);
    last_print_ = PrintPicture(
        WindowPicture{this, ClientScroll, QSize(kDesignWidth, kDesignHeight), ToolBarStrip},
        options_.print_pdf, fallback);
    UpdateResultPin();
    client->setPalette(normal);
    client->setAutoFillBackground(normal_fill);
    setPalette(window_normal);
    ApplyPrintMode(this, true);
    editor_->RepaintMarking();  // the row labels were whitened for the page
    editor_->ShowTpMode();
    // Without a printer the page went to a file: the status line says where.
    if (!last_print_.isEmpty()) {
        LabelHlaseni->setText(LabelHlaseni->text() + QStringLiteral("    PDF: ") + last_print_);
        LabelHlaseni->setToolTip(last_print_);
        ShowResult(QStringLiteral("PDF: ") + last_print_);
    }
}

}  // namespace fenrola
