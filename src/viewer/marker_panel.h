#pragma once
// The named markers of the log shown: a line across the plot at each with its name at the top,
// and a list to go to one, rename or delete it. Every change is written to the file beside the
// log at once; a failure is said, and the markers stay in the window.

#include <QGroupBox>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "lang/cell_hits_texts.h"
#include "viewer/log_markers.h"

class QAction;
class QChart;
class QGraphicsLineItem;
class QGraphicsSimpleTextItem;
class QListWidget;
class QValueAxis;

namespace fenrola {

// The markers' list, drawn over a chart with a time axis in seconds.
class MarkerPanel : public QGroupBox {
    Q_OBJECT

  public:
    // Language 0 Czech, 1 English, 2 German.
    MarkerPanel(QChart* chart, QValueAxis* time_axis, int language, QWidget* parent = nullptr);
    ~MarkerPanel() override;

    void SetLanguage(int language);
    // The log shown: its markers as the file beside it holds them; none without a path.
    void Open(const QString& log_path);

    // Asks for a name: the dialog's title, the prompt and the name proposed; none when
    // cancelled. By default a line-edit dialog.
    using NameAsker = std::function<std::optional<QString>(
        const QString& title, const QString& label, const QString& proposed)>;
    void SetNameAsker(NameAsker asker) { ask_ = std::move(asker); }

    // Asks for a name and sets a marker at a moment (seconds from the log's start).
    void AddAsked(double seconds);
    void Add(double seconds, const QString& name);
    // Asks for a new name of the marker chosen in the list.
    void RenameAsked();
    void Rename(std::size_t index, const QString& name);
    void Remove(std::size_t index);

    const std::vector<LogMarker>& Markers() const { return markers_; }
    QListWidget* List() const { return list_; }
    QAction* RenameAction() const { return rename_; }
    QAction* DeleteAction() const { return delete_; }
    // The names at the top of the plot, in the markers' order; hidden outside the span shown.
    const std::vector<QGraphicsSimpleTextItem*>& Labels() const { return labels_; }

  signals:
    // A marker was chosen to go to.
    void GoTo(double seconds);
    // What the status bar should say: the file could not be read or written.
    void Problem(const QString& text);

  private:
    QString Said(CellHitsMsg id) const;
    void Changed();
    void Save();
    void Redraw();
    void Place();
    std::optional<std::size_t> Chosen() const;

    QChart* chart_;
    QValueAxis* time_axis_;
    int language_;
    QString path_;
    bool file_kept_ = false;  // the file held lines not read: not written over
    std::vector<LogMarker> markers_;
    QListWidget* list_ = nullptr;
    QAction* rename_ = nullptr;
    QAction* delete_ = nullptr;
    std::vector<QGraphicsLineItem*> lines_;
    std::vector<QGraphicsSimpleTextItem*> labels_;
    NameAsker ask_;
};

}  // namespace fenrola
