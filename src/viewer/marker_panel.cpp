/*
 * Keeps the log's markers in a vector sorted by time and shows them twice: as rows of the list and
 * as dashed lines with names, drawn as graphics items inside the chart. Open loads them from the
 * file found through the log path. Add, Rename and Remove all end in Changed, which rebuilds the
 * list and the chart items through Redraw, keeps the chosen row and then writes the whole vector
 * back through Save. Place moves the items whenever the time axis range or the plot area changes,
 * so lines_ and labels_ must stay index-aligned with markers_. The name dialog sits behind ask_,
 * which SetNameAsker can replace.
 */
#include "viewer/marker_panel.h"

#include <QAction>
#include <QChart>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsLineItem>
#include <QGraphicsSimpleTextItem>
#include <QInputDialog>
#include <QListWidget>
#include <QPen>
#include <QVBoxLayout>
#include <QValueAxis>
#include <cmath>

#include "lang/cell_hits_texts.h"
#include "link/qt_text.h"

namespace fenrola {
namespace {

const QColor kMarkerColour(120, 40, 160);
// Above the lines of the channels and the cursor.
constexpr qreal kMarkerZ = 20;

// Goes through QFile::encodeName, so the path handed to the marker file functions uses the same
// local encoding Qt uses for file names.
std::filesystem::path FsPath(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// Milliseconds shown as seconds with one decimal; for example 12345 ms gives "12.3 s".
QString TimeText(std::int64_t ms) {
    return QString::number(static_cast<double>(ms) / 1000, 'f', 1) + QStringLiteral(" s");
}

}  // namespace

MarkerPanel::MarkerPanel(QChart* chart, QValueAxis* time_axis, int language, QWidget* parent)
    : QGroupBox(parent), chart_(chart), time_axis_(time_axis), language_(language) {
    setObjectName(QStringLiteral("Markers"));
    list_ = new QListWidget();
    list_->setObjectName(QStringLiteral("MarkerList"));
    // The actions added below make up the list's right-click menu, and with WidgetShortcut, F2 and
    // Delete act only while the list has focus.
    list_->setContextMenuPolicy(Qt::ActionsContextMenu);
    (new QVBoxLayout(this))->addWidget(list_);
    rename_ = new QAction(this);
    rename_->setObjectName(QStringLiteral("RenameMarker"));
    rename_->setShortcut(QKeySequence(Qt::Key_F2));
    rename_->setShortcutContext(Qt::WidgetShortcut);
    delete_ = new QAction(this);
    delete_->setObjectName(QStringLiteral("DeleteMarker"));
    delete_->setShortcut(QKeySequence::Delete);
    delete_->setShortcutContext(Qt::WidgetShortcut);
    list_->addAction(rename_);
    list_->addAction(delete_);
    connect(rename_, &QAction::triggered, this, &MarkerPanel::RenameAsked);
    connect(delete_, &QAction::triggered, this, [this] {
        // Nothing is removed when no row is chosen.
        if (const std::optional<std::size_t> at = Chosen()) Remove(*at);
    });
    connect(list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        // A list row maps straight to a marker index because Redraw adds one row per marker in the
        // vector's order.
        const auto at = static_cast<std::size_t>(list_->row(item));
        if (at < markers_.size()) emit GoTo(static_cast<double>(markers_[at].timeMs) / 1000);
    });
    // Either signal can move where a moment falls on screen, so both re-place the lines and names.
    connect(time_axis_, &QValueAxis::rangeChanged, this, &MarkerPanel::Place);
    connect(chart_, &QChart::plotAreaChanged, this, &MarkerPanel::Place);
    // The chart deletes the lines and names with itself, whichever of the two goes first.
    connect(chart_, &QObject::destroyed, this, [this] {
        // With the pointer cleared, Redraw no longer deletes items the chart has already freed,
        // and Redraw and Place leave the chart alone.
        chart_ = nullptr;
        lines_.clear();
        labels_.clear();
    });
    // The default asker opens a text dialog over the top-level window; cancelling gives no value,
    // while an accepted empty text is still a name.
    ask_ = [this](const QString& title, const QString& label, const QString& proposed) {
        bool ok = false;
        const QString name =
            QInputDialog::getText(window(), title, label, QLineEdit::Normal, proposed, &ok);
        return ok ? std::optional<QString>(name) : std::nullopt;
    };
    // The title and both actions were created without text; this gives them their first.
    SetLanguage(language);
}

MarkerPanel::~MarkerPanel() = default;

// The message in the panel's language, or its English text when Pick has none for that language.
QString MarkerPanel::Said(CellHitsMsg id) const {
    return Q(Pick(language_, id).value_or(CellHitsText(id).en));
}

void MarkerPanel::SetLanguage(int language) {
    language_ = language;
    setTitle(Said(CellHitsMsg::Markers));
    rename_->setText(Said(CellHitsMsg::RenameMarker));
    delete_->setText(Said(CellHitsMsg::DeleteMarker));
}

void MarkerPanel::Open(const QString& log_path) {
    // Every field is reset before reading, so an empty path or a bad file leaves nothing from the
    // previous log, and an empty path also stops Save.
    path_ = log_path;
    file_kept_ = false;
    markers_.clear();
    if (!path_.isEmpty()) {
        MarkersRead read = ReadMarkers(FsPath(path_));
        markers_ = std::move(read.markers);
        if (read.badLine) {
            // Writing the markers read would drop the lines after: the file stays as it is.
            file_kept_ = true;
            emit Problem(Said(CellHitsMsg::MarkersNotRead)
                             .arg(QFileInfo(Q(MarkersPath(FsPath(path_)).string())).fileName())
                             .arg(std::max<std::size_t>(*read.badLine, 1)));
        }
    }
    // Redrawn even with no markers, so the lines of the previous log disappear.
    Redraw();
}

void MarkerPanel::AddAsked(double seconds) {
    // Without a log there is no file to save to, and a NaN moment has no place on the axis.
    if (path_.isEmpty() || std::isnan(seconds)) return;
    // The proposed name is numbered one past the count; with two markers its argument becomes 3.
    const QString proposed = Said(CellHitsMsg::NewMarker).arg(markers_.size() + 1);
    const std::optional<QString> name =
        ask_(Said(CellHitsMsg::MarkerTitle), Said(CellHitsMsg::MarkerName), proposed);
    if (name) Add(seconds, *name);
}

void MarkerPanel::Add(double seconds, const QString& name) {
    // Seconds are rounded to whole milliseconds; 12.3456 s becomes 12346 ms.
    LogMarker m{static_cast<std::int64_t>(std::llround(seconds * 1000)),
                SafeMarkerName(name.toStdString())};
    // After the markers at the same moment, as the file keeps them.
    const auto at =
        std::upper_bound(markers_.begin(), markers_.end(), m.timeMs,
                         [](std::int64_t t, const LogMarker& other) { return t < other.timeMs; });
    markers_.insert(at, std::move(m));
    Changed();
}

void MarkerPanel::RenameAsked() {
    const std::optional<std::size_t> at = Chosen();
    if (!at) return;
    const std::optional<QString> name =
        ask_(Said(CellHitsMsg::MarkerTitle), Said(CellHitsMsg::MarkerName), Q(markers_[*at].name));
    if (name) Rename(*at, *name);
}

void MarkerPanel::Rename(std::size_t index, const QString& name) {
    // An index past the end is ignored, so a stale row number changes nothing.
    if (index >= markers_.size()) return;
    markers_[index].name = SafeMarkerName(name.toStdString());
    Changed();
}

void MarkerPanel::Remove(std::size_t index) {
    if (index >= markers_.size()) return;
    markers_.erase(markers_.begin() + static_cast<std::ptrdiff_t>(index));
    Changed();
}

std::optional<std::size_t> MarkerPanel::Chosen() const {
    const int row = list_->currentRow();
    // currentRow is -1 when no row is chosen; a row past the markers is also treated as none.
    if (row < 0 || static_cast<std::size_t>(row) >= markers_.size()) return std::nullopt;
    return static_cast<std::size_t>(row);
}

void MarkerPanel::Changed() {
    // The row is taken before Redraw, because clearing the list drops the current row.
    const int row = list_->currentRow();
    Redraw();
    // This keeps the row in range; removing the last of three markers at row 2 leaves row 1, and
    // an empty list gets -1, which chooses nothing.
    list_->setCurrentRow(std::min(row, list_->count() - 1));
    Save();
}

void MarkerPanel::Save() {
    if (path_.isEmpty()) return;
    // While the file is kept, nothing is written and the change is reported as not saved; the
    // markers stay in the window either way.
    if (file_kept_ || !WriteMarkers(FsPath(path_), markers_))
        emit Problem(Said(CellHitsMsg::MarkersNotSaved)
                         .arg(QFileInfo(Q(MarkersPath(FsPath(path_)).string())).fileName()));
}

void MarkerPanel::Redraw() {
    list_->clear();
    for (const LogMarker& m : markers_)
        list_->addItem(TimeText(m.timeMs) + QStringLiteral("  ") + Q(m.name));
    // The old items are deleted rather than reused, since the number of markers may have changed.
    for (QGraphicsLineItem* line : lines_) delete line;
    for (QGraphicsSimpleTextItem* label : labels_) delete label;
    lines_.clear();
    labels_.clear();
    // Without a chart only the list is rebuilt.
    if (!chart_) return;
    const QPen pen(kMarkerColour, 1, Qt::DashLine);
    for (const LogMarker& m : markers_) {
        auto* line = new QGraphicsLineItem(chart_);
        line->setPen(pen);
        line->setZValue(kMarkerZ);
        auto* label = new QGraphicsSimpleTextItem(Q(m.name), chart_);
        label->setBrush(kMarkerColour);
        label->setZValue(kMarkerZ);
        lines_.push_back(line);
        labels_.push_back(label);
    }
    // The new items are created unplaced; Place gives them their positions.
    Place();
}

// Each marker at its moment across the plot; none outside the span shown.
void MarkerPanel::Place() {
    if (!chart_) return;
    const QRectF plot = chart_->plotArea();
    const double min = time_axis_->min(), max = time_axis_->max();
    for (std::size_t i = 0; i < markers_.size(); ++i) {
        const double t = static_cast<double>(markers_[i].timeMs) / 1000;
        // A marker is shown only when the axis has a positive span, the moment lies within it and
        // the plot has width.
        const bool inside = max > min && t >= min && t <= max && plot.width() > 0;
        lines_[i]->setVisible(inside);
        labels_[i]->setVisible(inside);
        if (!inside) continue;
        // For example, axis 10 to 20 s, plot left 50 and width 400: a marker at 15 s lands at x =
        // 250.
        const double x = plot.left() + (t - min) / (max - min) * plot.width();
        lines_[i]->setLine(x, plot.top(), x, plot.bottom());
        // The name sits 3 px right of its line and 2 px below the plot's top.
        labels_[i]->setPos(x + 3, plot.top() + 2);
    }
}

}  // namespace fenrola
