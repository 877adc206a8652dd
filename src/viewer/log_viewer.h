#pragma once
// The ride log viewer: a log's channels against time, with zoom, a cursor listing the nearest
// row's values, the tuning's lambda band, and live following of the log being written. Logs are
// read and followed off the window's thread, and the lines hold a few points per pixel column of
// the span shown, so neither a long log nor a long recording holds up the window.

#include <QAreaSeries>
#include <QChart>
#include <QLineSeries>
#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <QValueAxis>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "lang/export_texts.h"
#include "model/parameter_image.h"
#include "model/target_tables.h"
#include "session/ride_log_reader.h"
#include "viewer/line_decimation.h"
#include "viewer/log_columns.h"
#include "viewer/log_loader.h"

class QAction;
class QGroupBox;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QProgressBar;
class QTableWidget;

namespace fenrola {

class HistogramWindow;
class CellHitsWindow;
class LogFollower;
class MarkerPanel;
class RideChartView;
class ScatterWindow;

// The set the views over the maps' cells read the maps' axes and the targets from.
struct LogViewSet {
    ParameterImage image;
    TargetSet targets;
};

// The window that shows one ride log.
class LogViewer : public QMainWindow {
    Q_OBJECT

  public:
    // Language 0 Czech, 1 English, 2 German.
    explicit LogViewer(int language, QWidget* parent = nullptr);
    ~LogViewer() override;

    void SetLanguage(int language);

    // Reads a log on this thread. A damaged log shows the rows before its first bad line and
    // Problem() names that line; false (with Problem()) when not even the column names could be
    // read.
    bool Open(const QString& path);
    // Reads a log on a thread of its own while the window goes on answering, with a progress bar
    // for a long one, and shows it when it is read (Opened). Opening or following another log,
    // and closing the window, give the read up.
    void StartOpen(const QString& path);
    bool Reading() const { return loader_->Reading(); }
    // Opens the log being written and keeps up with its new rows, read on a thread of its own.
    void Follow(const QString& path);
    // The band lambda should stay in, drawn while the lambda channel is shown.
    void SetLambdaBand(double low_mv, double high_mv);

    // How a log is read: by default the table of the file shared with everyone who has it open.
    using LogReader = LogLoader::Reader;
    void SetLogReader(LogReader reader) { loader_->SetReader(std::move(reader)); }

    const RideLogTable& Table() const;
    // The table shown, shared with whoever else has the log open; null once the window closed.
    std::shared_ptr<const RideLogTable> SharedTable() const { return table_; }
    // Why the log was not read whole, in the window's language; empty when it was.
    QString Problem() const;
    bool Following() const { return follower_ != nullptr && following_; }

    // The channels drawn, by column name, in the log's order.
    QStringList ShownChannels() const;
    void ShowChannel(const QString& column, bool shown);
    // The line of a channel, null while it is not drawn.
    QLineSeries* Series(const QString& column) const;
    QAreaSeries* LambdaBand() const { return band_; }
    // A shaded span for each pause of the connection the log marks, from the last row before it
    // to the first after it (or the pause itself at the end).
    const std::vector<QAreaSeries*>& Pauses() const { return pauses_; }
    QValueAxis* TimeAxis() const { return time_axis_; }
    // The value axis a channel is drawn against, null while it is not drawn.
    QValueAxis* ValueAxis(const QString& column) const;
    QChart* Chart() const { return chart_; }
    RideChartView* ChartView() const { return view_; }

    // Moves the cursor to the row nearest to a moment (seconds from the log's start).
    void SetCursorTime(double seconds);
    std::optional<std::size_t> CursorRow() const { return cursor_row_; }
    // What the cursor panel lists for a column.
    QString CursorValue(const QString& column) const;

    // The rows whose moment lies within the time axis shown: the span the chart shows.
    RowRange ShownRows() const;
    // Where the views over the maps' cells take the set from (the editor's); without a source,
    // the default set and targets.
    void SetSetSource(std::function<LogViewSet()> source) { set_source_ = std::move(source); }
    LogViewSet CurrentSet() const;

    // Writes the rows of the span shown to a file as a ride log of its own (a spreadsheet when its
    // name ends in .xlsx); the status bar says how many rows went where, or why not. False when
    // nothing was written.
    bool ExportSpan(const QString& path);
    // The cell-hit table's window, made when first asked for; the markers of the log shown.
    CellHitsWindow* CellHits() const { return cell_hits_; }
    MarkerPanel* Markers() const { return markers_; }

  signals:
    // A log asked for with StartOpen is shown; false as Open would return it.
    void Opened(bool ok);
    // The span shown or the rows within it changed (zoom, pan, a new log, rows followed).
    void ShownRowsChanged();
    // The cursor moved to another row, or the log under it changed.
    void CursorRowChanged();
    // The technician asks for the span shown to be analysed alone; `caption` names it.
    void AnalyseSpanAsked(fenrola::LogRowSpan span, const QString& caption);

  public slots:
    // Reads the rows appended to the followed log now, rather than at the follower's next read.
    void Refresh();
    // Shows the ride from its first to its last row.
    void WholeRide();
    // Asks for a log file and opens it.
    void OpenAsked();
    // Asks for a file and exports the span shown to it.
    void ExportSpanAsked();
    // Hands the span shown to whoever analyses it, or says it is empty.
    void AnalyseSpan();
    // Shows the cell-hit table of the span shown.
    void ShowCellHits();
    // Asks for a name and sets a marker at the cursor.
    void AddMarkerAsked();

  protected:
    // Closing gives up reading and following and lets the table go.
    void closeEvent(QCloseEvent* event) override;

  private:
    struct Channel {
        const RideLogColumn* info = nullptr;
        int column = -1;  // in the table; -1 when the log lacks it
        bool shown = false;
        QListWidgetItem* item = nullptr;
        QLineSeries* series = nullptr;
        LineSummary line;  // over the rows read, while drawn
    };

    void BuildUi();
    void Retranslate();
    void UpdateStatus();
    QString Text(Msg id) const;
    QString Text(ExportMsg id) const;
    // After new columns: which channel is which column, and the panel's rows.
    void BindColumns();
    // `index`, when given, is the table's index for the lines shown.
    void Show(std::shared_ptr<const RideLogTable> table, const QString& path,
              std::unique_ptr<LogIndex> index = nullptr);
    void Reload(std::unique_ptr<LogIndex> index = nullptr);
    void RebuildChart();
    void AppendRows(std::size_t from);
    void TakeRows();
    void StopReading();
    void StopFollowing();
    void ReadDone(const QString& path, std::shared_ptr<const RideLogTable> table);
    void ReadProgressed(double share);
    // The lines' points for the span shown, when it, the plot's width or the rows changed since
    // they were drawn (or always, when `force`).
    void Redraw(bool force);
    void ScheduleRedraw();
    PlotSpan ShownSpan() const;
    // Widens the drawn channels' ranges by the rows added since, and sums up their new blocks;
    // true when a range grew.
    bool WidenValueRanges();
    void UpdateValueAxes();
    void UpdateBand();
    void UpdatePauses();
    void SetTimeRange(double min, double max);
    void UpdateTimeTicks(double span);
    std::pair<double, double> RideSpan() const;
    void ShowCursor();
    void ChannelItemChanged(QListWidgetItem* item);
    void ShowScatter();
    void ShowHistogram();

    int language_;
    std::shared_ptr<const RideLogTable> table_;
    std::shared_ptr<RideLogTable> live_;  // the followed log's table, the same as table_
    QString path_;
    std::vector<double> times_;        // seconds, per row
    std::unique_ptr<LogIndex> index_;  // the shown lines' summaries, until the chart takes them
    std::vector<Channel> channels_;
    std::vector<std::string> bound_columns_;
    std::vector<bool> text_columns_;  // per table column: listed at the cursor as text

    LogLoader* loader_ = nullptr;

    bool redraw_scheduled_ = false;
    struct Drawn {
        double from = 0, to = 0;
        int columns = 0;
        std::size_t first = 0, end = 0;
        bool operator==(const Drawn&) const = default;
    } drawn_;

    QChart* chart_ = nullptr;
    RideChartView* view_ = nullptr;
    QValueAxis* time_axis_ = nullptr;
    std::map<LogUnit, QValueAxis*> value_axes_;
    QValueAxis* cursor_axis_ = nullptr;
    QLineSeries* cursor_line_ = nullptr;
    QAreaSeries* band_ = nullptr;
    std::vector<QAreaSeries*> pauses_;
    std::optional<std::pair<double, double>> band_range_;
    std::optional<std::size_t> cursor_row_;
    bool whole_ride_ = true;  // the time axis shows the whole ride, so it grows with it
    bool setting_range_ = false;

    QListWidget* channel_list_ = nullptr;
    QTableWidget* values_ = nullptr;
    QGroupBox* channel_box_ = nullptr;
    QGroupBox* values_box_ = nullptr;
    QProgressBar* progress_ = nullptr;
    bool first_follow_read_ = false;  // the follower's first read of the log is under way
    QMenu* file_menu_ = nullptr;
    QMenu* view_menu_ = nullptr;
    QAction* open_action_ = nullptr;
    QAction* close_action_ = nullptr;
    QAction* whole_action_ = nullptr;
    QAction* export_action_ = nullptr;
    QAction* analyse_action_ = nullptr;
    // The views over the span in windows of their own, made when first asked for.
    QAction* scatter_action_ = nullptr;
    QAction* histogram_action_ = nullptr;
    ScatterWindow* scatter_ = nullptr;
    HistogramWindow* histogram_ = nullptr;
    QAction* cell_hits_action_ = nullptr;
    QAction* marker_action_ = nullptr;
    CellHitsWindow* cell_hits_ = nullptr;
    MarkerPanel* markers_ = nullptr;

    std::unique_ptr<LogFollower> follower_;
    bool following_ = false;
    std::function<LogViewSet()> set_source_;
};

}  // namespace fenrola
