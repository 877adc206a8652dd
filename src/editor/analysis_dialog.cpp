#include "editor/analysis_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "editor/colours.h"
#include "editor/qt_text.h"
#include "lang/messages.h"
#include "model/image_layout.h"

namespace fenrola {
namespace {

// The editor's row captions of a map.
QString RowCaption(TunedMapId map, int row) {
    const auto r = static_cast<std::size_t>(row);
    return QString::number(map == TunedMapId::Iap ? kPressureRows[r] : kThrottleRows[r]) +
           QLatin1Char('%');
}

// Samples, mean lambda and old -> new, one a line; an unvisited, unchanged cell stays empty.
QString CellText(const CellAnalysis& c) {
    if (c.samples == 0 && !c.Changed()) return {};
    const QString lambda =
        c.meanLambdaMv ? QString::number(*c.meanLambdaMv) : QStringLiteral("\u2013");
    const QString value = c.Changed()
                              ? QStringLiteral("%1 \u2192 %2").arg(c.oldValue).arg(c.newValue)
                              : QString::number(c.oldValue);
    return QStringLiteral("n=%1\n%2 mV\n%3").arg(c.samples).arg(lambda, value);
}

}  // namespace

AnalysisDialog::AnalysisDialog(int language, const RideLogTable& log, const ParameterImage& image,
                               QWidget* parent)
    : QDialog(parent), language_(language), log_(log), image_(image) {
    setObjectName(QStringLiteral("AnalysisDialog"));
    setWindowTitle(Said(language, Msg::AnalysisTitle));

    auto* chooser_row = new QHBoxLayout;
    auto* map_label = new QLabel(Said(language, Msg::AnalysisMap), this);
    map_ = new QComboBox(this);
    map_->setObjectName(QStringLiteral("ComboAnalysisMap"));
    map_->addItem(Said(language, Msg::TableTp14), static_cast<int>(TunedMapId::Tp14));
    map_->addItem(Said(language, Msg::TableTp23), static_cast<int>(TunedMapId::Tp23));
    map_->addItem(Said(language, Msg::TableIap), static_cast<int>(TunedMapId::Iap));
    map_label->setBuddy(map_);
    chooser_row->addWidget(map_label);
    chooser_row->addWidget(map_);
    chooser_row->addStretch();

    auto* legend = new QLabel(Said(language, Msg::AnalysisLegend), this);
    legend->setObjectName(QStringLiteral("LabelAnalysisLegend"));

    table_ = new QTableWidget(kMapRows, kMapColumns, this);
    table_->setObjectName(QStringLiteral("TableAnalysis"));
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Equal cells filling the dialog, as the editor's grid has them.
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);

    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("LabelAnalysisSummary"));
    summary_->setWordWrap(true);

    auto* buttons = new QDialogButtonBox(this);
    apply_ = buttons->addButton(Said(language, Msg::AnalysisApply), QDialogButtonBox::AcceptRole);
    apply_->setObjectName(QStringLiteral("ButtonAnalysisApply"));
    QPushButton* close =
        buttons->addButton(Said(language, Msg::AnalysisClose), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("ButtonAnalysisClose"));
    connect(apply_, &QPushButton::clicked, this, &AnalysisDialog::Apply);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(chooser_row);
    layout->addWidget(legend);
    layout->addWidget(table_, 1);
    layout->addWidget(summary_);
    layout->addWidget(buttons);

    connect(map_, &QComboBox::currentIndexChanged, this, &AnalysisDialog::Analyse);
    Analyse();
    resize(900, 640);
}

void AnalysisDialog::ChooseMap(TunedMapId map) {
    map_->setCurrentIndex(map_->findData(static_cast<int>(map)));
}

void AnalysisDialog::Analyse() {
    const auto map = static_cast<TunedMapId>(map_->currentData().toInt());
    analysis_ = AnalyseRideLog(log_, image_, map);
    ShowTable();
    ShowSummary();
    apply_->setEnabled(!analysis_.changes.empty());
}

void AnalysisDialog::ShowTable() {
    const int axis = SpeedAxisStart(analysis_.map);
    for (int c = 0; c < kMapColumns; ++c)
        table_->setHorizontalHeaderItem(
            c, new QTableWidgetItem(QString::number(image_[axis + c] * 100)));
    for (int r = 0; r < kMapRows; ++r) {
        table_->setVerticalHeaderItem(r, new QTableWidgetItem(RowCaption(analysis_.map, r)));
        for (int c = 0; c < kMapColumns; ++c) {
            const CellAnalysis& cell = analysis_.Cell(r, c);
            auto* item = new QTableWidgetItem(CellText(cell));
            item->setTextAlignment(Qt::AlignCenter);
            if (cell.Changed()) item->setBackground(kYellow);
            table_->setItem(r, c, item);
        }
    }
}

void AnalysisDialog::ShowSummary() {
    const AnalysisSummary& s = analysis_.summary;
    QString text = Said(language_, Msg::AnalysisSummary)
                       .arg(s.cellsChanged)
                       .arg(s.rowsUsed)
                       .arg(s.rowsRead)
                       .arg(s.rowsOutside)
                       .arg(s.rowsWithoutFrame + s.rowsBadFrame);
    if (s.badLine) {
        // Nothing read at all: the file is not a log; otherwise the rows before the damage count.
        const QString why = s.problem.Text(language_);
        text += QLatin1Char(' ') +
                (s.rowsRead == 0 && *s.badLine <= 2
                     ? Said(language_, Msg::AnalysisUnreadable).arg(why)
                     : Said(language_, Msg::AnalysisDamaged).arg(*s.badLine).arg(why));
    }
    summary_->setText(text);
}

void AnalysisDialog::Apply() {
    result_ = ApplyAnalysis(image_, analysis_);
    emit Applied(*result_);
    accept();
}

}  // namespace fenrola
