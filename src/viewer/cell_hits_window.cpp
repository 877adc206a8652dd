/*
 * Shows, for each cell of a chosen fuel map, how long and how often the log rows the viewer shows
 * stayed there, with mean mixture and error to target. A change of map or of shown rows marks the
 * counts stale and calls Recount. Recount counts only when the window is visible, then calls Fill
 * to rebuild every table item. A change of tint or language only refills from the counts already
 * held.
 */
#include "viewer/cell_hits_window.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "lang/cell_hits_texts.h"
#include "link/language_locale.h"
#include "link/qt_text.h"
#include "model/cell_name.h"
#include "viewer/log_viewer.h"

namespace fenrola {
namespace {

// An error this far from the target takes the strongest tint.
constexpr double kFullTintError = 15;

// Falls back to the English text when the language gives none.
QString Text(int language, CellHitsMsg id) {
    return Q(Pick(language, id).value_or(CellHitsText(id).en));
}

// Seconds below a minute with a tenth, "m:ss" above.
QString Duration(int language, double ms) {
    const double seconds = ms / 1000;
    if (seconds < 60)
        return LanguageLocale(language).toString(seconds, 'f', 1) + QStringLiteral(" s");
    // Above a minute, the seconds are rounded whole: 75 400 ms gives 75 s and "1:15".
    const auto whole = static_cast<long long>(std::lround(seconds));
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

// An error to the target with its sign: + lean, − rich.
QString Signed(int language, double percent) {
    // The sign is built here from the magnitude, so zero shows as "+" and the locale adds no sign
    // of its own.
    const QString sign = percent < 0 ? QStringLiteral("\u2212") : QStringLiteral("+");
    return sign + LanguageLocale(language).toString(std::abs(percent), 'f', 1) +
           QStringLiteral(" %");
}

QString Mixture(int language, TargetSource source, double mean) {
    return source == TargetSource::Wideband
               ? QStringLiteral("λ ") + LanguageLocale(language).toString(mean, 'f', 3)
               : QString::number(std::lround(mean)) + QStringLiteral(" mV");
}

// White to orange by the share of the time; lean red, rich blue by the error.
QColor TimeTint(double share) {
    const double s = std::clamp(share, 0.0, 1.0);
    // Green falls by 0.45 and blue by 0.85. A share of 1 gives (1, 0.55, 0.15), orange, and 0
    // gives white.
    return QColor::fromRgbF(1.0f, static_cast<float>(1 - 0.45 * s),
                            static_cast<float>(1 - 0.85 * s));
}
QColor ErrorTint(double percent) {
    // An error of 7.5 % gives s 0.5 and strong 0.65, a light red (1, 0.65, 0.65). Errors of 15 %
    // or more all take the strongest tint.
    const double s = std::clamp(std::abs(percent) / kFullTintError, 0.0, 1.0);
    const auto strong = static_cast<float>(1 - 0.7 * s);
    return percent >= 0 ? QColor::fromRgbF(1.0f, strong, strong)
                        : QColor::fromRgbF(strong, strong, 1.0f);
}

}  // namespace

CellHitsWindow::CellHitsWindow(LogViewer& viewer, int language)
    : QWidget(&viewer, Qt::Window), viewer_(viewer), language_(language) {
    setObjectName(QStringLiteral("CellHits"));
    map_caption_ = new QLabel();
    map_ = new QComboBox();
    map_->setObjectName(QStringLiteral("CellHitsMap"));
    // Each language's names whole, not the first one's width.
    map_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    map_caption_->setBuddy(map_);
    tint_caption_ = new QLabel();
    tint_ = new QComboBox();
    tint_->setObjectName(QStringLiteral("CellHitsTint"));
    tint_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    tint_caption_->setBuddy(tint_);
    source_ = new QLabel();
    auto* choices = new QHBoxLayout();
    choices->addWidget(map_caption_);
    choices->addWidget(map_);
    choices->addSpacing(12);
    choices->addWidget(tint_caption_);
    choices->addWidget(tint_);
    choices->addStretch(1);
    choices->addWidget(source_);

    table_ = new QTableWidget(kMapRows, kMapColumns);
    table_->setObjectName(QStringLiteral("CellHitsTable"));
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Room for the three lines a cell may hold: time and samples, mixture, error.
    table_->verticalHeader()->setMinimumSectionSize(3 * table_->fontMetrics().lineSpacing() + 6);
    totals_ = new QLabel();
    totals_->setObjectName(QStringLiteral("CellHitsTotals"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(choices);
    layout->addWidget(table_, 1);
    layout->addWidget(totals_);
    resize(960, 660);  // ten rows of three lines without a scroll bar

    // The combo boxes are filled before any connection exists, so filling them starts no count.
    Retranslate();
    connect(map_, &QComboBox::currentIndexChanged, this, [this] {
        stale_ = true;
        Recount();
    });
    // The tint changes only colours, so refilling from the held counts is enough. A map change
    // needs a recount, because the counts belong to one map.
    connect(tint_, &QComboBox::currentIndexChanged, this, &CellHitsWindow::Fill);
    connect(&viewer_, &LogViewer::ShownRowsChanged, this, [this] {
        stale_ = true;
        Recount();
    });
}

QString CellHitsWindow::Said(CellHitsMsg id) const {
    return Text(language_, id);
}

void CellHitsWindow::SetLanguage(int language) {
    language_ = language;
    Retranslate();
    Fill();
}

void CellHitsWindow::Retranslate() {
    setWindowTitle(Said(CellHitsMsg::Title));
    map_caption_->setText(Said(CellHitsMsg::Map));
    tint_caption_->setText(Said(CellHitsMsg::TintBy));
    // Clearing and refilling the boxes would emit currentIndexChanged, which would recount or
    // refill halfway through. The blockers silence that, and the indices taken before are
    // restored; an empty box's -1 counts as 0.
    const QSignalBlocker quiet_map(map_);
    const QSignalBlocker quiet_tint(tint_);
    const int map = std::max(0, map_->currentIndex());
    const int tint = std::max(0, tint_->currentIndex());
    map_->clear();
    // Map and SetMap rely on an item's index being both its FuelMap value and its place in
    // kFuelMaps, so this order must match both.
    for (const CellHitsMsg id : {CellHitsMsg::MapTp14, CellHitsMsg::MapTp23, CellHitsMsg::MapIap})
        map_->addItem(Said(id));
    map_->setCurrentIndex(map);
    tint_->clear();
    tint_->addItem(Said(CellHitsMsg::TintTime));
    tint_->addItem(Said(CellHitsMsg::TintError));
    tint_->setCurrentIndex(tint);
}

void CellHitsWindow::SetMap(FuelMap map) {
    map_->setCurrentIndex(static_cast<int>(map));
}

FuelMap CellHitsWindow::Map() const {
    return kFuelMaps[static_cast<std::size_t>(std::max(0, map_->currentIndex()))];
}

void CellHitsWindow::SetTint(Tint tint) {
    tint_->setCurrentIndex(tint == Tint::Time ? 0 : 1);
}

CellHitsWindow::Tint CellHitsWindow::TintBy() const {
    return tint_->currentIndex() == 1 ? Tint::Error : Tint::Time;
}

void CellHitsWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    Recount();
}

void CellHitsWindow::Recount() {
    // A hidden window counts when it is shown: a long span is not counted for nobody.
    if (!isVisible() || !stale_) return;
    stale_ = false;
    const LogViewSet set = viewer_.CurrentSet();
    // The image is kept with the counts, so headers and tips read the speed axis the counts were
    // made with.
    image_ = set.image;
    const RowRange rows = viewer_.ShownRows();
    shown_rows_ = rows.end - rows.first;
    hits_ = CountCellHits(viewer_.Table(), rows.first, rows.end, image_, set.targets, Map());
    Fill();
}

void CellHitsWindow::Fill() {
    // The counted map, not the box, drives the headers. A tint change while hidden refills without
    // recounting, and the headers then still match the cells.
    const FuelMap map = hits_.map;
    const int axis = MapDef(map).speed_axis;
    for (int c = 0; c < kMapColumns; ++c)
        table_->setHorizontalHeaderItem(
            c, new QTableWidgetItem(Q(GroupedNumber(language_, image_[axis + c] * 100))));
    for (int r = 0; r < kMapRows; ++r)
        table_->setVerticalHeaderItem(r, new QTableWidgetItem(Q(RowCaption(map, r))));
    double longest = 0;
    // Time tints scale by the longest cell, not the total, so the busiest cell is fully orange:
    // cells of 2 s and 8 s get shares 0.25 and 1.
    for (const CellHit& h : hits_.cells) longest = std::max(longest, h.ms);
    const bool by_error = TintBy() == Tint::Error;
    for (int r = 0; r < kMapRows; ++r) {
        for (int c = 0; c < kMapColumns; ++c) {
            const CellHit& h = hits_.Cell(r, c);
            auto* item = new QTableWidgetItem();
            item->setTextAlignment(Qt::AlignCenter);
            if (h.samples > 0) {
                QStringList lines{Duration(language_, h.ms) + QStringLiteral(" · ") +
                                  LanguageLocale(language_).toString(h.samples)};
                if (h.mean) lines << Mixture(language_, hits_.source, *h.mean);
                if (h.errorPercent) lines << Signed(language_, *h.errorPercent);
                item->setText(lines.join(QLatin1Char('\n')));
                item->setToolTip(CellTip(r, c));
                // Cells without samples stay blank and untinted. Without a positive longest time,
                // time tinting is skipped, which avoids a division by zero.
                const bool tinted = by_error ? h.errorPercent.has_value() : longest > 0;
                if (tinted) {
                    item->setBackground(by_error ? ErrorTint(*h.errorPercent)
                                                 : TimeTint(h.ms / longest));
                    item->setForeground(Qt::black);  // readable on the light tints in a dark theme
                }
            }
            // setItem takes ownership of the new item and deletes the one it replaces, so each
            // refill leaks nothing.
            table_->setItem(r, c, item);
        }
    }
    source_->setText(Said(hits_.source == TargetSource::Wideband ? CellHitsMsg::SourceWideband
                                                                 : CellHitsMsg::SourceProbe));
    totals_->setText(
        Said(CellHitsMsg::Totals)
            .arg(Duration(language_, hits_.totalMs))
            .arg(LanguageLocale(language_).toString(hits_.totalSamples))
            .arg(LanguageLocale(language_).toString(static_cast<qulonglong>(shown_rows_))));
}

QString CellHitsWindow::CellTip(int row, int column) const {
    const CellHit& h = hits_.Cell(row, column);
    const QLocale locale = LanguageLocale(language_);
    const int speed = image_[MapDef(hits_.map).speed_axis + column] * 100;
    // The cell's share of all counted time in percent, 0 when nothing was counted.
    const double share = hits_.totalMs > 0 ? h.ms * 100 / hits_.totalMs : 0;
    QStringList lines{
        Q(CellName(language_, hits_.map, row, speed)),
        Said(CellHitsMsg::TipTime).arg(Duration(language_, h.ms), locale.toString(share, 'f', 1)),
        Said(CellHitsMsg::TipSamples).arg(locale.toString(h.samples), locale.toString(h.readings))};
    const QString target = locale.toString(h.targetMilli / 1000.0, 'f', 3);
    if (h.mean) {
        lines << (hits_.source == TargetSource::Wideband
                      ? Said(CellHitsMsg::TipLambda).arg(locale.toString(*h.mean, 'f', 3), target)
                      : Said(CellHitsMsg::TipProbe)
                            .arg(QString::number(std::lround(*h.mean)), target));
    }
    if (h.errorPercent)
        lines << Said(CellHitsMsg::TipError).arg(Signed(language_, *h.errorPercent));
    return lines.join(QLatin1Char('\n'));
}

QString CellHitsWindow::Totals() const {
    return totals_->text();
}

QString CellHitsWindow::Source() const {
    return source_->text();
}

}  // namespace fenrola
