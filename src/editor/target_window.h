#pragma once
// The target lambda of each fuel-map cell, edited as the maps are: a map at a time in a table
// headed by its throttle or pressure and speeds, shown as lambda, as an air-fuel ratio or as the
// probe's millivolts, with a spreadsheet's selection, its operations and the clipboard. Every
// change is one step of the set's undo history; the set counts as changed.

#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>

#include "lang/target_texts.h"
#include "model/block_edit.h"
#include "model/fuel_maps.h"
#include "model/target_edit.h"

class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QSplitter;
class QTableWidget;

namespace fenrola {

class Dialogs;
class Editor;
struct ParameterImage;

class TargetWindow : public QWidget {
    Q_OBJECT
  public:
    TargetWindow(Editor& editor, const ParameterImage& image, const std::uint8_t& language,
                 Dialogs& dialogs, QWidget* parent = nullptr);

    // The table as the set stands: after an edit, an undo, a read or an open.
    void Refresh();
    void LanguageChanged();

    void ChooseMap(FuelMap map);
    FuelMap Map() const;
    void ShowAs(TargetUnit unit);
    // The fuel's stoichiometric ratio, for the ratio shown.
    void SetStoich(double stoich);
    const TargetScale& Scale() const { return scale_; }

    // The cells chosen, as a block of the table; none when no cell is.
    std::optional<CellBlock> Chosen() const;
    void Choose(const CellBlock& block);
    // An operation on the chosen cells, asking for its value where it needs one.
    void Operate(BlockOp op);
    // The same with the value given, in the shown unit.
    void Apply(BlockOp op, double value);
    // The chosen cells onto the clipboard; text into them from the chosen block's first cell on
    // (one number fills every chosen cell).
    void Copy();
    void Paste(const QString& text);
    // Types a value into a cell, as the table's editor does.
    void Type(int row, int column, const QString& text);
    // Every table from the rule, asking for it; the same with the rule given.
    void RuleClick();
    void ApplyRule(const TargetRule& rule);

    // A view of the map's targets below the table (the graph), told of every refresh.
    void AddView(QWidget* view);
    std::function<void()> Refreshed;

    QTableWidget* Table() const { return table_; }
    // What the last change said (also handed to ShowStatus).
    const QString& LastStatus() const { return status_; }

    // A line for the window's status bar.
    std::function<void(const QString&)> ShowStatus;

  private:
    void Build();
    void Retranslate();
    void Edited(int row, int column);
    void Finish(const BlockResult& result);
    void Status(const QString& text);
    QString T(TargetMsg id) const;
    void ContextMenu(const QPoint& at);

    Editor& editor_;
    const ParameterImage& image_;
    const std::uint8_t& language_;
    Dialogs& dialogs_;
    TargetScale scale_;
    QString status_;
    QComboBox* map_ = nullptr;
    QComboBox* unit_ = nullptr;
    QLabel* map_label_ = nullptr;
    QLabel* unit_label_ = nullptr;
    QLabel* legend_ = nullptr;
    QPushButton* rule_ = nullptr;
    QTableWidget* table_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QMenu* menu_ = nullptr;
    TargetRule rule_values_;
    bool filling_ = false;
};

}  // namespace fenrola
