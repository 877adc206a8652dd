#include "editor/analysis_dialog.h"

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
#include <cmath>
#include <cstdlib>
#include <utility>

#include "editor/colours.h"
#include "editor/language.h"
#include "editor/screen_room.h"
#include "link/qt_text.h"
#include "model/fuel_maps.h"
#include "model/image_layout.h"

namespace fenrola {
namespace {

const QColor kLimitedColour(255, 165, 0);
const QColor kLeftAloneColour(211, 211, 211);

// The editor's row captions of a map.
QString RowCaptionOf(FuelMap map, int row) {
    return QString::fromStdString(RowCaption(map, row));
}

// Old → new value; usable (of all, when some were not) samples and mean lambda; a word for a
// cell limited or left alone. An unvisited cell stays empty.
QString CellText(const CellAnalysis& c, int language) {
    if (c.verdict == CellVerdict::Unvisited) return {};
    // Grouped as the window's language groups numbers.
    const QLocale locale = LanguageLocale(language);
    const auto number = [&locale](int value) { return locale.toString(value); };
    const QString value = c.Changed()
                              ? number(c.oldValue) + QStringLiteral(" \u2192 ") + number(c.newValue)
                              : number(c.oldValue);
    const QString counts = c.usable == c.samples
                               ? number(c.samples)
                               : number(c.usable) + QLatin1Char('/') + number(c.samples);
    const QString lambda = c.meanLambdaMv ? number(*c.meanLambdaMv) : QStringLiteral("\u2013");
    QString text = value + QLatin1Char('\n') + counts + QStringLiteral(" \u00b7 ") + lambda;
    switch (c.verdict) {
        case CellVerdict::Limited:
            return text + QLatin1Char('\n') + Said(language, Msg::AnalysisMarkLimited);
        case CellVerdict::FewSamples:
            return text + QLatin1Char('\n') + Said(language, Msg::AnalysisMarkFew);
        case CellVerdict::Cold:
            return text + QLatin1Char('\n') + Said(language, Msg::AnalysisMarkCold);
        case CellVerdict::Unsteady:
            return text + QLatin1Char('\n') + Said(language, Msg::AnalysisMarkUnsteady);
        default:
            return text;
    }
}

// Draws the chosen cell framed, so that its colour still says what became of it.
class FramedSelection : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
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

std::optional<QColor> CellColour(const CellAnalysis& c) {
    if (c.verdict == CellVerdict::Limited) return kLimitedColour;
    if (c.Changed()) return kYellow;
    if (c.LeftAlone()) return kLeftAloneColour;
    return std::nullopt;
}

}  // namespace

AnalysisDialog::AnalysisDialog(int language, std::shared_ptr<const RideLogTable> log,
                               const ParameterImage& image, const AnalysisLimits& limits,
                               Confirm confirm, QWidget* parent)
    : QDialog(parent),
      language_(language),
      log_(log ? std::move(log) : std::make_shared<const RideLogTable>()),
      image_(image),
      confirm_(std::move(confirm)),
      analyser_([](const RideLogTable& table, const ParameterImage& set, FuelMap map,
                   const AnalysisLimits& l, const AnalysisProgress& progress) {
          return AnalyseRideLog(table, set, map, l, progress);
      }) {
    setObjectName(QStringLiteral("AnalysisDialog"));
    setWindowTitle(Said(language, Msg::AnalysisTitle));
    if (!confirm_) {
        confirm_ = [this](const QString& text) {
            return QMessageBox::question(this, windowTitle(), text) == QMessageBox::Yes;
        };
    }

    auto* top = new QGridLayout;
    auto* map_label = new QLabel(Said(language, Msg::AnalysisMap), this);
    map_ = new QComboBox(this);
    map_->setObjectName(QStringLiteral("ComboAnalysisMap"));
    for (const FuelMapDef& map : kFuelMapDefs)
        map_->addItem(Said(language, map.title), static_cast<int>(map.id));
    map_label->setBuddy(map_);
    top->addWidget(map_label, 0, 0);
    top->addWidget(map_, 0, 1);
    auto* defaults = new QPushButton(Said(language, Msg::AnalysisDefaults), this);
    defaults->setObjectName(QStringLiteral("ButtonAnalysisDefaults"));
    defaults->setAutoDefault(false);
    top->addWidget(defaults, 1, 1);
    top->setColumnMinimumWidth(2, 12);
    top->setColumnMinimumWidth(5, 12);
    top->setColumnStretch(8, 1);
    const struct {
        QSpinBox** box;
        const char* name;
        Msg caption;
        int lowest, highest;
        const char* suffix;
        int row, column;
    } limit_boxes[] = {
        {&change_, "SpinAnalysisChange", Msg::AnalysisLimitChange,
         kAnalysisLimitsLowest.maxChangePercent, kAnalysisLimitsHighest.maxChangePercent, " %", 0,
         3},
        {&samples_, "SpinAnalysisSamples", Msg::AnalysisLimitSamples,
         kAnalysisLimitsLowest.minSamples, kAnalysisLimitsHighest.minSamples, "", 1, 3},
        {&coolant_, "SpinAnalysisCoolant", Msg::AnalysisLimitCoolant,
         kAnalysisLimitsLowest.minCoolantC, kAnalysisLimitsHighest.minCoolantC, " \u00b0C", 0, 6},
        {&throttle_, "SpinAnalysisThrottle", Msg::AnalysisLimitThrottle,
         kAnalysisLimitsLowest.maxThrottleRate, kAnalysisLimitsHighest.maxThrottleRate, " %/s", 1,
         6},
    };
    for (const auto& b : limit_boxes) {
        auto* caption = new QLabel(Said(language, b.caption), this);
        auto* box = new QSpinBox(this);
        box->setObjectName(QString::fromLatin1(b.name));
        box->setRange(b.lowest, b.highest);
        box->setSuffix(Q(b.suffix));
        // Each value analyses the log again: only once it is typed whole.
        box->setKeyboardTracking(false);
        caption->setBuddy(box);
        top->addWidget(caption, b.row, b.column);
        top->addWidget(box, b.row, b.column + 1);
        *b.box = box;
    }

    auto* legend = new QLabel(Said(language, Msg::AnalysisLegend), this);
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
    table_->verticalHeader()->setMinimumSectionSize(3 * table_->fontMetrics().lineSpacing() + 6);

    reason_ = new QLabel(this);
    reason_->setObjectName(QStringLiteral("LabelAnalysisCell"));
    reason_->setWordWrap(true);
    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("LabelAnalysisSummary"));
    summary_->setWordWrap(true);

    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("ProgressAnalysis"));
    progress_->setRange(0, 1000);
    progress_->setTextVisible(false);
    cancel_ = new QPushButton(Said(language, Msg::AnalysisCancel), this);
    cancel_->setObjectName(QStringLiteral("ButtonAnalysisCancel"));
    cancel_->setAutoDefault(false);
    connect(cancel_, &QPushButton::clicked, this, &AnalysisDialog::Cancel);
    auto* running = new QHBoxLayout;
    running->addWidget(progress_, 1);
    running->addWidget(cancel_);

    auto* buttons = new QDialogButtonBox(this);
    apply_ = buttons->addButton(Said(language, Msg::AnalysisApply), QDialogButtonBox::AcceptRole);
    apply_->setObjectName(QStringLiteral("ButtonAnalysisApply"));
    QPushButton* close =
        buttons->addButton(Said(language, Msg::AnalysisClose), QDialogButtonBox::RejectRole);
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

    SetLimits(limits);
    connect(map_, &QComboBox::currentIndexChanged, this, &AnalysisDialog::Analyse);
    for (QSpinBox* box : {change_, samples_, coolant_, throttle_})
        connect(box, &QSpinBox::valueChanged, this, [this] {
            if (!setting_limits_) Analyse();
        });
    connect(defaults, &QPushButton::clicked, this, [this] { SetLimits({}); });
    connect(table_, &QTableWidget::currentCellChanged, this, &AnalysisDialog::ShowCellReason);
    built_ = true;
    Analyse();
    // Smaller screens get the room they have, leaving some for the window manager's frame.
    ResizeWithinScreen(this, QSize(940, 700));
}

AnalysisDialog::~AnalysisDialog() {
    StopWorker();
}

void AnalysisDialog::StopWorker() {
    if (running_) running_->cancel = true;
    // The worker looks at the flag every few milliseconds of work.
    if (worker_.joinable()) worker_.join();
}

void AnalysisDialog::Cancel() {
    if (running_) running_->cancel = true;
}

void AnalysisDialog::done(int result) {
    Cancel();  // nothing would show the result
    QDialog::done(result);
}

void AnalysisDialog::ChooseMap(FuelMap map) {
    map_->setCurrentIndex(map_->findData(static_cast<int>(map)));
}

void AnalysisDialog::SetLimits(const AnalysisLimits& limits) {
    const AnalysisLimits l = Bounded(limits);
    setting_limits_ = true;
    change_->setValue(l.maxChangePercent);
    samples_->setValue(l.minSamples);
    coolant_->setValue(l.minCoolantC);
    throttle_->setValue(l.maxThrottleRate);
    setting_limits_ = false;
    if (built_) Analyse();  // the constructor analyses once everything is built
}

AnalysisLimits AnalysisDialog::Limits() const {
    return {.maxChangePercent = change_->value(),
            .minSamples = samples_->value(),
            .minCoolantC = coolant_->value(),
            .maxThrottleRate = throttle_->value()};
}

void AnalysisDialog::Analyse() {
    StopWorker();  // a result for other limits or another map would be stale
    const auto run = std::make_shared<Run>();
    running_ = run;
    apply_->setEnabled(false);
    progress_->setValue(0);
    progress_->setVisible(true);
    cancel_->setVisible(true);
    summary_->setText(Said(language_, Msg::AnalysisRunning));
    // The worker has its own copy of the set and of the limits: the dialog may change them.
    worker_ =
        std::thread([this, run, log = log_, image = image_, analyser = analyser_,
                     map = static_cast<FuelMap>(map_->currentData().toInt()), limits = Limits()] {
            int permille = 0;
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
            LogAnalysis analysis = analyser(*log, image, map, limits, progress);
            // The dialog joins this thread before it goes, so it is still there to post to.
            QMetaObject::invokeMethod(
                this,
                [this, run, analysis = std::move(analysis)]() mutable {
                    Finished(run, std::move(analysis));
                },
                Qt::QueuedConnection);
        });
}

void AnalysisDialog::Progressed(const std::shared_ptr<Run>& run, int permille) {
    if (run == running_) progress_->setValue(permille);
}

void AnalysisDialog::Finished(const std::shared_ptr<Run>& run, LogAnalysis analysis) {
    if (run != running_) return;  // one that was stopped for a newer one
    running_.reset();
    if (worker_.joinable()) worker_.join();  // it has posted its last
    analysis_ = std::move(analysis);
    progress_->setVisible(false);
    cancel_->setVisible(false);
    ShowTable();
    ShowSummary();
    ShowCellReason();
    apply_->setEnabled(!analysis_.summary.cancelled && !analysis_.changes.empty());
    emit AnalysisShown();
}

void AnalysisDialog::ShowTable() {
    const int axis = MapDef(analysis_.map).speed_axis;
    for (int c = 0; c < kMapColumns; ++c)
        table_->setHorizontalHeaderItem(
            c, new QTableWidgetItem(LanguageLocale(language_).toString(image_[axis + c] * 100)));
    for (int r = 0; r < kMapRows; ++r) {
        table_->setVerticalHeaderItem(r, new QTableWidgetItem(RowCaptionOf(analysis_.map, r)));
        for (int c = 0; c < kMapColumns; ++c) {
            const CellAnalysis& cell = analysis_.Cell(r, c);
            auto* item = new QTableWidgetItem(CellText(cell, language_));
            item->setTextAlignment(Qt::AlignCenter);
            if (const std::optional<QColor> colour = CellColour(cell)) {
                item->setBackground(*colour);
                item->setForeground(Qt::black);  // readable on the light colours in a dark theme
            }
            if (cell.verdict != CellVerdict::Unvisited) item->setToolTip(CellReason(r, c));
            table_->setItem(r, c, item);
        }
    }
}

QString AnalysisDialog::CellReason(int row, int column) const {
    const CellAnalysis& c = analysis_.Cell(row, column);
    const AnalysisLimits& l = analysis_.limits;
    switch (c.verdict) {
        case CellVerdict::Unvisited:
            return Said(language_, Msg::AnalysisWhyUnvisited);
        case CellVerdict::Kept:
            return Said(language_, Msg::AnalysisWhyKept).arg(c.usable);
        case CellVerdict::Changed:
            return Said(language_, Msg::AnalysisWhyChanged)
                .arg(c.oldValue)
                .arg(c.newValue)
                .arg(c.usable);
        case CellVerdict::Limited:
            return Said(language_, Msg::AnalysisWhyLimited)
                .arg(c.oldValue)
                .arg(c.suggested)
                .arg(c.newValue)
                .arg(l.maxChangePercent);
        case CellVerdict::FewSamples:
            return Said(language_, Msg::AnalysisWhyFew)
                .arg(c.usable)
                .arg(c.samples)
                .arg(l.minSamples);
        case CellVerdict::Cold:
            return Said(language_, Msg::AnalysisWhyCold)
                .arg(c.cold)
                .arg(c.samples)
                .arg(l.minCoolantC)
                .arg(c.usable)
                .arg(l.minSamples);
        case CellVerdict::Unsteady:
            return Said(language_, Msg::AnalysisWhyUnsteady)
                .arg(c.unsteady)
                .arg(c.samples)
                .arg(l.maxThrottleRate)
                .arg(c.usable)
                .arg(l.minSamples);
    }
    return {};
}

void AnalysisDialog::ShowCellReason() {
    const int row = table_->currentRow(), column = table_->currentColumn();
    if (row < 0 || column < 0) {
        reason_->clear();
        return;
    }
    const QString place =
        Said(language_, Msg::AnalysisPlace)
            .arg(Said(language_, MapDef(analysis_.map).title), RowCaptionOf(analysis_.map, row))
            .arg(image_[MapDef(analysis_.map).speed_axis + column] * 100);
    reason_->setText(place + QStringLiteral(": ") + CellReason(row, column));
}

void AnalysisDialog::ShowSummary() {
    const AnalysisSummary& s = analysis_.summary;
    if (s.cancelled) {
        summary_->setText(Said(language_, Msg::AnalysisCancelled));
        return;
    }
    QString text = Said(language_, Msg::AnalysisSummary)
                       .arg(s.cellsChanged)
                       .arg(s.rowsUsed)
                       .arg(s.rowsRead)
                       .arg(s.rowsOutside)
                       .arg(s.rowsWithoutFrame + s.rowsBadFrame);
    text += QLatin1Char(' ') + Said(language_, Msg::AnalysisRefused)
                                   .arg(s.cellsLimited)
                                   .arg(s.cellsLeftAlone)
                                   .arg(s.rowsCold)
                                   .arg(s.rowsUnsteady);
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

QString AnalysisDialog::ConfirmText() const {
    const std::optional<CellChange> largest = LargestChange(analysis_);
    if (!largest) return {};
    const int step = largest->newValue - largest->oldValue;
    const QString sign = step > 0 ? QStringLiteral("+") : QStringLiteral("\u2212");
    const QString change = largest->oldValue > 0
                               ? sign +
                                     LanguageLocale(language_).toString(
                                         std::abs(step) * 100.0 / largest->oldValue, 'f', 1) +
                                     QStringLiteral(" %")
                               : sign + QString::number(std::abs(step));
    const QString place = Said(language_, Msg::AnalysisPlace)
                              .arg(Said(language_, MapDef(largest->map).title),
                                   RowCaptionOf(largest->map, largest->row))
                              .arg(image_[MapDef(largest->map).speed_axis + largest->column] * 100);
    return Said(language_, Msg::AnalysisConfirm)
        .arg(analysis_.changes.size())
        .arg(place)
        .arg(largest->oldValue)
        .arg(largest->newValue)
        .arg(change);
}

void AnalysisDialog::Apply() {
    if (Analysing() || analysis_.summary.cancelled || analysis_.changes.empty() ||
        !confirm_(ConfirmText()))
        return;
    result_ = ApplyAnalysis(image_, analysis_);
    emit Applied(*result_);
    accept();
}

}  // namespace fenrola
