#pragma once
// The ride log viewer: a log's channels against time, with zoom, a cursor listing the nearest
// row's values, the tuning's lambda band, and live following of the log being written.

#include <QAreaSeries>
#include <QChart>
#include <QLineSeries>
#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QValueAxis>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "session/ride_log_reader.h"
#include "viewer/log_columns.h"
#include "viewer/log_tail.h"

class QAction;
class QGroupBox;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QTableWidget;

namespace fenrola {

class RideChartView;

// The window that shows one ride log.
class LogViewer : public QMainWindow {
    Q_OBJECT

  public:
    // Language 0 Czech, 1 English, 2 German.
    explicit LogViewer(int language, QWidget* parent = nullptr);
    ~LogViewer() override;

    void SetLanguage(int language);

    // Reads a log. A damaged log shows the rows before its first bad line and Problem() names
    // that line; false (with Problem()) when not even the column names could be read.
    bool Open(const QString& path);
    // Opens the log being written and keeps up with its new rows.
    void Follow(const QString& path);
    // The band lambda should stay in, drawn while the lambda channel is shown.
    void SetLambdaBand(double low_mv, double high_mv);

    const RideLogTable& Table() const { return table_; }
    // Why the log was not read whole, in the window's language; empty when it was.
    QString Problem() const;
    bool Following() const { return tail_ != nullptr && timer_.isActive(); }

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

  public slots:
    // Reads the rows appended to the followed log; the timer calls it.
    void Refresh();
    // Shows the ride from its first to its last row.
    void WholeRide();
    // Asks for a log file and opens it.
    void OpenAsked();

  private:
    struct Channel {
        const RideLogColumn* info = nullptr;
        int column = -1;  // in the table; -1 when the log lacks it
        bool shown = false;
        QListWidgetItem* item = nullptr;
        QLineSeries* series = nullptr;
    };

    void BuildUi();
    void Retranslate();
    void UpdateStatus();
    QString Text(Msg id) const;
    // After new columns: which channel is which column, and the panel's rows.
    void BindColumns();
    void Reload();
    void RebuildChart();
    void AppendRows(std::size_t from);
    QList<QPointF> Points(int column, std::size_t from) const;
    void UpdateValueAxes();
    void UpdateBand();
    void UpdatePauses();
    void SetTimeRange(double min, double max);
    void UpdateTimeTicks(double span);
    std::pair<double, double> RideSpan() const;
    void ShowCursor();
    void ChannelItemChanged(QListWidgetItem* item);

    int language_;
    RideLogTable table_;
    QString path_;
    std::vector<double> times_;  // seconds, per row
    std::vector<Channel> channels_;
    std::vector<std::string> bound_columns_;
    std::vector<int> text_index_;  // per table column: the column when it holds text, or -1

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
    QMenu* file_menu_ = nullptr;
    QMenu* view_menu_ = nullptr;
    QAction* open_action_ = nullptr;
    QAction* close_action_ = nullptr;
    QAction* whole_action_ = nullptr;

    std::unique_ptr<RideLogTail> tail_;
    QTimer timer_;
};

}  // namespace fenrola
