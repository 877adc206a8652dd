#include "viewer/histogram_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "link/qt_text.h"
#include "viewer/log_columns.h"
#include "viewer/log_viewer.h"

namespace fenrola {

namespace {
constexpr int kFewestBins = 2, kMostBins = 500;

QString Number(double value) {
    return QString::number(value, 'f',
                           std::abs(value) >= 100 || value == std::round(value) ? 0 : 2);
}
}  // namespace

HistogramWindow::HistogramWindow(LogViewer* viewer, int language)
    : QWidget(viewer, Qt::Window), viewer_(viewer), language_(language) {
    setObjectName(QStringLiteral("HistogramWindow"));
    resize(760, 480);
    channel_label_ = new QLabel();
    bins_label_ = new QLabel();
    channel_ = new QComboBox();
    channel_->setObjectName(QStringLiteral("HistogramChannel"));
    bins_ = new QSpinBox();
    bins_->setObjectName(QStringLiteral("HistogramBins"));
    bins_->setRange(kFewestBins, kMostBins);
    bins_->setValue(kDefaultBins);
    channel_label_->setBuddy(channel_);
    bins_label_->setBuddy(bins_);
    auto* choosers = new QHBoxLayout();
    choosers->addWidget(channel_label_);
    choosers->addWidget(channel_, 1);
    choosers->addWidget(bins_label_);
    choosers->addWidget(bins_);
    plot_ = new HistogramPlot();
    summary_ = new QLabel();
    summary_->setObjectName(QStringLiteral("HistogramSummary"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(choosers);
    layout->addWidget(plot_, 1);
    layout->addWidget(summary_);

    connect(channel_, &QComboBox::currentIndexChanged, this, &HistogramWindow::Refresh);
    connect(bins_, &QSpinBox::valueChanged, this, &HistogramWindow::Refresh);
    connect(viewer_, &LogViewer::ShownRowsChanged, this, &HistogramWindow::Refresh);
    Retranslate();
}

QString HistogramWindow::Text(ScatterMsg id) const {
    return Q(Pick(language_, id).value_or(ScatterText(id).en));
}

void HistogramWindow::SetLanguage(int language) {
    language_ = language;
    Retranslate();
    Refresh();
}

void HistogramWindow::Retranslate() {
    setWindowTitle(Text(ScatterMsg::HistogramTitle));
    channel_label_->setText(Text(ScatterMsg::Channel));
    bins_label_->setText(Text(ScatterMsg::Bins));
    for (int i = 0; i < channel_->count(); ++i) {
        const RideLogColumn* column =
            FindRideLogColumn(channel_->itemData(i).toString().toStdString());
        if (column) channel_->setItemText(i, Said(language_, column->caption));
    }
}

QString HistogramWindow::Channel() const {
    return channel_->currentData().toString();
}

QString HistogramWindow::SummaryText() const {
    return summary_->text();
}

void HistogramWindow::FillChooser() {
    const QSignalBlocker quiet(channel_);
    const QString before = Channel();
    channel_->clear();
    for (const RideLogColumn& column : kRideLogColumnTable) {
        if (!Plotted(column) || table_->Column(column.id) < 0) continue;
        channel_->addItem(Said(language_, column.caption), Q(column.name));
    }
    // The same channel in the next log; the speed at first.
    int i = channel_->findData(before);
    if (i < 0) i = channel_->findData(Q(RideLogColumnOf(LogColumnId::Rpm).name));
    channel_->setCurrentIndex(std::max(i, 0));
}

void HistogramWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    Refresh();
}

void HistogramWindow::closeEvent(QCloseEvent* event) {
    table_.reset();
    columns_.clear();
    plot_->SetHistogram({}, {}, {});
    QWidget::closeEvent(event);
}

void HistogramWindow::Refresh() {
    std::shared_ptr<const RideLogTable> table = viewer_->SharedTable();
    if (!table || !isVisible()) return;
    if (table != table_ || table->columns != columns_) {
        table_ = table;
        columns_ = table->columns;
        FillChooser();
    }
    const RowRange rows = viewer_->ShownRows();
    const int column = table_->Column(Channel().toStdString());
    Histogram h = column >= 0 ? CountValues(*table_, column, rows.first, rows.end, bins_->value())
                              : Histogram{};
    const RideLogColumn* info = FindRideLogColumn(Channel().toStdString());
    summary_->setText(h.rows == 0 ? Text(ScatterMsg::NoRows)
                                  : Text(ScatterMsg::Summary)
                                        .arg(QString::number(h.rows), Number(h.mean), Number(h.min),
                                             Number(h.max)));
    plot_->SetHistogram(std::move(h), info ? Said(language_, info->caption) : QString(),
                        Text(ScatterMsg::Rows));
}

}  // namespace fenrola
