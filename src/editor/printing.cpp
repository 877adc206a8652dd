#include "editor/printing.h"

#include <QDateTime>
#include <QDir>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTabWidget>

#include "editor/colours.h"
#include "editor/log.h"
#include "editor/up_down.h"

namespace fenrola {

namespace {

// Controls that only serve editing or live monitoring.
constexpr const char* kHiddenWhilePrinting[] = {
    "StatusBar1", "ImageLogo", "GroupBoxToolBar", "LabelSpojeni", "LabelBarGraf1", "LabelBarGraf2",
    "LabelBarGraf3", "CGaugeRpm", "CGaugeTps", "CGaugeLambda", "CGaugeVoda", "CGaugeDuty",
    "BitBtnIgnMinus", "BitBtnIgnPlus", "CheckBoxIgnAll", "UpDownOmez1", "UpDownOmez2", "UpDown45",
    "UpDown46", "UpDownIapToTps",
    "BitBtnJetTpsMinus", "BitBtnJetTpsPlus", "CheckBoxJetTpsAll",
    "BitBtnJetTpsMinusi", "BitBtnJetTpsPlusi", "CheckBoxJetTpsAlli",
    "BitBtnJetIapMinus", "BitBtnJetIapPlus", "CheckBoxJetIapAll",
    "UpDownGas1", "UpDownGas2", "UpDownGasD", "UpDownGasT", "UpDownRetard1", "UpDownRetard2",
    "UpDownRetardD", "UpDownRetardT",
    "UpDownPrivHyster", "BitBtnServoMinus", "BitBtnServoPlus", "CheckBoxPrivAll",
    "UpDownVoda_10", "UpDownVoda20", "UpDownVoda50", "UpDownVoda80", "UpDownVoda110",
    "UpDownVzduch_10", "UpDownVzduch20", "UpDownVzduch50", "UpDownVzduch80", "UpDownVzduch110",
    "UpDownSyticCas1", "UpDownSyticCas2", "UpDownSyticCas3", "UpDownSyticCas4",
    "UpDownSyticKorekce0", "UpDownSyticKorekce1", "UpDownSyticKorekce2", "UpDownSyticKorekce3",
    "BitBtnTps0", "BitBtnTps100", "UpDownTps0", "UpDownTps100", "UpDownStartJet", "UpDownAkcelPrah",
    "UpDownAkcelJet", "UpDownChlazeni", "CheckBoxExtMonitor",
    "UpDownLadeniLambda", "UpDownLadeniHyster", "UpDownLadeniRpm", "UpDownLadeniTps", "UpDownLadeniCas",
};

QStringList SpinButtonNames() {
    QStringList names;
    for (int k = 1; k <= 10; ++k) names << QStringLiteral("CSpinButton%1").arg(k) << QStringLiteral("CSpinButton%1i").arg(k);
    for (int k = 11; k <= 20; ++k) names << QStringLiteral("CSpinButton%1").arg(k);
    return names;
}

}  // namespace

void ApplyPrintMode(QWidget* form, bool print_mode, const std::vector<UpDown*>& grid_up_downs,
                    const std::vector<QLabel*>& grid_labels) {
    QStringList names = SpinButtonNames();
    for (const char* name : kHiddenWhilePrinting) names << QLatin1String(name);
    for (const QString& name : names) {
        for (QWidget* w : form->findChildren<QWidget*>(name)) w->setVisible(print_mode);
    }
    for (UpDown* u : grid_up_downs)
        if (u) u->setVisible(print_mode);
    if (auto* pages = form->findChild<QTabWidget*>(QStringLiteral("PageControl1"))) {
        for (int i = 0; i < pages->count(); ++i) pages->setTabVisible(i, print_mode || i == pages->currentIndex());
    }
    for (QLabel* l : grid_labels)
        if (l) SetColour(l, kWhite);
}

QString PrintPicture(QWidget* widget, const QString& pdf_path, const QString& fallback_dir) {
    QPrinter printer(QPrinter::HighResolution);
    QString target = pdf_path;
    if (target.isEmpty() && QPrinterInfo::defaultPrinter().isNull()) {
        QDir().mkpath(fallback_dir);
        target = QDir(fallback_dir).filePath(
            QStringLiteral("fenrola04-print-%1.pdf").arg(QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss")));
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
    const QSize size = widget->size();
    const double scale = std::min(page.width() / size.width(), page.height() / size.height());
    painter.scale(scale, scale);
    widget->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren | QWidget::DrawWindowBackground);
    painter.end();
    return target;
}

}  // namespace fenrola
