#include "editor/printing.h"

#include <QDateTime>
#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScrollArea>
#include <QSet>
#include <QStatusBar>
#include <QTabWidget>

#include "editor/colours.h"
#include "editor/log.h"
#include "model/image_layout.h"
#include "model/parameters.h"

namespace fenrola {

namespace {

// Controls outside the parameter description that only serve editing or live monitoring.
constexpr const char* kNonParameterControls[] = {
    "StatusBar1",         "ImageLogo",         "GroupBoxToolBar",    "LabelSpojeni",
    "LabelBarGraf1",      "LabelBarGraf2",     "LabelBarGraf3",      "CGaugeRpm",
    "CGaugeTps",          "CGaugeLambda",      "CGaugeVoda",         "CGaugeDuty",
    "BitBtnIgnMinus",     "BitBtnIgnPlus",     "CheckBoxIgnAll",     "BitBtnJetTpsMinus",
    "BitBtnJetTpsPlus",   "CheckBoxJetTpsAll", "BitBtnJetTpsMinusi", "BitBtnJetTpsPlusi",
    "CheckBoxJetTpsAlli", "BitBtnJetIapMinus", "BitBtnJetIapPlus",   "CheckBoxJetIapAll",
    "BitBtnServoMinus",   "BitBtnServoPlus",   "CheckBoxPrivAll",    "BitBtnTps0",
    "BitBtnTps100",
};

}  // namespace

QStringList HiddenWhilePrinting() {
    QStringList names;
    for (const char* name : kNonParameterControls) names << QLatin1String(name);
    for (const ParameterDef& def : Parameters()) {
        if (!def.print_hidden) continue;
        for (int e = 0; e < def.count; ++e) names << QString::fromStdString(ControlName(def, e));
        for (int column = 0; !def.column_spins.empty() && column < kMapColumns; ++column)
            names << QString::fromStdString(ColumnSpinName(def, column));
    }
    return names;
}

void ApplyPrintMode(QWidget* form, bool print_mode) {
    static const QSet<QString> hidden = [] {
        const QStringList names = HiddenWhilePrinting();
        return QSet<QString>(names.begin(), names.end());
    }();
    for (QWidget* w : form->findChildren<QWidget*>()) {
        if (hidden.contains(w->objectName())) w->setVisible(print_mode);
    }
    if (auto* pages = form->findChild<QTabWidget*>(QStringLiteral("PageControl1"))) {
        for (int i = 0; i < pages->count(); ++i)
            pages->setTabVisible(i, print_mode || i == pages->currentIndex());
    }
    for (const ParameterDef& def : Parameters()) {
        for (int row = 0; !def.row_labels.empty() && row < kMapRows; ++row) {
            if (auto* l = form->findChild<QLabel*>(QString::fromStdString(RowLabelName(def, row))))
                SetColour(l, kWhite);
        }
    }
}

QSize WindowPicture::Size() const {
    const QPoint origin = client->viewport()->mapTo(window, QPoint());
    const QSize whole = client->widget()->size();
    return window->size().expandedTo(design).expandedTo(
        QSize(origin.x() + whole.width(), origin.y() + whole.height()));
}

// Piece by piece rather than the window at once: the window clips the client to its viewport.
void WindowPicture::Render(QPainter& painter) const {
    const QSize size = Size();
    constexpr auto kFlags = QWidget::DrawChildren | QWidget::DrawWindowBackground;
    painter.fillRect(QRect(QPoint(), size), window->palette().brush(QPalette::Window));
    if (QWidget* menu = window->menuWidget(); menu && !menu->isHidden())
        menu->render(&painter, menu->pos(), QRegion(), kFlags);
    if (above && !above->isHidden())
        above->render(&painter, above->mapTo(window, QPoint()), QRegion(), kFlags);
    client->widget()->render(&painter, client->viewport()->mapTo(window, QPoint()), QRegion(),
                             kFlags);
    if (QStatusBar* status = window->findChild<QStatusBar*>(); status && !status->isHidden())
        status->render(&painter, QPoint(0, size.height() - status->height()), QRegion(), kFlags);
}

QString PrintPicture(const WindowPicture& picture, const QString& pdf_path,
                     const QString& fallback_dir) {
    QPrinter printer(QPrinter::HighResolution);
    QString target = pdf_path;
    if (target.isEmpty() && QPrinterInfo::defaultPrinter().isNull()) {
        QDir().mkpath(fallback_dir);
        target = QDir(fallback_dir)
                     .filePath(QStringLiteral("fenrola04-print-%1.pdf")
                                   .arg(QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss")));
        qCInfo(lcEditor) << "no default printer; printing into" << target;
    }
    if (!target.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(target);
    }
    printer.setDocName(QStringLiteral("Fenrola 04"));
    QPainter painter;
    if (!painter.begin(&printer)) {
        qCWarning(lcEditor) << "the printer did not start:"
                            << (target.isEmpty() ? printer.printerName() : target);
        return target;
    }
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    const QSize size = picture.Size();
    const double scale = std::min(page.width() / size.width(), page.height() / size.height());
    painter.scale(scale, scale);
    picture.Render(painter);
    painter.end();
    return target;
}

}  // namespace fenrola
