/*
 * Runs the analysis of a ride log toward the target for one fuel map on a worker thread and shows
 * its result cell by cell. The chosen map, the limit boxes and the row span feed Analyse, which
 * stops any earlier worker, makes a new Run token and starts a std::thread on copies of its
 * inputs. The worker posts progress and its finished analysis back as queued calls, and any whose
 * Run is no longer running_ is dropped. Finished fills the table, summary and reason lines and
 * enables Apply; Apply asks confirm_ and writes the changes, with or without the estimated cells.
 * The destructor joins the worker.
 */
#include "editor/analysis_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "editor/colours.h"
#include "editor/language.h"
#include "editor/screen_room.h"
#include "lang/analysis_texts.h"
#include "link/qt_text.h"
#include "model/cell_name.h"
#include "model/fuel_maps.h"
#include "model/image_layout.h"

namespace fenrola {
namespace {

// Confidence from low to high; estimates in a tint of their own.
const QColor kLowConfidence(255, 185, 170);
// CellColour blends from the low colour to this one by a cell's confidence.
const QColor kHighConfidence(170, 225, 170);
const QColor kEstimatedColour(195, 215, 255);

// Falls back to the English text of a message the language lacks.
QString Said(int language, AnalysisMsg id) {
    return Q(Pick(language, id).value_or(AnalysisText(id).en));
}

// The editor's row captions of a map.
QString RowCaptionOf(FuelMap map, int row) {
    return QString::fromStdString(RowCaption(map, row));
}

// Formats with the language's locale and a fixed number of decimals, so 0.912 with 2 decimals
// gives 0.91, with the locale's decimal separator.
QString Decimal(int language, double value, int decimals) {
    return LanguageLocale(language).toString(value, 'f', decimals);
}

// An error to the target with its sign: + lean, − rich.
QString Signed(int language, double percent) {
    // A negative error gets a true minus sign and zero or more a plus, so -3.46 shows as "−3.5 %".
    const QString sign = percent < 0 ? QStringLiteral("\u2212") : QStringLiteral("+");
    return sign + Decimal(language, std::abs(percent), 1) + QStringLiteral(" %");
}

// The percent a cell may move in one pass with this source.
int PassLimit(const TargetAnalysis& a) {
    // Wideband analyses use their own limit; every other source uses the general one.
    return a.source == TargetSource::Wideband ? a.limits.maxChangeWidebandPercent
                                              : a.limits.maxChangePercent;
}

// Old → new value (an estimate marked ≈); samples · mean lambda (or the probe's mV); the error
// to the target and a word for a cell limited or left alone. An unvisited cell stays empty.
QString CellText(const TargetCell& c, TargetSource source, int language) {
    // Builds up to three lines. An old 120 becoming 126 from 42 samples at a mean lambda of 0.93
    // and an error of +4.8 reads "120 → 126", "42 · λ 0.93", "+4.8 %". A probe analysis with a
    // probe reading shows millivolts instead, and a cell with samples but no reading shows a dash.
    if (c.verdict == TargetVerdict::Unvisited) return {};
    const QLocale locale = LanguageLocale(language);
    const QString estimate = c.estimated ? QStringLiteral("\u2248") : QString();
    QString text = c.Changed() ? locale.toString(c.oldValue) + QStringLiteral(" \u2192 ") +
                                     estimate + locale.toString(c.newValue)
                               : estimate + locale.toString(c.oldValue);
    if (c.samples > 0) {
        QString reading = QStringLiteral("\u2013");
        if (source == TargetSource::Probe && c.probeMv)
            reading = locale.toString(std::lround(*c.probeMv)) + QStringLiteral(" mV");
        else if (c.lambda)
            reading = QStringLiteral("\u03bb ") + Decimal(language, *c.lambda, 2);
        text +=
            QLatin1Char('\n') + locale.toString(c.samples) + QStringLiteral(" \u00b7 ") + reading;
    }
    // A limited cell's error is beyond one pass anyway: its mark says more in a cell's width. A
    // cell of too few samples has no mean to be off by.
    QString last = c.errorPercent ? Signed(language, *c.errorPercent) : QString();
    // The limited and few-samples marks replace the error line.
    if (c.verdict == TargetVerdict::Limited)
        last = fenrola::Said(language, Msg::AnalysisMarkLimited);
    else if (c.verdict == TargetVerdict::FewSamples)
        last = fenrola::Said(language, Msg::AnalysisMarkFew);
    if (!last.isEmpty()) text += QLatin1Char('\n') + last;
    return text;
}

// Draws the chosen cell framed, so that its colour still says what became of it.
class FramedSelection : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Paints the cell as unselected and unfocused, so it keeps its own background, then draws a
    // 3-pixel frame in the highlight colour inside a selected cell.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem plain = option;
        plain.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        QStyledItemDelegate::paint(painter, plain, index);
        if (!(option.state & QStyle::State_Selected)) return;
        painter->save();
        painter->setPen(QPen(option.palette.color(QPalette::Highlight), 3));
        painter->drawRect(option.rect.adjusted(1, 1, -2, -2));
        painter->restore();
    }
};

// Unvisited cells keep the table's background and estimated cells get a fixed tint. Others blend
// the two colours by confidence clamped to 0..1: at 0.5, red is 255 − 85 × 0.5 = 212.5, rounded to
// 213, green 205 and blue 170.
std::optional<QColor> CellColour(const TargetCell& c) {
    if (c.verdict == TargetVerdict::Unvisited) return std::nullopt;
    if (c.estimated) return kEstimatedColour;
    const double t = std::clamp(c.confidence, 0.0, 1.0);
    const auto channel = [t](int low, int high) {
        return static_cast<int>(std::lround(low + (high - low) * t));
    };
    return QColor(channel(kLowConfidence.red(), kHighConfidence.red()),
                  channel(kLowConfidence.green(), kHighConfidence.green()),
                  channel(kLowConfidence.blue(), kHighConfidence.blue()));
}

// The change that is the largest share of its cell's value (a cell at 0 counts as 1).
std::optional<CellChange> Largest(const std::vector<CellChange>& changes) {
    std::optional<CellChange> largest;
    // Starting below zero lets the first change be taken even when its step is zero.
    double share = -1;
    for (const CellChange& c : changes) {
        const double s =
            std::abs(c.newValue - c.oldValue) / static_cast<double>(std::max(1, c.oldValue));
        if (s > share) {
            share = s;
            largest = c;
        }
    }
    return largest;
}

}  // namespace

// A null log is replaced by an empty table, and the limits are bounded before any box shows them.
// Without a confirm function, a yes/no message box asks.
AnalysisDialog::AnalysisDialog(int language, std::shared_ptr<const RideLogTable> log,
                               const ParameterImage& image, const TargetSet& targets,
                               const TargetAnalysisLimits& limits, Confirm confirm, QWidget* parent)
    : QDialog(parent),
      language_(language),
      log_(log ? std::move(log) : std::make_shared<const RideLogTable>()),
      image_(image),
      targets_(targets),
      limits_(Bounded(limits)),
      confirm_(std::move(confirm)),
      analyser_([](const RideLogTable& table, const ParameterImage& set, const TargetSet& t,
                   FuelMap map, const TargetAnalysisLimits& l, const AnalysisProgress& progress,
                   LogRowSpan span) {
          return AnalyseTowardTarget(table, set, t, map, l, progress, span);
      }) {
    setObjectName(QStringLiteral("AnalysisDialog"));
    setWindowTitle(fenrola::Said(language, Msg::AnalysisTitle));
    if (!confirm_) {
        confirm_ = [this](const QString& text) {
            return QMessageBox::question(this, windowTitle(), text) == QMessageBox::Yes;
        };
    }

    auto* top = new QGridLayout;
    auto* map_label = new QLabel(fenrola::Said(language, Msg::AnalysisMap), this);
    map_ = new QComboBox(this);
    map_->setObjectName(QStringLiteral("ComboAnalysisMap"));
    for (const FuelMapDef& map : kFuelMapDefs)
        map_->addItem(fenrola::Said(language, map.title), static_cast<int>(map.id));
    map_label->setBuddy(map_);
    top->addWidget(map_label, 0, 0);
    top->addWidget(map_, 0, 1);
    auto* defaults = new QPushButton(fenrola::Said(language, Msg::AnalysisDefaults), this);
    defaults->setObjectName(QStringLiteral("ButtonAnalysisDefaults"));
    defaults->setAutoDefault(false);
    top->addWidget(defaults, 1, 1);
    estimates_ = new QCheckBox(Said(language, AnalysisMsg::ApplyEstimates), this);
    estimates_->setObjectName(QStringLiteral("CheckAnalysisEstimates"));
    top->addWidget(estimates_, 2, 0, 1, 2);
    top->setColumnMinimumWidth(2, 12);
    top->setColumnMinimumWidth(5, 12);
    top->setColumnStretch(8, 1);
    // Each box's range runs from the lowest to the highest allowed limit, divided by its scale.
    const TargetAnalysisLimits& lo = kTargetLimitsLowest;
    const TargetAnalysisLimits& hi = kTargetLimitsHighest;
    // Each box is tied to one field of the limits through a member pointer. It shows the field
    // divided by its scale and Limits multiplies back, so an afterStartMs of 5000 shows as 5 s and
    // reads back as 5000.
    const struct {
        const char* name;
        QString caption;
        int TargetAnalysisLimits::*field;
        int scale;
        const char* suffix;
        int row, column;
    } boxes[] = {
        {"SpinAnalysisChange", fenrola::Said(language, Msg::AnalysisLimitChange),
         &TargetAnalysisLimits::maxChangePercent, 1, " %", 0, 3},
        {"SpinAnalysisChangeWideband", Said(language, AnalysisMsg::LimitChangeWideband),
         &TargetAnalysisLimits::maxChangeWidebandPercent, 1, " %", 1, 3},
        {"SpinAnalysisSamples", fenrola::Said(language, Msg::AnalysisLimitSamples),
         &TargetAnalysisLimits::minSamples, 1, "", 2, 3},
        {"SpinAnalysisCoolant", fenrola::Said(language, Msg::AnalysisLimitCoolant),
         &TargetAnalysisLimits::minCoolantC, 1, " \u00b0C", 3, 3},
        {"SpinAnalysisThrottle", fenrola::Said(language, Msg::AnalysisLimitThrottle),
         &TargetAnalysisLimits::maxThrottleRate, 1, " %/s", 4, 3},
        {"SpinAnalysisAccelHold", Said(language, AnalysisMsg::LimitAccelHold),
         &TargetAnalysisLimits::afterAccelMs, 1, " ms", 0, 6},
        {"SpinAnalysisAfterStart", Said(language, AnalysisMsg::LimitAfterStart),
         &TargetAnalysisLimits::afterStartMs, 1000, " s", 1, 6},
        {"SpinAnalysisDelay", Said(language, AnalysisMsg::LimitDelay),
         &TargetAnalysisLimits::delayMsRpm, 1000, " ms", 2, 6},
        {"SpinAnalysisDelaySensor", Said(language, AnalysisMsg::LimitDelaySensor),
         &TargetAnalysisLimits::delayConstantMs, 1, " ms", 3, 6},
    };
    for (const auto& b : boxes) {
        auto* caption = new QLabel(b.caption, this);
        auto* box = new QSpinBox(this);
        box->setObjectName(QString::fromLatin1(b.name));
        box->setRange(lo.*b.field / b.scale, hi.*b.field / b.scale);
        box->setSuffix(Q(b.suffix));
        // Each value analyses the log again: only once it is typed whole.
        box->setKeyboardTracking(false);
        caption->setBuddy(box);
        top->addWidget(caption, b.row, b.column);
        top->addWidget(box, b.row, b.column + 1);
        limit_boxes_.push_back({box, b.field, b.scale});
    }

    auto* legend = new QLabel(Said(language, AnalysisMsg::Legend), this);
    legend->setObjectName(QStringLiteral("LabelAnalysisLegend"));
    legend->setWordWrap(true);

    table_ = new QTableWidget(kMapRows, kMapColumns, this);
    table_->setObjectName(QStringLiteral("TableAnalysis"));
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setItemDelegate(new FramedSelection(table_));
    // Equal cells filling the dialog, as the editor's grid has them; on a small screen the
    // rows keep their three lines and the table scrolls.
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Rows are never shorter than three text lines plus 6 pixels, the height CellText's three
    // lines need.
    table_->verticalHeader()->setMinimumSectionSize(3 * table_->fontMetrics().lineSpacing() + 6);

    reason_ = new QLabel(this);
    reason_->setObjectName(QStringLiteral("LabelAnalysisCell"));
    reason_->setWordWrap(true);
    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("LabelAnalysisSummary"));
    summary_->setWordWrap(true);

    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("ProgressAnalysis"));
    // The bar counts thousandths, the unit the worker reports in.
    progress_->setRange(0, 1000);
    progress_->setTextVisible(false);
    cancel_ = new QPushButton(fenrola::Said(language, Msg::AnalysisCancel), this);
    cancel_->setObjectName(QStringLiteral("ButtonAnalysisCancel"));
    cancel_->setAutoDefault(false);
    connect(cancel_, &QPushButton::clicked, this, &AnalysisDialog::Cancel);
    auto* running = new QHBoxLayout;
    running->addWidget(progress_, 1);
    running->addWidget(cancel_);

    auto* buttons = new QDialogButtonBox(this);
    apply_ = buttons->addButton(fenrola::Said(language, Msg::AnalysisApply),
                                QDialogButtonBox::AcceptRole);
    apply_->setObjectName(QStringLiteral("ButtonAnalysisApply"));
    QPushButton* close = buttons->addButton(fenrola::Said(language, Msg::AnalysisClose),
                                            QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("ButtonAnalysisClose"));
    connect(apply_, &QPushButton::clicked, this, &AnalysisDialog::Apply);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(legend);
    layout->addWidget(table_, 1);
    layout->addWidget(reason_);
    layout->addWidget(summary_);
    layout->addLayout(running);
    layout->addWidget(buttons);

    // Fills the boxes while built_ is false and before their signals are connected, so no analysis
    // starts yet.
    SetLimits(limits_);
    connect(map_, &QComboBox::currentIndexChanged, this, &AnalysisDialog::Analyse);
    for (const LimitBox& b : limit_boxes_)
        connect(b.box, &QSpinBox::valueChanged, this, [this] {
            if (!setting_limits_) Analyse();
        });
    // Empty braces give the default limits.
    connect(defaults, &QPushButton::clicked, this, [this] { SetLimits({}); });
    // The estimates are in every result: choosing them only changes what Apply writes.
    connect(estimates_, &QCheckBox::toggled, this, &AnalysisDialog::ShowApplicable);
    connect(table_, &QTableWidget::currentCellChanged, this, &AnalysisDialog::ShowCellReason);
    // From here on SetLimits and SetSpan analyse again, and this call runs the first analysis.
    built_ = true;
    Analyse();
    // Smaller screens get the room they have, leaving some for the window manager's frame.
    ResizeWithinScreen(this, QSize(1000, 720));
}

// The worker captures this, so it must be joined before the dialog goes.
AnalysisDialog::~AnalysisDialog() {
    StopWorker();
}

// Asks the running worker to stop and waits for it; the analyser learns of the flag when its
// progress callback returns false.
void AnalysisDialog::StopWorker() {
    if (running_) running_->cancel = true;
    // The worker looks at the flag every few milliseconds of work.
    if (worker_.joinable()) worker_.join();
}

// Only raises the flag without waiting; the worker still posts a result, which Finished shows.
void AnalysisDialog::Cancel() {
    if (running_) running_->cancel = true;
}

// Closing the dialog cancels a running analysis.
void AnalysisDialog::done(int result) {
    Cancel();  // nothing would show the result
    QDialog::done(result);
}

// Analyses the new span at once, with the new title shown.
void AnalysisDialog::SetSpan(LogRowSpan span, const QString& title) {
    span_ = span;
    setWindowTitle(title);
    if (built_) Analyse();
}

// Selecting another map emits currentIndexChanged, which runs Analyse.
void AnalysisDialog::ChooseMap(FuelMap map) {
    map_->setCurrentIndex(map_->findData(static_cast<int>(map)));
}

void AnalysisDialog::SetLimits(const TargetAnalysisLimits& limits) {
    // The boxes are filled from the bounded limits under the guard, then one analysis runs.
    limits_ = Bounded(limits);
    setting_limits_ = true;
    for (const LimitBox& b : limit_boxes_) b.box->setValue(limits_.*b.field / b.scale);
    setting_limits_ = false;
    if (built_) Analyse();  // the constructor analyses once everything is built
}

// Starts from limits_, so fields without a box keep their bounded values.
TargetAnalysisLimits AnalysisDialog::Limits() const {
    TargetAnalysisLimits l = limits_;
    for (const LimitBox& b : limit_boxes_) l.*b.field = b.box->value() * b.scale;
    return l;
}

bool AnalysisDialog::WithEstimates() const {
    return estimates_->isChecked();
}

// A cancelled analysis offers nothing to apply.
std::vector<CellChange> AnalysisDialog::Changes() const {
    if (analysis_.summary.cancelled) return {};
    return TargetChanges(analysis_, image_, WithEstimates());
}

// The previous worker is joined before the new Run replaces running_, so at most one worker runs,
// and results of the old Run are dropped when they arrive.
void AnalysisDialog::Analyse() {
    StopWorker();  // a result for other limits or another map would be stale
    const auto run = std::make_shared<Run>();
    running_ = run;
    apply_->setEnabled(false);
    progress_->setValue(0);
    progress_->setVisible(true);
    cancel_->setVisible(true);
    summary_->setText(fenrola::Said(language_, Msg::AnalysisRunning));
    // The worker has its own copy of the set, the targets and the limits: the dialog may change
    // them.
    worker_ =
        std::thread([this, run, log = log_, span = span_, image = image_, targets = targets_,
                     analyser = analyser_, map = static_cast<FuelMap>(map_->currentData().toInt()),
                     limits = Limits()] {
            // Lives on the worker thread only and holds the last thousandth posted.
            int permille = 0;
            // Posts only when the rounded thousandth grows: a share of 0.0004 rounds to 0 and
            // posts nothing, 0.0016 rounds to 2 and posts. Returning false after Cancel tells the
            // analyser to stop.
            const AnalysisProgress progress = [&](double share) {
                // The window hears of each step of a thousandth once.
                const int now = static_cast<int>(std::lround(share * 1000));
                if (now > permille) {
                    permille = now;
                    QMetaObject::invokeMethod(
                        this, [this, run, now] { Progressed(run, now); }, Qt::QueuedConnection);
                }
                return !run->cancel;
            };
            TargetAnalysis analysis = analyser(*log, image, targets, map, limits, progress, span);
            // The dialog joins this thread before it goes, so it is still there to post to.
            QMetaObject::invokeMethod(
                this,
                [this, run, analysis = std::move(analysis)]() mutable {
                    Finished(run, std::move(analysis));
                },
                Qt::QueuedConnection);
        });
}

// Progress of a stopped run is ignored.
void AnalysisDialog::Progressed(const std::shared_ptr<Run>& run, int permille) {
    if (run == running_) progress_->setValue(permille);
}

void AnalysisDialog::Finished(const std::shared_ptr<Run>& run, TargetAnalysis analysis) {
    if (run != running_) return;  // one that was stopped for a newer one
    // running_ is cleared before the result is shown, so Apply can be enabled.
    running_.reset();
    // The worker posts this call as its last act, so the join returns promptly.
    if (worker_.joinable()) worker_.join();  // it has posted its last
    analysis_ = std::move(analysis);
    progress_->setVisible(false);
    cancel_->setVisible(false);
    ShowTable();
    ShowSummary();
    ShowCellReason();
    ShowApplicable();
    emit AnalysisShown();
}

void AnalysisDialog::ShowApplicable() {
    // Apply is enabled only when no analysis runs and the result, with or without estimates as
    // chosen, has changes.
    apply_->setEnabled(!Analysing() && !Changes().empty());
}

// Column headers are the map's speed axis bytes times 100; rows take the editor's captions. Each
// cell gets a new item with its text, colour, italics for estimates and its reason as tool tip,
// replacing the earlier one.
void AnalysisDialog::ShowTable() {
    const int axis = MapDef(analysis_.map).speed_axis;
    for (int c = 0; c < kMapColumns; ++c)
        table_->setHorizontalHeaderItem(
            c, new QTableWidgetItem(LanguageLocale(language_).toString(image_[axis + c] * 100)));
    for (int r = 0; r < kMapRows; ++r) {
        table_->setVerticalHeaderItem(r, new QTableWidgetItem(RowCaptionOf(analysis_.map, r)));
        for (int c = 0; c < kMapColumns; ++c) {
            const TargetCell& cell = analysis_.Cell(r, c);
            auto* item = new QTableWidgetItem(CellText(cell, analysis_.source, language_));
            item->setTextAlignment(Qt::AlignCenter);
            if (const std::optional<QColor> colour = CellColour(cell)) {
                item->setBackground(*colour);
                item->setForeground(Qt::black);  // readable on the light colours in a dark theme
            }
            if (cell.estimated) {
                QFont font = item->font();
                font.setItalic(true);
                item->setFont(font);
            }
            if (cell.verdict != TargetVerdict::Unvisited) item->setToolTip(CellReason(r, c));
            table_->setItem(r, c, item);
        }
    }
}

// An unvisited cell gets its one sentence. Every other cell joins its verdict, its samples and
// weight, what was measured against the target with the error, and the confidence as a percent, so
// 0.734 reads 73. The target is stored in thousandths: 950 reads 0.950.
QString AnalysisDialog::CellReason(int row, int column) const {
    const TargetCell& c = analysis_.Cell(row, column);
    const int language = language_;
    const auto lambda = [language](double value) { return Decimal(language, value, 3); };
    QString verdict;
    switch (c.verdict) {
        case TargetVerdict::Unvisited:
            return fenrola::Said(language, Msg::AnalysisWhyUnvisited);
        case TargetVerdict::Kept:
            verdict = Said(language, AnalysisMsg::WhyKept);
            break;
        case TargetVerdict::Changed:
            verdict = Said(language, AnalysisMsg::WhyChanged).arg(c.oldValue).arg(c.newValue);
            break;
        case TargetVerdict::Limited:
            verdict = Said(language, AnalysisMsg::WhyLimited)
                          .arg(c.oldValue)
                          .arg(c.newValue)
                          .arg(PassLimit(analysis_));
            break;
        case TargetVerdict::FewSamples:
            verdict = Said(language, AnalysisMsg::WhyFew)
                          .arg(Decimal(language, c.weight, 1))
                          .arg(analysis_.limits.minSamples);
            break;
        case TargetVerdict::Estimated:
            verdict =
                c.Changed()
                    ? Said(language, AnalysisMsg::WhyEstimated).arg(c.oldValue).arg(c.newValue)
                    : Said(language, AnalysisMsg::WhyEstimatedKept);
            break;
    }
    QStringList parts{verdict};
    if (c.samples > 0)
        parts << Said(language, AnalysisMsg::Samples)
                     .arg(c.samples)
                     .arg(Decimal(language, c.weight, 1));
    const double target = c.targetMilli / 1000.0;
    const QString error =
        c.errorPercent ? Signed(language, *c.errorPercent) : QStringLiteral("\u2013");
    // Millivolts are shown only in a probe analysis whose cell has both a reading and a target in
    // mV.
    if (analysis_.source == TargetSource::Probe && c.probeMv && c.targetMv) {
        parts << Said(language, AnalysisMsg::MeasuredProbe)
                     .arg(std::lround(*c.probeMv))
                     .arg(*c.targetMv)
                     .arg(lambda(target), error);
    } else if (c.lambda) {
        parts << Said(language, AnalysisMsg::MeasuredLambda)
                     .arg(lambda(*c.lambda), lambda(target), error);
    } else {
        parts << Said(language, AnalysisMsg::TargetOnly).arg(lambda(target));
    }
    parts << Said(language, AnalysisMsg::Confidence).arg(std::lround(c.confidence * 100));
    return parts.join(QLatin1Char(' '));
}

// With no current cell the reason line is cleared; otherwise the cell is named by its map, row and
// speed.
void AnalysisDialog::ShowCellReason() {
    const int row = table_->currentRow(), column = table_->currentColumn();
    if (row < 0 || column < 0) {
        reason_->clear();
        return;
    }
    const QString place = QString::fromStdString(CellName(
        language_, analysis_.map, row, image_[MapDef(analysis_.map).speed_axis + column] * 100));
    reason_->setText(place + QStringLiteral(": ") + CellReason(row, column));
}

// A cancelled analysis shows only that; otherwise the source, row counts, filtered rows and cell
// counts, and any damaged line.
void AnalysisDialog::ShowSummary() {
    const TargetSummary& s = analysis_.summary;
    if (s.cancelled) {
        summary_->setText(fenrola::Said(language_, Msg::AnalysisCancelled));
        return;
    }
    QStringList text;
    text << Said(language_, analysis_.source == TargetSource::Wideband ? AnalysisMsg::SourceWideband
                                                                       : AnalysisMsg::SourceProbe);
    text << Said(language_, AnalysisMsg::SummaryRows)
                .arg(s.rowsRead)
                .arg(s.rowsUsed)
                .arg(s.rowsOutside);
    text << Said(language_, AnalysisMsg::SummaryFiltered)
                .arg(s.rowsCold)
                .arg(s.rowsUnsteady)
                .arg(s.rowsAccel)
                .arg(s.rowsOverrun)
                .arg(s.rowsAfterStart)
                .arg(s.rowsOutOfRange)
                .arg(s.rowsNoReading);
    text << Said(language_, AnalysisMsg::SummaryCells)
                .arg(s.cellsChanged)
                .arg(s.cellsLimited)
                .arg(s.cellsEstimated);
    if (s.badLine) {
        // Nothing read at all: the file is not a log; otherwise the rows before the damage count.
        const QString why = s.problem.Text(language_);
        // No row read and a bad line at 2 or before means the file is not a log; otherwise the
        // line number of the damage is given.
        text << (s.rowsRead == 0 && *s.badLine <= 2
                     ? fenrola::Said(language_, Msg::AnalysisUnreadable).arg(why)
                     : fenrola::Said(language_, Msg::AnalysisDamaged).arg(*s.badLine).arg(why));
    }
    summary_->setText(text.join(QLatin1Char(' ')));
}

// Counts the measured changes by asking again without estimates; the rest of the changes are
// estimates, 0 when they are not chosen. The largest step shows as a percent of its old value, 80
// → 92 giving "+15.0 %", or as a plain number when the old value is 0.
QString AnalysisDialog::ConfirmText() const {
    const std::vector<CellChange> changes = Changes();
    const std::optional<CellChange> largest = Largest(changes);
    if (!largest) return {};
    const std::size_t measured = TargetChanges(analysis_, image_, false).size();
    const int step = largest->newValue - largest->oldValue;
    const QString sign = step > 0 ? QStringLiteral("+") : QStringLiteral("\u2212");
    const QString change =
        largest->oldValue > 0
            ? sign + Decimal(language_, std::abs(step) * 100.0 / largest->oldValue, 1) +
                  QStringLiteral(" %")
            : sign + QString::number(std::abs(step));
    const QString place = QString::fromStdString(
        CellName(language_, largest->map, largest->row,
                 image_[MapDef(largest->map).speed_axis + largest->column] * 100));
    return Said(language_, AnalysisMsg::Confirm)
        .arg(measured)
        .arg(changes.size() - measured)
        .arg(place)
        .arg(largest->oldValue)
        .arg(largest->newValue)
        .arg(change);
}

void AnalysisDialog::Apply() {
    // Nothing is written while analysing, without changes, or when the confirmation is refused.
    if (Analysing() || Changes().empty() || !confirm_(ConfirmText())) return;
    // The applied result is kept and sent to listeners before the dialog closes as accepted.
    result_ = ApplyTargetAnalysis(image_, analysis_, WithEstimates());
    emit Applied(*result_);
    accept();
}

}  // namespace fenrola
