/*
 * Shows the live tuning analysis of one fuel map as a fixed grid with a map chooser and Apply and
 * Clear buttons, all forwarded to callbacks the owner sets. The grid's items are made once in the
 * constructor; Show rewrites the headers from the map's definition and the image, then every
 * cell's text, tooltip and colours. Retranslate sets every text, including the axes and source
 * captions, which depend on the map and source Show last received, so Show ends by calling it.
 */
#include "app/live_tuning_window.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "lang/live_tuning_texts.h"
#include "link/qt_text.h"

namespace fenrola {
namespace {

// An error this far from the target (percent) gets the full tint.
constexpr double kFullTintPercent = 10;

QString Text(int language, LiveTuningMsg id) {
    return Q(Pick(language, id).value_or(""));
}

// Lean cells in red, rich ones in blue, the stronger the further from the target.
QColor Tint(double error_percent) {
    const double share = std::min(1.0, std::abs(error_percent) / kFullTintPercent);
    const int fade = static_cast<int>(std::lround(255 - 150 * share));
    return error_percent > 0 ? QColor(255, fade, fade) : QColor(fade, fade, 255);
}

QString Decimal(double value, int decimals) {
    return QString::number(value, 'f', decimals);
}

}  // namespace

LiveTuningWindow::LiveTuningWindow(int language, QWidget* parent)
    : QWidget(parent, Qt::Window), language_(language) {
    setObjectName(QStringLiteral("FormLiveTuning"));
    map_caption_ = new QLabel(this);
    map_ = new QComboBox(this);
    map_->setObjectName(QStringLiteral("ComboLiveTuningMap"));
    map_caption_->setBuddy(map_);
    // Three empty entries whose texts Retranslate fills; entry i stands for kFuelMaps[i], so their
    // order must match.
    for (int i = 0; i < 3; ++i) map_->addItem(QString());
    axes_ = new QLabel(this);
    axes_->setObjectName(QStringLiteral("LabelLiveTuningAxes"));
    source_ = new QLabel(this);
    source_->setObjectName(QStringLiteral("LabelLiveTuningSource"));
    table_ = new QTableWidget(kMapRows, kMapColumns, this);
    table_->setObjectName(QStringLiteral("TableLiveTuning"));
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Every cell gets its item here, which ShowCell relies on when it reads table_->item without a
    // null check.
    for (int r = 0; r < kMapRows; ++r)
        for (int c = 0; c < kMapColumns; ++c) {
            auto* item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignCenter);
            table_->setItem(r, c, item);
        }
    apply_ = new QPushButton(this);
    apply_->setObjectName(QStringLiteral("ButtonLiveTuningApply"));
    clear_ = new QPushButton(this);
    clear_->setObjectName(QStringLiteral("ButtonLiveTuningClear"));

    auto* top = new QHBoxLayout;
    top->addWidget(map_caption_);
    top->addWidget(map_);
    top->addStretch();
    top->addWidget(source_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(apply_);
    buttons->addWidget(clear_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(axes_);
    layout->addWidget(table_);
    layout->addLayout(buttons);
    resize(720, 420);

    connect(map_, &QComboBox::currentIndexChanged, this, [this] {
        // A choice in one map means nothing in another.
        table_->clearSelection();
        if (MapChanged) MapChanged();
    });
    connect(apply_, &QPushButton::clicked, this, [this] {
        if (ApplyClicked) ApplyClicked();
    });
    connect(clear_, &QPushButton::clicked, this, [this] {
        if (ClearClicked) ClearClicked();
    });
    // At this point shown_map_ and shown_source_ still hold their first values, so the axes and
    // source captions show those until the first Show.
    Retranslate(language);
}

FuelMap LiveTuningWindow::Map() const {
    // The clamp turns an index of -1, the combo with no current entry, into the first map.
    return kFuelMaps[static_cast<std::size_t>(std::clamp(map_->currentIndex(), 0, 2))];
}

std::array<bool, kMapSize> LiveTuningWindow::Chosen() const {
    std::array<bool, kMapSize> chosen{};
    // The flag array is row-major: a selected cell at row r and column c sets entry r *
    // kMapColumns + c.
    for (const QModelIndex& index : table_->selectionModel()->selectedIndexes())
        chosen[static_cast<std::size_t>(index.row() * kMapColumns + index.column())] = true;
    return chosen;
}

void LiveTuningWindow::Show(const TargetAnalysis& analysis, const ParameterImage& image) {
    shown_map_ = analysis.map;
    shown_source_ = analysis.source;
    const FuelMapDef& def = MapDef(analysis.map);
    QStringList rows, columns;
    for (const int percent : def.rows) rows << QString::number(percent);
    for (int c = 0; c < kMapColumns; ++c)
        columns << QString::number(image[def.speed_axis + c] * 100);
    table_->setVerticalHeaderLabels(rows);
    table_->setHorizontalHeaderLabels(columns);
    for (int r = 0; r < kMapRows; ++r)
        for (int c = 0; c < kMapColumns; ++c) ShowCell(r, c, analysis.Cell(r, c), analysis.source);
    // Retranslate comes last because the axes and source captions follow the map and source stored
    // just above.
    Retranslate(language_);
}

void LiveTuningWindow::ShowCell(int row, int column, const TargetCell& cell, TargetSource source) {
    QTableWidgetItem* item = table_->item(row, column);
    // A cell with no samples is blanked completely, tint and text colour included, so nothing from
    // an earlier analysis stays on it.
    if (cell.samples == 0) {
        item->setText(QString());
        item->setToolTip(QString());
        item->setData(Qt::BackgroundRole, QVariant());
        item->setData(Qt::ForegroundRole, QVariant());
        return;
    }
    const int language = language_;
    QStringList tip;
    tip << Text(language, LiveTuningMsg::TipHits).arg(cell.samples).arg(Decimal(cell.weight, 1));
    // The lambda line needs the wideband source and a lambda in the cell; otherwise the probe line
    // appears only when both the probe reading and its target exist.
    if (source == TargetSource::Wideband && cell.lambda) {
        tip << Text(language, LiveTuningMsg::TipLambda)
                   .arg(Decimal(*cell.lambda, 3), Decimal(cell.targetMilli / 1000.0, 3));
    } else if (cell.probeMv && cell.targetMv) {
        tip << Text(language, LiveTuningMsg::TipProbe)
                   .arg(Decimal(*cell.probeMv, 0))
                   .arg(*cell.targetMv);
    }
    if (cell.errorPercent)
        tip << Text(language, LiveTuningMsg::TipError).arg(Decimal(*cell.errorPercent, 1));
    tip << Text(language, LiveTuningMsg::TipChange).arg(cell.oldValue).arg(cell.newValue);
    if (cell.verdict == TargetVerdict::Limited) tip << Text(language, LiveTuningMsg::TipLimited);
    if (cell.verdict == TargetVerdict::FewSamples) tip << Text(language, LiveTuningMsg::TipFew);
    item->setText(QString::number(cell.newValue));
    item->setToolTip(tip.join(QLatin1Char('\n')));
    if (cell.errorPercent) {
        item->setBackground(Tint(*cell.errorPercent));
    } else {
        item->setData(Qt::BackgroundRole, QVariant());
    }
    // Too few samples: the set's own value, greyed, until the cell has enough.
    item->setForeground(cell.verdict == TargetVerdict::FewSamples ? QColor(Qt::gray)
                                                                  : QColor(Qt::black));
}

void LiveTuningWindow::Retranslate(int language) {
    language_ = language;
    setWindowTitle(Text(language, LiveTuningMsg::Title));
    map_caption_->setText(Text(language, LiveTuningMsg::Map));
    map_->setItemText(0, Text(language, LiveTuningMsg::MapTp14));
    map_->setItemText(1, Text(language, LiveTuningMsg::MapTp23));
    map_->setItemText(2, Text(language, LiveTuningMsg::MapIap));
    axes_->setText(Text(language, MapDef(shown_map_).load == MapLoad::Throttle
                                      ? LiveTuningMsg::AxesThrottle
                                      : LiveTuningMsg::AxesPressure));
    source_->setText(Text(language, shown_source_ == TargetSource::Wideband
                                        ? LiveTuningMsg::SourceWideband
                                        : LiveTuningMsg::SourceProbe));
    apply_->setText(Text(language, LiveTuningMsg::Apply));
    clear_->setText(Text(language, LiveTuningMsg::Clear));
}

}  // namespace fenrola
