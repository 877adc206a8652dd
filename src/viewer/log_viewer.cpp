/*
 * Builds the log viewer window: a chart of the plotted columns over time, a list to choose them, a
 * table of values at the cursor row, a marker panel and a read progress bar. A log arrives in one
 * of three ways. Open reads it on the calling thread, StartOpen reads it through LogLoader and
 * receives it in ReadDone with an index, and Follow hands rows from a LogFollower to TakeRows.
 * Each way ends in Show and Reload, which bind the columns, rebuild times_ and call RebuildChart.
 * Axis and plot changes only schedule a Redraw, which draws the rows of the shown time span at
 * about one point per pixel column.
 */
#include "viewer/log_viewer.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLegendMarker>
#include <QListWidget>
#include <QMenuBar>
#include <QPixmap>
#include <QProgressBar>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <utility>

#include "lang/cell_hits_texts.h"
#include "lang/scatter_texts.h"
#include "link/language_locale.h"
#include "link/qt_text.h"
#include "model/safe_file.h"
#include "session/ride_log_span.h"
#include "session/ride_log_writer.h"
#include "viewer/cell_hits_window.h"
#include "viewer/histogram_window.h"
#include "viewer/log_follower.h"
#include "viewer/marker_panel.h"
#include "viewer/nearest_row.h"
#include "viewer/ride_chart_view.h"
#include "viewer/scatter_window.h"

namespace fenrola {
namespace {

// The column table keeps each colour as an integer, read here as a QRgb.
QColor ColourOf(const RideLogColumn& info) {
    return QColor::fromRgb(static_cast<QRgb>(info.colour));
}

// Rows come about three a second, so a third of a second keeps the chart as fresh as the log.
// A pixel column of a long span holds many rows, so there a second shows as much for a third of
// the drawing.
constexpr std::chrono::milliseconds kFollowInterval(330);
// Redraw clamps the follow interval between kFollowInterval and this bound.
constexpr std::chrono::milliseconds kLongestFollowInterval(1000);

// The plot's width in pixel columns before it has one (a window not shown yet).
constexpr int kUnlaidColumns = 1024;

// The lambda band's colour: amber, apart from the lambda line's green, and light enough to read
// the lines over it.
const QColor kBandFill(255, 190, 0, 60);
const QColor kBandEdge(200, 140, 0);
const QColor kPauseFill(128, 128, 128, 50);  // the connection paused: no rows there

// A tick every 1, 2 or 5 times a power of ten, about eight across the axis.
double NiceInterval(double span) {
    // Example: a span of 100 gives rough 12.5 and power 10, and 20 is the first of 10, 20, 50 that
    // is not below 12.5; a span of 60 gives rough 7.5 and power 1, and none of 1, 2, 5 reaches it,
    // so 10 is used.
    const double rough = span / 8;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (const double step : {1.0, 2.0, 5.0}) {
        if (step * power >= rough) return step * power;
    }
    return 10 * power;
}

// encodeName gives the local 8-bit form of the name that the file system expects.
std::filesystem::path FilePath(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// A function-local static, so Table() can hand out a reference while no log is loaded.
const RideLogTable& NoTable() {
    static const RideLogTable none;
    return none;
}

}  // namespace

LogViewer::LogViewer(int language, QWidget* parent)
    : QMainWindow(parent), language_(language), loader_(new LogLoader(this)) {
    connect(loader_, &LogLoader::Progressed, this, &LogViewer::ReadProgressed);
    connect(loader_, &LogLoader::Done, this, &LogViewer::ReadDone);
    setObjectName(QStringLiteral("LogViewer"));
    // Only columns that Plotted accepts get a channel; info points into kRideLogColumnTable, not
    // into a loaded log.
    for (const RideLogColumn& info : kRideLogColumnTable) {
        if (!Plotted(info)) continue;
        channels_.emplace_back().info = &info;
    }
    // BuildUi comes first: Retranslate and RebuildChart use the widgets, actions and axes it
    // creates.
    BuildUi();
    Retranslate();
    RebuildChart();
    // The plot gets what the channel captions and a readable column of values leave.
    const int values = std::clamp(width() * 3 / 10, 260, 400);
    const int channels = channel_box_->minimumSizeHint().width();
    // The splitter set as central widget in BuildUi; the three sizes go to the left panel, the
    // chart and the values.
    static_cast<QSplitter*>(centralWidget())
        ->setSizes({channels, std::max(width() - channels - values, 0), values});
}

LogViewer::~LogViewer() {
    // The follower is reset before any member is destroyed, since its callbacks post calls to this
    // window.
    follower_.reset();
}

const RideLogTable& LogViewer::Table() const {
    return table_ ? *table_ : NoTable();
}

QString LogViewer::Text(Msg id) const {
    return Said(language_, id);
}

// An ExportMsg with no text in the language shows as an empty string.
QString LogViewer::Text(ExportMsg id) const {
    return Q(Pick(language_, id).value_or(""));
}

void LogViewer::BuildUi() {
    // Smaller screens get the room they have, leaving some for the frame the window manager adds.
    const QSize room = screen()->availableGeometry().size() - QSize(16, 48);
    resize(QSize(1280, 800).boundedTo(room));
    chart_ = new QChart();
    chart_->legend()->setAlignment(Qt::AlignBottom);
    chart_->setMargins(QMargins(4, 4, 4, 4));
    time_axis_ = new QValueAxis(chart_);
    time_axis_->setTickType(QValueAxis::TicksDynamic);
    // Anchored at 0, so the ticks fall on whole multiples of the interval.
    time_axis_->setTickAnchor(0);
    chart_->addAxis(time_axis_, Qt::AlignBottom);
    connect(time_axis_, &QValueAxis::rangeChanged, this, [this] {
        // Only SetTimeRange raises setting_range_, so a range set from anywhere else (a zoom or
        // pan on the chart) leaves whole-ride mode, and a followed log then stops stretching the
        // view.
        if (!setting_range_) whole_ride_ = false;
        UpdateTimeTicks(time_axis_->max() - time_axis_->min());
        ScheduleRedraw();
    });
    // A wider plot has room for more points.
    connect(chart_, &QChart::plotAreaChanged, this, &LogViewer::ScheduleRedraw);
    // The cursor's line spans the plot's height on an axis of its own, whatever is shown.
    cursor_axis_ = new QValueAxis(chart_);
    // The hidden axis spans 0..1, so the cursor line and the pause areas drawn from 0 to 1 fill
    // the plot's height.
    cursor_axis_->setRange(0, 1);
    cursor_axis_->setVisible(false);
    chart_->addAxis(cursor_axis_, Qt::AlignLeft);

    view_ = new RideChartView(chart_);
    view_->setObjectName(QStringLiteral("Chart"));
    view_->SetTimeAxis(time_axis_);
    connect(view_, &RideChartView::CursorMoved, this, &LogViewer::SetCursorTime);

    channel_list_ = new QListWidget();
    channel_list_->setObjectName(QStringLiteral("Channels"));
    for (Channel& channel : channels_) {
        channel.item = new QListWidgetItem(channel_list_);
        QPixmap swatch(14, 14);
        swatch.fill(ColourOf(*channel.info));
        channel.item->setIcon(QIcon(swatch));
        // The column name is kept under UserRole, so ChannelItemChanged finds the channel while
        // the text changes with the language.
        channel.item->setData(Qt::UserRole, Q(channel.info->name));
        channel.shown = channel.info->shownFirst;
        channel.item->setCheckState(channel.shown ? Qt::Checked : Qt::Unchecked);
    }
    // Connected after the items are filled, so setting their check states above does not rebuild
    // the chart.
    connect(channel_list_, &QListWidget::itemChanged, this, &LogViewer::ChannelItemChanged);
    channel_box_ = new QGroupBox();
    (new QVBoxLayout(channel_box_))->addWidget(channel_list_);

    values_ = new QTableWidget(0, 2);
    values_->setObjectName(QStringLiteral("CursorValues"));
    values_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    values_->verticalHeader()->hide();
    values_->verticalHeader()->setDefaultSectionSize(values_->fontMetrics().height() + 4);
    values_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    values_->horizontalHeader()->setStretchLastSection(true);
    values_box_ = new QGroupBox();
    (new QVBoxLayout(values_box_))->addWidget(values_);

    markers_ = new MarkerPanel(chart_, time_axis_, language_);
    connect(markers_, &MarkerPanel::GoTo, this, &LogViewer::SetCursorTime);
    connect(markers_, &MarkerPanel::Problem, this,
            [this](const QString& text) { statusBar()->showMessage(text); });
    auto* left = new QSplitter(Qt::Vertical);
    left->addWidget(channel_box_);
    left->addWidget(markers_);
    left->setStretchFactor(0, 3);
    left->setStretchFactor(1, 1);

    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->addWidget(left);
    splitter->addWidget(view_);
    splitter->addWidget(values_box_);
    // Only the chart grows with the window; the side panels keep their sizes.
    splitter->setStretchFactor(1, 1);
    setCentralWidget(splitter);
    progress_ = new QProgressBar();
    progress_->setObjectName(QStringLiteral("ReadProgress"));
    // 0..1000 shows the share in tenths of a percent; ReadProgressed scales it by 1000.
    progress_->setRange(0, 1000);
    progress_->setTextVisible(false);
    progress_->setMaximumWidth(200);
    // Hidden until a read reports progress; ReadDone and StopReading hide it again.
    progress_->hide();
    statusBar()->addPermanentWidget(progress_);

    open_action_ = new QAction(this);
    open_action_->setObjectName(QStringLiteral("OpenLog"));
    open_action_->setShortcut(QKeySequence::Open);
    connect(open_action_, &QAction::triggered, this, &LogViewer::OpenAsked);
    close_action_ = new QAction(this);
    close_action_->setShortcut(QKeySequence::Close);
    connect(close_action_, &QAction::triggered, this, &QWidget::close);
    whole_action_ = new QAction(this);
    whole_action_->setObjectName(QStringLiteral("WholeRide"));
    whole_action_->setShortcut(QKeySequence(Qt::Key_Home));
    connect(whole_action_, &QAction::triggered, this, &LogViewer::WholeRide);
    export_action_ = new QAction(this);
    export_action_->setObjectName(QStringLiteral("ExportSpan"));
    connect(export_action_, &QAction::triggered, this, &LogViewer::ExportSpanAsked);
    analyse_action_ = new QAction(this);
    analyse_action_->setObjectName(QStringLiteral("AnalyseSpan"));
    connect(analyse_action_, &QAction::triggered, this, &LogViewer::AnalyseSpan);
    file_menu_ = menuBar()->addMenu(QString());
    file_menu_->addAction(open_action_);
    file_menu_->addAction(export_action_);
    file_menu_->addSeparator();
    file_menu_->addAction(close_action_);
    cell_hits_action_ = new QAction(this);
    cell_hits_action_->setObjectName(QStringLiteral("CellHitsAction"));
    connect(cell_hits_action_, &QAction::triggered, this, &LogViewer::ShowCellHits);
    marker_action_ = new QAction(this);
    marker_action_->setObjectName(QStringLiteral("AddMarker"));
    marker_action_->setShortcut(QKeySequence(Qt::Key_M));
    connect(marker_action_, &QAction::triggered, this, &LogViewer::AddMarkerAsked);
    view_->addAction(marker_action_);  // the chart's menu
    view_menu_ = menuBar()->addMenu(QString());
    view_menu_->addAction(whole_action_);
    view_menu_->addAction(analyse_action_);
    view_menu_->addSeparator();
    scatter_action_ = view_menu_->addAction(QString(), this, &LogViewer::ShowScatter);
    scatter_action_->setObjectName(QStringLiteral("ScatterPlot"));
    histogram_action_ = view_menu_->addAction(QString(), this, &LogViewer::ShowHistogram);
    histogram_action_->setObjectName(QStringLiteral("Histogram"));
    view_menu_->addAction(cell_hits_action_);
    view_menu_->addAction(marker_action_);
    QToolBar* tools = addToolBar(QStringLiteral("Tools"));
    tools->setObjectName(QStringLiteral("ViewerTools"));
    tools->setMovable(false);
    tools->addAction(open_action_);
    tools->addAction(whole_action_);
}

void LogViewer::SetLanguage(int language) {
    language_ = language;
    Retranslate();
}

void LogViewer::Retranslate() {
    const QString title = Text(Msg::ViewerTitle);
    setWindowTitle(path_.isEmpty() ? title
                                   : title + QStringLiteral(" – ") + QFileInfo(path_).fileName());
    file_menu_->setTitle(Text(Msg::ViewerFileMenu));
    view_menu_->setTitle(Text(Msg::ViewerViewMenu));
    open_action_->setText(Text(Msg::ViewerOpen));
    close_action_->setText(Text(Msg::ViewerClose));
    whole_action_->setText(Text(Msg::ViewerWholeRide));
    export_action_->setText(Text(ExportMsg::Export));
    analyse_action_->setText(Text(ExportMsg::Analyse));
    scatter_action_->setText(Q(Pick(language_, ScatterMsg::ScatterAction).value_or("")));
    histogram_action_->setText(Q(Pick(language_, ScatterMsg::HistogramAction).value_or("")));
    if (scatter_) scatter_->SetLanguage(language_);
    if (histogram_) histogram_->SetLanguage(language_);
    // The English text stands in when the language has none for the action.
    cell_hits_action_->setText(
        Q(Pick(language_, CellHitsMsg::Action).value_or(CellHitsText(CellHitsMsg::Action).en)));
    marker_action_->setText(Q(
        Pick(language_, CellHitsMsg::AddMarker).value_or(CellHitsText(CellHitsMsg::AddMarker).en)));
    markers_->SetLanguage(language_);
    if (cell_hits_) cell_hits_->SetLanguage(language_);
    channel_box_->setTitle(Text(Msg::ViewerChannels));
    values_box_->setTitle(Text(Msg::ViewerCursorValues));
    values_->setHorizontalHeaderLabels({Text(Msg::ViewerQuantity), Text(Msg::ViewerValue)});
    {
        // Blocked because setText emits itemChanged, which would reach ChannelItemChanged for each
        // caption.
        const QSignalBlocker quiet(channel_list_);
        for (Channel& channel : channels_) {
            channel.item->setText(Text(channel.info->caption));
            channel.item->setToolTip(channel.item->text());
        }
    }
    // Every caption whole, in whichever language is longest.
    channel_list_->setMinimumWidth(channel_list_->sizeHintForColumn(0) +
                                   2 * channel_list_->frameWidth() +
                                   channel_list_->verticalScrollBar()->sizeHint().width());
    for (const Channel& channel : channels_) {
        if (channel.series) channel.series->setName(Text(channel.info->caption));
    }
    if (band_) band_->setName(Text(Msg::ViewerLambdaBand));
    time_axis_->setTitleText(Text(Msg::ViewerTimeAxis));
    for (const auto& [unit, axis] : value_axes_) axis->setTitleText(Q(UnitText(unit, language_)));
    // values_ has one row per entry of bound_columns_ (BindColumns sets both), so the row indexes
    // it; a column without a known entry shows its raw name.
    for (int row = 0; row < values_->rowCount(); ++row) {
        const RideLogColumn* info =
            FindRideLogColumn(bound_columns_[static_cast<std::size_t>(row)]);
        values_->item(row, 0)->setText(info ? Text(info->caption)
                                            : Q(bound_columns_[static_cast<std::size_t>(row)]));
    }
    UpdateStatus();
}

QString LogViewer::Problem() const {
    const RideLogTable& table = Table();
    if (!table.badLine) return {};
    // badLine 0 means the file could not be read at all; any other value is a line number, shown
    // with the parser's reason.
    if (*table.badLine == 0) return Text(Msg::ViewerCannotRead).arg(path_);
    return Text(Msg::ViewerBadLine).arg(*table.badLine).arg(table.problem.Text(language_));
}

void LogViewer::UpdateStatus() {
    // While reading, the status names the loader's path, since path_ still names the previous log.
    if (loader_->Reading()) {
        statusBar()->showMessage(
            Text(Msg::ViewerReading).arg(QFileInfo(loader_->Path()).fileName()));
        return;
    }
    QString text = Problem();
    const RideLogTable& table = Table();
    // A problem replaces the row count; with no log open, the status is cleared.
    if (text.isEmpty() && !path_.isEmpty()) {
        const QString name = QFileInfo(path_).fileName();
        text = Text(follower_ ? Msg::ViewerFollowing : Msg::ViewerOpened)
                   .arg(name)
                   .arg(table.RowCount());
        if (!table.notice.empty()) text += QStringLiteral("; ") + table.notice.Text(language_);
    }
    statusBar()->showMessage(text);
}

// Stops both other sources, so no late table or followed rows replace the log read here.
bool LogViewer::Open(const QString& path) {
    StopReading();
    StopFollowing();
    Show(loader_->ReadNow(path), path);
    // Example: badLine 1 or 2 returns false; badLine 3 returns true with the rows before it shown.
    return !Table().badLine || *Table().badLine > 2;
}

void LogViewer::StartOpen(const QString& path) {
    StopReading();
    StopFollowing();
    // The lines shown now are summed up on the reading thread; others when they are chosen.
    std::vector<std::string> lines;
    for (const Channel& channel : channels_)
        if (channel.shown) lines.emplace_back(channel.info->name);
    loader_->Start(path, [lines = std::move(lines)](const RideLogTable& table) {
        return IndexLog(table, lines);
    });
    UpdateStatus();
}

void LogViewer::ReadProgressed(double share) {
    // The reader tells the share a few times a second, so a log read sooner shows no bar.
    progress_->setValue(static_cast<int>(std::clamp(share, 0.0, 1.0) * 1000));
    progress_->show();
}

void LogViewer::ReadDone(const QString& path, std::shared_ptr<const RideLogTable> table) {
    progress_->hide();
    // TakeIndex moves the index out, so it is used once; Reload drops it when its time count does
    // not match the table.
    Show(std::move(table), path, loader_->TakeIndex());
    // Opened uses the same success rule as Open's return value.
    emit Opened(!Table().badLine || *Table().badLine > 2);
}

// Gives up the read under way.
void LogViewer::StopReading() {
    if (!loader_->Reading()) return;
    loader_->Stop();
    progress_->hide();
    UpdateStatus();
}

void LogViewer::StopFollowing() {
    follower_.reset();
    // Clearing first_follow_read_ also stops any progress call still queued from reshowing the
    // bar.
    if (std::exchange(first_follow_read_, false)) progress_->hide();
    following_ = false;
    live_.reset();
}

void LogViewer::Show(std::shared_ptr<const RideLogTable> table, const QString& path,
                     std::unique_ptr<LogIndex> index) {
    path_ = path;
    table_ = std::move(table);
    Reload(std::move(index));
    // The markers panel opens only with a table present; closing passes an empty path.
    markers_->Open(table_ ? path : QString());
}

void LogViewer::Follow(const QString& path) {
    StopReading();
    StopFollowing();
    live_ = std::make_shared<RideLogTable>();
    // Show stores the same live_ table in table_, so rows appended to live_ are what Table()
    // returns.
    Show(live_, path);
    following_ = true;
    first_follow_read_ = true;
    follower_ = std::make_unique<LogFollower>(
        FilePath(path), kFollowInterval,
        [this] { QMetaObject::invokeMethod(this, &LogViewer::TakeRows, Qt::QueuedConnection); },
        [this](double share) {
            // A long recording's first read shows its bar as an opened log does.
            QMetaObject::invokeMethod(
                this,
                [this, share] {
                    // Progress arriving after the first whole read, or after following stopped, is
                    // ignored.
                    if (first_follow_read_) ReadProgressed(share);
                },
                Qt::QueuedConnection);
        });
    UpdateStatus();
}

void LogViewer::Refresh() {
    if (!follower_) return;
    // Reads at once rather than waiting for the interval, then takes the rows without a queued
    // call.
    follower_->ReadNow();
    TakeRows();
}

// Takes the rows the follower read since the last time, all at once: the chart is drawn once
// for them.
void LogViewer::TakeRows() {
    if (!follower_ || !live_) return;
    std::vector<LogFollower::Batch> batches = follower_->Take();
    if (batches.empty()) return;
    // The row and gap counts before the batches let AppendRows start at the first new row and tell
    // whether pauses were added.
    const std::size_t before = live_->RowCount();
    const std::size_t gaps = live_->gaps.size();
    bool whole = false;
    for (LogFollower::Batch& batch : batches) {
        if (batch.stopped) following_ = false;
        // A whole batch replaces the table (the first read, or a file read anew); later batches in
        // the same call append to it.
        if (batch.whole) {
            if (std::exchange(first_follow_read_, false)) progress_->hide();
            *live_ = std::move(batch.rows);
            whole = true;
            continue;
        }
        // badLine and problem are taken before Append moves the rows, and each batch overwrites
        // the table's, so the last batch's state stands, even when that is no problem.
        std::optional<std::size_t> bad = batch.rows.badLine;
        LogProblem problem = std::move(batch.rows.problem);
        if (batch.rows.RowCount() > 0 || !batch.rows.gaps.empty())
            live_->Append(std::move(batch.rows));
        live_->badLine = bad;
        live_->problem = std::move(problem);
    }
    // New columns or a whole read rebuild everything; otherwise only new rows or new pauses go
    // through the cheaper AppendRows.
    if (whole || live_->columns != bound_columns_) {
        Reload();
    } else if (live_->RowCount() > before || live_->gaps.size() != gaps) {
        AppendRows(before);
    }
    UpdateStatus();
}

void LogViewer::OpenAsked() {
    const QString dir = path_.isEmpty() ? RideLogDirectory() : QFileInfo(path_).absolutePath();
    // remove('&') strips the menu accelerator mark from the action text, for use as a dialog
    // title.
    const QString path = QFileDialog::getOpenFileName(
        this, Text(Msg::ViewerOpen).remove(QLatin1Char('&')), dir,
        Text(Msg::ViewerOpenFilter) + QStringLiteral(";;") + Text(Msg::AllFilesFilter));
    if (!path.isEmpty()) StartOpen(path);
}

void LogViewer::ExportSpanAsked() {
    const QString dir = path_.isEmpty() ? RideLogDirectory() : QFileInfo(path_).absolutePath();
    QString filter;
    QString path = QFileDialog::getSaveFileName(
        this, Text(ExportMsg::Export).remove(QLatin1Char('&')), dir,
        Text(ExportMsg::ExportFilter) + QStringLiteral(";;") + Text(ExportMsg::ExportFilterXlsx) +
            QStringLiteral(";;") + Text(Msg::AllFilesFilter),
        &filter);
    if (path.isEmpty()) return;
    // The spreadsheet filter chosen and a name typed without its ending: the ending it names.
    if (filter == Text(ExportMsg::ExportFilterXlsx) && QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".xlsx");
    ExportSpan(path);
}

bool LogViewer::ExportSpan(const QString& path) {
    // The rows whose times lie within the time axis's range, found by binary search in times_.
    const RowRange shown = ShownRows();
    if (shown.first >= shown.end) {
        statusBar()->showMessage(Text(ExportMsg::Empty));
        return false;
    }
    const LogRowSpan span{shown.first, shown.end};
    // A spreadsheet where its ending asks for one; the ride log's own CSV otherwise.
    const bool written =
        QFileInfo(path).suffix().compare(QStringLiteral("xlsx"), Qt::CaseInsensitive) == 0
            ? WriteRideLogSpanXlsx(Table(), span, path.toStdString())
            : ReplaceFileContents(path.toStdString(), RideLogSpanText(Table(), span));
    if (!written) {
        statusBar()->showMessage(Text(ExportMsg::ExportFailed).arg(path));
        return false;
    }
    // The row count is formatted in the language's locale.
    statusBar()->showMessage(Text(ExportMsg::Exported)
                                 .arg(LanguageLocale(language_).toString(
                                     static_cast<qulonglong>(shown.end - shown.first)))
                                 .arg(path));
    return true;
}

void LogViewer::AnalyseSpan() {
    const RowRange shown = ShownRows();
    if (shown.first >= shown.end) {
        statusBar()->showMessage(Text(ExportMsg::Empty));
        return;
    }
    const QLocale locale = LanguageLocale(language_);
    // shown.end - 1 is the last row in the span, valid because first < end was checked above.
    const auto seconds = [&](std::size_t row) { return locale.toString(times_[row], 'f', 1); };
    emit AnalyseSpanAsked(
        {shown.first, shown.end},
        Text(ExportMsg::AnalysisTitle)
            .arg(Text(Msg::AnalysisTitle), seconds(shown.first), seconds(shown.end - 1),
                 locale.toString(static_cast<qulonglong>(shown.end - shown.first))));
}

void LogViewer::closeEvent(QCloseEvent* event) {
    StopReading();
    StopFollowing();
    if (scatter_) scatter_->close();
    if (histogram_) histogram_->close();
    // The lines and times go first: the table, let go last, gives the heap back to the system
    // with them.
    std::shared_ptr<const RideLogTable> table = std::move(table_);
    // Show with no table clears the lines, times and markers through Reload.
    Show(nullptr, {});
    table.reset();
    if (cell_hits_) cell_hits_->close();
    QMainWindow::closeEvent(event);
}

// Reload calls this only when the column list changed, since it recreates every row of the values
// table and its items.
void LogViewer::BindColumns() {
    const RideLogTable& table = Table();
    bound_columns_ = table.columns;
    text_columns_.assign(table.columns.size(), false);
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
        const RideLogColumn* info = FindRideLogColumn(table.columns[c]);
        // text_columns_ tells ShowCursor to show Text rather than Number for the column.
        text_columns_[c] = info && HoldsText(info->kind);
    }
    {
        const QSignalBlocker quiet(channel_list_);
        for (Channel& channel : channels_) {
            channel.column = table.Column(channel.info->name);
            // A log without the column (an older version) cannot draw it.
            const bool usable = channel.column >= 0 || table.columns.empty();
            // Without ItemIsEnabled the item is greyed out but keeps its check state.
            channel.item->setFlags(usable ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable
                                          : Qt::ItemIsUserCheckable);
        }
    }
    values_->setRowCount(static_cast<int>(table.columns.size()));
    for (int row = 0; row < values_->rowCount(); ++row) {
        values_->setItem(row, 0, new QTableWidgetItem());
        values_->setItem(row, 1, new QTableWidgetItem());
    }
}

void LogViewer::Reload(std::unique_ptr<LogIndex> index) {
    if (Table().columns != bound_columns_) BindColumns();
    // Swapping with an empty vector frees the capacity, which clear would keep.
    std::vector<double>().swap(times_);  // a closed or shorter log gives the memory back
    // The line summaries describe the previous table, so each starts over.
    for (Channel& channel : channels_) channel.line = {};
    // The index is used only if it covers exactly this table's rows; otherwise times_ is rebuilt
    // from row 0 by AppendRowTimes below.
    if (index && index->times.size() == Table().RowCount()) {
        times_ = std::move(index->times);
        index_ = std::move(index);
    }
    AppendRowTimes(Table(), times_);
    cursor_row_.reset();
    // A newly loaded log is shown whole, and the cursor starts with no row.
    whole_ride_ = true;
    // RebuildChart comes before Retranslate, which names the new series and axes.
    RebuildChart();
    Retranslate();
    ShowCursor();
}

std::pair<double, double> LogViewer::RideSpan() const {
    // Example: with no rows the axis gets 0..10; one row at 12 s, or rows all at 12 s, give
    // 11..13, so the range never collapses.
    if (times_.empty()) return {0, 10};
    const double first = times_.front(), last = times_.back();
    return last > first ? std::pair(first, last) : std::pair(first - 1, first + 1);
}

PlotSpan LogViewer::ShownSpan() const {
    const double width = chart_->plotArea().width() * view_->devicePixelRatioF();
    // Example: a 900-pixel plot at ratio 2 gives 1800 columns; a plot under 16 (not laid out yet)
    // counts as kUnlaidColumns.
    const int columns = width >= 16 ? static_cast<int>(std::ceil(width)) : kUnlaidColumns;
    return {time_axis_->min(), time_axis_->max(), columns};
}

void LogViewer::ScheduleRedraw() {
    // The flag is cleared in Redraw, which lets the next change schedule again.
    if (redraw_scheduled_) return;
    redraw_scheduled_ = true;
    // Once for a turn of the event loop, however many zoom, pan and resize steps it brought.
    QMetaObject::invokeMethod(
        this, [this] { Redraw(false); }, Qt::QueuedConnection);
}

void LogViewer::Redraw(bool force) {
    redraw_scheduled_ = false;
    const RideLogTable& table = Table();
    const PlotSpan span = ShownSpan();
    // A log that fits the plot's width is drawn whole, every row a point.
    const RowRange rows = table.RowCount() <= static_cast<std::size_t>(span.columns)
                              ? RowRange{0, table.RowCount()}
                              : RowsToDraw(times_, span.from, span.to);
    // Rows added beyond the span change nothing drawn.
    const Drawn now{span.from, span.to, span.columns, rows.first, rows.end};
    // RebuildChart forces this, since its series are new and empty even when the span is
    // unchanged.
    if (!force && now == drawn_) return;
    drawn_ = now;
    emit ShownRowsChanged();
    if (follower_) {
        // Example: 600 s over 1800 columns is 333 ms per column and stays; 60 s gives 33 ms,
        // raised to 330; an hour gives 2000, lowered to 1000.
        const double column_ms = (span.to - span.from) / span.columns * 1000;
        follower_->SetInterval(std::clamp(std::chrono::milliseconds(static_cast<std::int64_t>(
                                              std::isfinite(column_ms) ? column_ms : 0)),
                                          kFollowInterval, kLongestFollowInterval));
    }
    for (const Channel& channel : channels_) {
        if (!channel.series) continue;
        // An empty field (a failed sensor) is left out; the line bridges it.
        channel.series->replace(DecimatedLine(
            times_, table.gaps, rows, span,
            [&](std::size_t r) { return table.Number(r, channel.column); }, &channel.line.blocks));
    }
}

void LogViewer::RebuildChart() {
    // A range the user zoomed to is kept across the rebuild; whole-ride mode follows the log's
    // length instead.
    const bool keep_range = !whole_ride_;
    const double min = time_axis_->min(), max = time_axis_->max();
    // removeAllSeries deletes the series, the band and the pause areas too, so their pointers are
    // only cleared here.
    chart_->removeAllSeries();
    for (Channel& channel : channels_) channel.series = nullptr;
    band_ = nullptr;
    pauses_.clear();
    cursor_line_ = nullptr;
    for (const auto& [unit, axis] : value_axes_) {
        // removeAxis does not delete the axis, so it is deleted here.
        chart_->removeAxis(axis);
        delete axis;
    }
    value_axes_.clear();

    // The band is drawn only while a millivolt line is shown, to be read against that line's axis.
    const bool lambda_shown = std::any_of(channels_.begin(), channels_.end(), [](const Channel& c) {
        return c.shown && c.column >= 0 && c.info->unit == LogUnit::Millivolt;
    });
    // The band goes in first so that the lines are drawn over it.
    if (band_range_ && lambda_shown) {
        band_ = new QAreaSeries(new QLineSeries(), new QLineSeries());
        // Parenting the two bounding series to the band deletes them with it.
        band_->upperSeries()->setParent(band_);
        band_->lowerSeries()->setParent(band_);
        band_->setObjectName(QStringLiteral("LambdaBand"));
        band_->setColor(kBandFill);
        band_->setPen(QPen(kBandEdge, 1, Qt::DashLine));
        chart_->addSeries(band_);
        band_->attachAxis(time_axis_);
    }
    // One value axis per unit, the first on the left and the others on the right, so that no
    // line is squeezed flat by another's range (rpm in thousands beside a percentage).
    for (Channel& channel : channels_) {
        if (!channel.shown || channel.column < 0) continue;
        auto* series = new QLineSeries();
        series->setObjectName(Q(channel.info->name));
        // One pixel wide: the painter draws such lines directly, a wider one is stroked as a
        // shape, which costs more than the rest of the chart together.
        series->setPen(QPen(ColourOf(*channel.info), 1));
        chart_->addSeries(series);
        series->attachAxis(time_axis_);
        // A reference to the map's slot, created null for a unit met for the first time.
        QValueAxis*& axis = value_axes_[channel.info->unit];
        if (!axis) {
            axis = new QValueAxis(chart_);
            axis->setTickCount(6);
            const LogUnit unit = channel.info->unit;
            axis->setLabelFormat(unit == LogUnit::Lambda ? QStringLiteral("%.2f")
                                 : unit == LogUnit::Volt || unit == LogUnit::Afr
                                     ? QStringLiteral("%.1f")
                                     : QStringLiteral("%.0f"));
            // size() of 1 right after insertion means this is the first unit, which goes on the
            // left.
            chart_->addAxis(axis, value_axes_.size() == 1 ? Qt::AlignLeft : Qt::AlignRight);
        }
        series->attachAxis(axis);
        channel.series = series;
    }
    // at() finds the millivolt axis: the band exists only when a shown millivolt channel does, and
    // the loop above created that channel's axis.
    if (band_) band_->attachAxis(value_axes_.at(LogUnit::Millivolt));
    // An axis with one line takes the line's colour, so it is plain which axis a line reads on.
    for (const auto& [unit, axis] : value_axes_) {
        QColor colour = Qt::black;
        int lines = 0;
        for (const Channel& channel : channels_) {
            if (channel.series && channel.info->unit == unit) {
                ++lines;
                colour = ColourOf(*channel.info);
            }
        }
        // Two or more lines on one axis: black, since no single colour fits.
        if (lines > 1) colour = Qt::black;
        axis->setLabelsColor(colour);
        axis->setTitleBrush(colour);
    }

    cursor_line_ = new QLineSeries();
    cursor_line_->setObjectName(QStringLiteral("Cursor"));
    cursor_line_->setPen(QPen(QColor(60, 60, 60), 1, Qt::DashLine));
    chart_->addSeries(cursor_line_);
    cursor_line_->attachAxis(time_axis_);
    cursor_line_->attachAxis(cursor_axis_);
    // The cursor line gets no entry in the legend.
    for (QLegendMarker* marker : chart_->legend()->markers(cursor_line_)) marker->setVisible(false);

    UpdateBand();
    UpdatePauses();
    // A drawn line keeps what it summed up of this table; one not drawn lets it go. Those the
    // log's reading thread summed up come in.
    for (Channel& channel : channels_) {
        if (!channel.series) {
            channel.line = {};
        } else if (index_) {
            // The line summary moves out of the index; index_ is reset just below, so an index
            // feeds only the first rebuild after a read.
            if (const auto it = index_->lines.find(channel.info->name); it != index_->lines.end())
                channel.line = std::move(it->second);
        }
    }
    index_.reset();
    // Extends each drawn line's summary over the rows it has not summed yet, then sets the axes
    // from the ranges.
    WidenValueRanges();
    UpdateValueAxes();
    const auto [first, last] = RideSpan();
    view_->SetLimits(first, last);
    if (keep_range) {
        // Example: a view of 100..200 s over a log of 0..150 s becomes 100..150.
        SetTimeRange(std::max(min, first), std::min(max, last));
        // SetTimeRange leaves whole_ride_ as it is, so the zoomed state is set again here.
        whole_ride_ = false;
    } else {
        SetTimeRange(first, last);
    }
    // The points go in last: every change of an axis maps each point anew.
    Redraw(true);
    ShowCursor();
}

// Rows appended to the followed log: only they are looked at, apart from the span drawn anew.
void LogViewer::AppendRows(std::size_t from) {
    const RideLogTable& table = Table();
    // Only the new rows' times are appended to times_.
    AppendRowTimes(table, times_);
    // The band's ends follow the ride's new last time.
    UpdateBand();
    // A pause at the end reaches to the row after it once that comes.
    if (table.gaps.size() != pauses_.size() ||
        (!table.gaps.empty() && table.gaps.back() + 1 >= from))
        UpdatePauses();
    // An axis set anew lays every line out anew: only when a reading left its range.
    if (WidenValueRanges()) UpdateValueAxes();
    const auto [first, last_time] = RideSpan();
    view_->SetLimits(first, last_time);
    // In whole-ride mode the view stretches to take in the new rows.
    if (whole_ride_) SetTimeRange(first, last_time);
    // Unforced, so rows that land outside the shown span cost no drawing.
    Redraw(false);
}

bool LogViewer::WidenValueRanges() {
    const RideLogTable& table = Table();
    bool widened = false;
    for (Channel& channel : channels_) {
        // Extend returns true when the line's range grew; every line is still extended, not only
        // the first to grow.
        if (channel.series && channel.line.Extend(table, channel.column)) widened = true;
    }
    return widened;
}

void LogViewer::UpdateBand() {
    if (!band_ || !band_range_) return;
    const auto [first, last] = RideSpan();
    band_->upperSeries()->replace(
        {QPointF(first, band_range_->second), QPointF(last, band_range_->second)});
    band_->lowerSeries()->replace(
        {QPointF(first, band_range_->first), QPointF(last, band_range_->first)});
}

// Example: a gap at row 5 shades from times_[4] to times_[6]; a gap at the first or last row
// starts or ends at its own time.
void LogViewer::UpdatePauses() {
    for (QAreaSeries* pause : pauses_) {
        chart_->removeSeries(pause);
        delete pause;
    }
    pauses_.clear();
    for (const std::size_t gap : Table().gaps) {
        // A gap past the known times is skipped until its row has a time.
        if (gap >= times_.size()) continue;
        const double from = gap > 0 ? times_[gap - 1] : times_[gap];
        const double to = gap + 1 < times_.size() ? times_[gap + 1] : times_[gap];
        auto* pause = new QAreaSeries(new QLineSeries(), new QLineSeries());
        pause->upperSeries()->setParent(pause);
        pause->lowerSeries()->setParent(pause);
        pause->upperSeries()->replace({QPointF(from, 1), QPointF(to, 1)});
        pause->lowerSeries()->replace({QPointF(from, 0), QPointF(to, 0)});
        pause->setObjectName(QStringLiteral("Pause"));
        pause->setColor(kPauseFill);
        pause->setPen(Qt::NoPen);
        chart_->addSeries(pause);
        pause->attachAxis(time_axis_);
        pause->attachAxis(cursor_axis_);
        for (QLegendMarker* marker : chart_->legend()->markers(pause)) marker->setVisible(false);
        pauses_.push_back(pause);
    }
}

void LogViewer::UpdateValueAxes() {
    for (const auto& [unit, axis] : value_axes_) {
        double low = std::numeric_limits<double>::infinity();
        double high = -low;
        for (const Channel& channel : channels_) {
            if (!channel.series || channel.info->unit != unit ||
                channel.line.low > channel.line.high)
                continue;
            low = std::min(low, channel.line.low);
            high = std::max(high, channel.line.high);
        }
        // The band's range is included so the band stays inside the millivolt axis.
        if (unit == LogUnit::Millivolt && band_ && band_range_) {
            low = std::min(low, band_range_->first);
            high = std::max(high, band_range_->second);
        }
        // No line has a value: 0..1 keeps the axis drawable.
        if (!std::isfinite(low)) low = 0, high = 1;
        // Readings that never move still get an axis with some room around them.
        if (high - low < 1e-9) low -= 1, high += 1;
        // Percentages and speeds read best from zero.
        if (low > 0 && (unit == LogUnit::Rpm || unit == LogUnit::Percent)) low = 0;
        axis->setRange(low, high);
        // applyNiceNumbers rounds the ends and tick count to round values, so the range shown may
        // be wider than low..high.
        axis->applyNiceNumbers();
    }
}

void LogViewer::SetTimeRange(double min, double max) {
    // The ticks first: the old interval over a wider range would lay out thousands of labels.
    UpdateTimeTicks(max - min);
    // Raised only around the call, so the rangeChanged handler keeps whole_ride_ for this change.
    setting_range_ = true;
    time_axis_->setRange(min, max);
    setting_range_ = false;
}

void LogViewer::UpdateTimeTicks(double span) {
    // Also rejects NaN, which fails every comparison.
    if (!(span > 0)) return;
    const double interval = NiceInterval(span);
    time_axis_->setTickInterval(interval);
    // Example: interval 20 gives floor(log10) 1 and 0 decimals; 0.5 gives -1, so "%.1f"; 0.02
    // gives -2, so "%.2f".
    const int decimals = std::max(0, static_cast<int>(-std::floor(std::log10(interval))));
    time_axis_->setLabelFormat(QStringLiteral("%.%1f").arg(decimals));
}

void LogViewer::WholeRide() {
    const auto [first, last] = RideSpan();
    SetTimeRange(first, last);
    whole_ride_ = true;
}

void LogViewer::SetLambdaBand(double low_mv, double high_mv) {
    // NaN or an inverted pair means no band.
    if (std::isnan(low_mv) || std::isnan(high_mv) || high_mv < low_mv) {
        band_range_.reset();
    } else {
        band_range_ = std::pair(low_mv, high_mv);
    }
    // RebuildChart adds or removes the band, and Retranslate names it.
    RebuildChart();
    Retranslate();
}

QStringList LogViewer::ShownChannels() const {
    QStringList names;
    for (const Channel& channel : channels_) {
        if (channel.shown) names.append(Q(channel.info->name));
    }
    return names;
}

void LogViewer::ShowChannel(const QString& column, bool shown) {
    for (Channel& channel : channels_) {
        // An unknown name, or a channel already in the asked state, changes nothing.
        if (Q(channel.info->name) != column || channel.shown == shown) continue;
        channel.shown = shown;
        {
            // Blocked, so setting the check state does not come back through ChannelItemChanged.
            const QSignalBlocker quiet(channel_list_);
            channel.item->setCheckState(shown ? Qt::Checked : Qt::Unchecked);
        }
        RebuildChart();
        Retranslate();
        return;
    }
}

void LogViewer::ChannelItemChanged(QListWidgetItem* item) {
    ShowChannel(item->data(Qt::UserRole).toString(), item->checkState() == Qt::Checked);
}

QLineSeries* LogViewer::Series(const QString& column) const {
    for (const Channel& channel : channels_) {
        // nullptr for a channel that is not drawn.
        if (Q(channel.info->name) == column) return channel.series;
    }
    return nullptr;
}

QValueAxis* LogViewer::ValueAxis(const QString& column) const {
    const RideLogColumn* info = FindRideLogColumn(column.toStdString());
    // A column not drawn has no axis, even when its unit has one.
    if (!info || !Series(column)) return nullptr;
    const auto it = value_axes_.find(info->unit);
    return it == value_axes_.end() ? nullptr : it->second;
}

void LogViewer::SetCursorTime(double seconds) {
    // The cursor snaps to the row whose time NearestRow picks, not to the exact time clicked.
    cursor_row_ = NearestRow(times_, seconds);
    ShowCursor();
}

void LogViewer::ShowCellHits() {
    // Created once and kept; later calls only show and raise it.
    if (!cell_hits_) cell_hits_ = new CellHitsWindow(*this, language_);
    cell_hits_->show();
    cell_hits_->raise();
}

void LogViewer::AddMarkerAsked() {
    // Without a cursor row, no marker is added.
    if (cursor_row_ && *cursor_row_ < times_.size()) markers_->AddAsked(times_[*cursor_row_]);
}

RowRange LogViewer::ShownRows() const {
    const double from = time_axis_->min(), to = time_axis_->max();
    const auto first = std::lower_bound(times_.begin(), times_.end(), from);
    // Example: times 0, 1, 2, 3 and a range of 0.5..2 give first 1 and end 3, so rows 1 and 2.
    const auto end = std::upper_bound(first, times_.end(), to);
    return {static_cast<std::size_t>(first - times_.begin()),
            static_cast<std::size_t>(end - times_.begin())};
}

LogViewSet LogViewer::CurrentSet() const {
    if (set_source_) return set_source_();
    // Without a source, an empty parameter image with the default targets is used.
    return LogViewSet{ParameterImage{}, DefaultTargets()};
}

void LogViewer::ShowScatter() {
    if (!scatter_) scatter_ = new ScatterWindow(this, language_);
    scatter_->show();
    scatter_->raise();
}

void LogViewer::ShowHistogram() {
    if (!histogram_) histogram_ = new HistogramWindow(this, language_);
    histogram_->show();
    histogram_->raise();
}

void LogViewer::ShowCursor() {
    emit CursorRowChanged();
    if (cursor_line_) {
        if (cursor_row_ && *cursor_row_ < times_.size()) {
            const double t = times_[*cursor_row_];
            cursor_line_->replace({QPointF(t, 0), QPointF(t, 1)});
        } else {
            cursor_line_->clear();
        }
    }
    const RideLogTable& table = Table();
    // Checked against the table's row count too, since the values come from the table rather than
    // times_.
    const bool row_ok = cursor_row_ && *cursor_row_ < table.RowCount();
    for (int c = 0; c < values_->rowCount(); ++c) {
        QString text;
        if (row_ok) {
            const std::size_t r = *cursor_row_;
            // The values row index is the table's column index, as BindColumns built one row per
            // column.
            text = text_columns_[static_cast<std::size_t>(c)] ? Q(table.Text(r, c))
                                                              : Q(ValueText(table.Number(r, c)));
        }
        QTableWidgetItem* item = values_->item(c, 1);
        item->setText(text);
        item->setToolTip(text);
    }
}

QString LogViewer::CursorValue(const QString& column) const {
    const int c = Table().Column(column.toStdString());
    // A column the log lacks gives -1, and so an empty string.
    if (c < 0 || c >= values_->rowCount()) return {};
    return values_->item(c, 1)->text();
}

}  // namespace fenrola
