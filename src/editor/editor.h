#pragma once
// The parameter editor: binds the pages' controls to the image, gathers and shows, applies the
// visibility rules, and carries out the editing commands (types and defaults, bulk adjustments,
// column spins, throttle calibration, TP map mode).

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <array>
#include <functional>
#include <iterator>
#include <optional>
#include <vector>

#include "editor/accessible_names.h"
#include "editor/dialogs.h"
#include "editor/field_tables.h"
#include "editor/grid_controls.h"
#include "editor/set_history.h"
#include "model/block_edit.h"
#include "model/fuel_maps.h"
#include "model/image_layout.h"
#include "model/live_values.h"
#include "model/map_edit.h"
#include "model/operating_point.h"
#include "model/parameter_image.h"
#include "model/target_tables.h"
#include "model/tp_mode.h"
#include "monitor/marking.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QKeyEvent;
class QLineEdit;
class QTabWidget;

namespace fenrola {

class BlockSelection;

class UpDown;
struct ParameterDef;

// What the editor works on; owned by the main window.
struct EditorContext {
    ParameterImage& image;
    // The set's target lambdas, which travel with the image (files, history, sheet) but never
    // reach the unit.
    TargetSet& targets;
    const LiveValues& live;
    const OperatingPoint& point;
    const std::uint8_t& language;
    Dialogs& dialogs;
};

class Editor : public QObject {
    Q_OBJECT
  public:
    // Finds every control of the parameter description on the window and wires the triggers.
    Editor(QWidget* form, EditorContext context);

    void GatherControls();
    void ShowImage();
    void RefreshVisibility();
    void AfterEdit();
    void ShowTpMode();
    // The window's captions and hints are in a language now: the number fields group thousands
    // as it does, and the names a screen reader speaks follow the captions.
    void LanguageChanged();
    void StoreBikeSelection();
    void ComboBoxBikeChange();
    void MenuNewClick();
    void MenuTpNormalClick(TpsMode choice);
    // The − and + of a table, as the buttons and the Tools menu run them.
    void AdjustClick(EditTable table, Step step);
    void MenuToolsMinusClick();
    void MenuToolsPlusClick();
    void ColumnClick(EditTable map, int column, Step step);
    void BitBtnTps0Click();
    void BitBtnTps100Click();

    // The target lambdas of the editor's set: opened and saved with it, kept with it in the
    // history, put back with a kept set.
    TargetSet& Targets() { return ctx_.targets; }
    const TargetSet& Targets() const { return ctx_.targets; }

    // The undo history of the set, and the set last read, programmed, verified, opened or saved.
    SetHistory& History() { return history_; }
    // Takes over the controls, validated, and records it and any touched changes as steps of
    // their own, so that the next command starts from a recorded set. Does not program.
    void Settle();
    // Records touched changes and, only when something was typed and not yet taken, settles. A
    // set put back by undo, read or opened stays byte for byte as it is until an edit takes the
    // controls over, even where a control shows its bound instead of the value.
    void SettleTyped();
    // Whether an edit box holds text the user typed since the editor last showed the set.
    bool Typed() const;
    // Undo and redo of the set; the editor shows the result, which then counts as a change.
    bool Undo();
    bool Redo();

    // Identity texts shown in LabelVerze1..3 by ShowImage.
    void SetIdentityTexts(const QString& version, const QString& date, const QString& time);
    // Runs at the end of every AfterEdit (programming after a change).
    std::function<void()> ProgramOnChange;
    // New replaced the set: it no longer comes from the current file.
    std::function<void()> CurrentFileCleared;
    // A line for the status bar: what a bulk tool changed, what undo took back.
    std::function<void(const QString&)> ShowStatus;
    // A transfer or a tuning run is going on: operations on a selection wait for its end.
    std::function<bool()> Busy;

    // The cells chosen in a map, a speed axis or the advance curve.
    BlockSelection& Selection() { return *selection_; }
    // An operation on the chosen cells, asking for its value where it needs one; one step of the
    // undo history, and the status bar says what changed.
    void OperateOnBlock(Grid grid, const CellBlock& block, BlockOp op);
    // The same with the value given.
    void ApplyToBlock(Grid grid, const CellBlock& block, BlockOp op, double value);
    // The chosen cells as tab-separated text on the clipboard; text from the clipboard into the
    // cells from the chosen block's first on (one number fills the whole block).
    void CopyBlock(Grid grid, const CellBlock& block);
    void PasteText(Grid grid, const CellBlock& block, const QString& text);

    // The grid controls by grid, and as the fixed-order tables.
    const GridControls& Grids() const { return grids_; }
    // The tables of fields the arrow keys move in.
    const FieldTables& Tables() const { return tables_; }
    // Shows the next (+1) or the previous (-1) page, round the end, taking what was typed over
    // as a click on a tab does (Ctrl+Page Down, Ctrl+Page Up).
    void TurnPage(int direction);
    const std::vector<QLabel*>& GridLabels() const { return grids_.Labels(); }
    const std::vector<QLineEdit*>& GridEdits() const { return grids_.AllEdits(); }
    const std::vector<UpDown*>& GridUpDowns() const { return grids_.AllUpDowns(); }
    // Colours the axes, rows, cells and temperature points as the marking says. Only controls
    // whose marking changed since the last one are visited: each tick shows one, mostly the same.
    void ShowMarking(const Marking& marking);
    // Paints every control as the last marking says: after something else coloured them (print).
    void RepaintMarking();
    // Cells of the fuel maps and points of the advance curve tinted by value, under the marking.
    void SetHeatMap(bool on);
    bool HeatMap() const { return heat_map_; }
    // A change of a map's or the advance curve's speeds re-interpolates its values onto the new
    // speeds in the same step, keeping the table's shape over engine speed; off, the values stay
    // where they are as ever.
    void SetKeepShape(bool on) { keep_shape_ = on; }
    bool KeepShape() const { return keep_shape_; }
    // Frames the map cells whose value differs from the set last read, programmed, verified,
    // opened or saved: what the tuning or the technician changed since.
    void ShowChangedCells();
    // Whether a map cell's frame shows (for tests and the print).
    bool CellFramed(Grid grid, int element) const;
    // A set the pages are measured against: while shown, each value of the fuel maps, their
    // speeds and the advance curve is tinted by its difference to the reference's (in place of the
    // heat map's tint) and its tool tip says it in percent. Null clears it.
    void SetReference(const ParameterImage* reference);
    const ParameterImage* Reference() const { return reference_ ? &*reference_ : nullptr; }
    void ShowReference(bool on);
    bool ReferenceShown() const { return reference_shown_ && reference_; }
    // The reference's values into the chosen cells as one step; the status bar says how many
    // changed, or why nothing did (no reference, Busy).
    void CopyFromReference(Grid grid, const CellBlock& block);
    // A value's field by its captions (a check box by its text) in the window's language.
    QString FieldName(const ParameterDef& def, int element) const;
    // Shows the page of a value and puts the focus on its field, choosing it in its table.
    void GoTo(const ParameterDef& def, int element);
    // A table's field took the focus while the reference shows: its name and its difference.
    std::function<void(const QString&)> ReferenceCellFocused;
    // Names in the description that have no control on the window (should be none).
    const QStringList& Missing() const { return missing_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Bound {
        const ParameterDef* def;
        int element;
        UpDown* up_down;
        QCheckBox* check;
        const ParameterDef* partner_def;  // the TP map 23 partner of a TP map 14 element
        UpDown* partner;
        QString shown;                   // the text ShowImage wrote into the edit box
        std::optional<int> shown_value;  // and the value it stood for
    };

    void BindControls();
    void WireTriggers();
    void EditDone();  // GatherControls, then AfterEdit
    // The field an arrow key moves to from a table's field (itself at the edge), or null.
    QLineEdit* ArrowTarget(QObject* watched, const QKeyEvent& key) const;
    Dialogs::Answer AskDefaults();
    void NewSet(Msg what);
    void Restored(Msg what, bool undone);
    void Status(const QString& text) const;
    void FinishBlock(Grid grid, const BlockResult& result);
    QString Describe(EditTable table, const TableChange& change) const;
    void ApplyCoupling();
    void CheckTpModeItems();
    template <typename T>
    T* Find(const QString& name) const;

    QWidget* form_;
    EditorContext ctx_;
    GridControls grids_;
    FieldTables tables_;
    AccessibleNames names_;
    BlockSelection* selection_ = nullptr;
    SetHistory history_;
    std::vector<Bound> bound_;
    QStringList missing_;
    QComboBox* bike_ = nullptr;
    QTabWidget* pages_ = nullptr;
    QCheckBox* ladeni_on_ = nullptr;
    QCheckBox* ladeni_povoleno_ = nullptr;
    QCheckBox* prog_hned_ = nullptr;
    std::vector<QAction*> tp_mode_items_;
    QString identity_[3];
    bool in_edit_ = false;
    bool heat_map_ = false;
    bool keep_shape_ = false;
    std::optional<ParameterImage> reference_;
    bool reference_shown_ = false;
    // The tool tips of the fields the reference is shown in, as its differences say them.
    void ShowReferenceTips();
    void ReferenceFocus(QObject* watched);
    // With keep_shape_, the tables whose speeds moved since `before` follow them.
    void FollowSpeeds(const ParameterImage& before);
    // Controls looked up by name, kept: a search walks the window's two thousand widgets.
    mutable QHash<QString, QPointer<QObject>> found_;
    // Per map and cell, its frame once made and whether it shows, so that a refresh touches only
    // the cells whose state changed.
    struct CellFrame {
        QPointer<QWidget> frame;
        bool shown = false;
    };
    std::array<std::array<CellFrame, kMapSize>, std::size(kFuelMapDefs)> cell_frames_{};
    Marking last_marking_ = NoMarking();  // painted again when the heat map changes
    bool marking_painted_ = false;        // last_marking_ is on the controls
    // Paints `marking`; with `before` (what the controls show now) only what differs.
    void PaintMarking(const Marking& marking, const Marking* before);
};

}  // namespace fenrola
