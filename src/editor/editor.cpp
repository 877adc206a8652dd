/*
 * Binds the form's named controls to the parameter image in ctx_ and turns each user action into
 * one recorded history step. The constructor finds every parameter's up-down or check box, then
 * wires clicks, Enter, leaving a field, tab clicks and page shortcuts to EditDone, and hooks the
 * block selection's copy, paste and operations. An edit runs in a fixed order: RecordPending
 * closes any pending step, GatherControls copies the controls into the image, FollowSpeeds and
 * validation settle it, ShowImage writes it back, and history_ records it. Undo and redo come back
 * through Restored, which shows the restored image and may program it.
 */
#include "editor/editor.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>

#include "editor/block_selection.h"
#include "editor/colours.h"
#include "editor/dialogs.h"
#include "editor/language.h"
#include "editor/log.h"
#include "editor/spin_button.h"
#include "editor/table_clipboard.h"
#include "editor/up_down.h"
#include "lang/messages.h"
#include "lang/reference_texts.h"
#include "link/qt_text.h"
#include "model/axis_rescale.h"
#include "model/bike_types.h"
#include "model/block_text.h"
#include "model/fuel_maps.h"
#include "model/image_layout.h"
#include "model/parameters.h"
#include "model/validate.h"

namespace fenrola {

namespace {

// Joins a prefix, a number and a suffix into a control name: N("LabelVerze", 2) gives LabelVerze2.
QString N(const char* prefix, int number, const char* suffix = "") {
    return QString::fromLatin1(prefix) + QString::number(number) + QString::fromLatin1(suffix);
}

// Check boxes whose release is an edit.
constexpr const char* kEditCheckBoxes[] = {
    "CheckBox6",           "CheckBoxBlokEnable",     "CheckBoxAktBlok1", "CheckBoxAktClutch",
    "CheckBoxAktLimiter1", "CheckBoxAktRpm",         "CheckBoxProgHned", "CheckBoxGas",
    "CheckBoxPrivEnable",  "CheckBoxLadeniPovoleno", "CheckBoxLadeniOn",
};

// Moves the focus on as Tab would.
void FocusNext(QWidget* from) {
    // Walks the focus chain from the widget after the given one until it comes round to the start.
    // The first widget that takes Tab focus and is visible and enabled gets the focus. If none
    // does, the focus stays where it was.
    for (QWidget* next = from->nextInFocusChain(); next && next != from;
         next = next->nextInFocusChain()) {
        if ((next->focusPolicy() & Qt::TabFocus) && next->isVisible() && next->isEnabled()) {
            next->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

}  // namespace

template <typename T>
T* Editor::Find(const QString& name) const {
    // Each name is looked up once and kept in found_. The QPointer empties itself when its object
    // is deleted, so a later call searches again, as it also does after a search that found
    // nothing. The final cast gives null when the kept object is not a T.
    QPointer<QObject>& found = found_[name];
    if (!found) found = form_->findChild<T*>(name);
    return qobject_cast<T*>(found.data());
}

// tables_ is built on grids_ and names_ on both. The history gets the image and the targets from
// the context.
Editor::Editor(QWidget* form, EditorContext context)
    : QObject(form),
      form_(form),
      ctx_(context),
      grids_(form),
      tables_(form, grids_),
      names_(form, grids_, tables_),
      history_(context.image, &context.targets) {
    // Undo and redo report through this callback, so the restored set is shown, programmed when
    // that is on, and announced.
    history_.Restored = [this](Msg what, bool undone) { Restored(what, undone); };
    // A read, a verification, an open or a save moves what the frames compare against.
    connect(&history_, &SetHistory::Changed, this, &Editor::ShowChangedCells);
    bike_ = Find<QComboBox>(QStringLiteral("ComboBoxBike"));
    pages_ = Find<QTabWidget>(QStringLiteral("PageControl1"));
    ladeni_on_ = Find<QCheckBox>(QStringLiteral("CheckBoxLadeniOn"));
    ladeni_povoleno_ = Find<QCheckBox>(QStringLiteral("CheckBoxLadeniPovoleno"));
    prog_hned_ = Find<QCheckBox>(QStringLiteral("CheckBoxProgHned"));
    // The four items keep their places even when one is missing, because a null is pushed. Their
    // indexes then line up with the mode choices in WireTriggers and with the mode byte in
    // CheckTpModeItems.
    for (const char* name : {"MenuTpNormal", "MenuTpConnected", "MenuTP14", "MenuTP23"})
        tp_mode_items_.push_back(Find<QAction>(QLatin1String(name)));
    if (bike_) {
        for (int item = 0; item < kBikeItemCount; ++item) bike_->addItem(Q(BikeItemText(item)));
    }
    // Binding comes before wiring, since WireTriggers connects only the controls that BindControls
    // found.
    BindControls();
    if (!missing_.isEmpty()) qCDebug(lcEditor) << "parameters without a control:" << missing_;
    WireTriggers();
    // After the fields' own filters: the selection's keys come first.
    selection_ = new BlockSelection(grids_, ctx_.language, this);
    selection_->Copy = [this](const BlockSelection::Chosen& c) { CopyBlock(c.grid, c.block); };
    selection_->Paste = [this](const BlockSelection::Chosen& c) {
        PasteText(c.grid, c.block, QGuiApplication::clipboard()->text());
    };
    selection_->Operate = [this](const BlockSelection::Chosen& c, BlockOp op) {
        OperateOnBlock(c.grid, c.block, op);
    };
    selection_->CopyReference = [this](const BlockSelection::Chosen& c) {
        CopyFromReference(c.grid, c.block);
    };
}

// Makes one Bound entry per element of each parameter that is in the image and has a control,
// naming the control with ControlName. An up-down gets its range and step here. A control the form
// lacks is listed in missing_ and left out, so that element is never gathered or shown.
void Editor::BindControls() {
    for (const ParameterDef& def : Parameters()) {
        if (!InImage(def) || def.control == ControlKind::kNone) continue;
        for (int e = 0; e < def.count; ++e) {
            const QString name = QString::fromStdString(ControlName(def, e));
            Bound b{&def, e, nullptr, nullptr, nullptr, nullptr, {}, std::nullopt};
            if (def.control == ControlKind::kUpDown) {
                b.up_down = Find<UpDown>(name);
                if (b.up_down) {
                    const EditorRange r = RangeOf(def, e);
                    b.up_down->SetRange(r.min, r.max);
                    b.up_down->SetIncrement(r.step);
                }
            } else {
                b.check = Find<QCheckBox>(name);
            }
            if (!b.up_down && !b.check) {
                missing_ << name;
                continue;
            }
            bound_.push_back(b);
        }
    }
    // In coupled mode a TP map 14 speed or cell drags its TP map 23 partner along.
    const FuelMapDef& tp14 = MapDef(FuelMap::Tp14);
    const FuelMapDef& tp23 = MapDef(FuelMap::Tp23);
    const ParameterDef* tp14_speeds = ParameterOfGrid(tp14.speeds);
    const ParameterDef* tp14_cells = ParameterOfGrid(tp14.cells);
    const ParameterDef* tp23_speeds = ParameterOfGrid(tp23.speeds);
    const ParameterDef* tp23_cells = ParameterOfGrid(tp23.cells);
    // Only up-downs of the TP 14 speeds and cells get a partner: the TP 23 control of the same
    // element. That partner may be null when the form lacks it, and ApplyCoupling then skips the
    // entry.
    for (Bound& b : bound_) {
        const ParameterDef* partner = b.def == tp14_speeds  ? tp23_speeds
                                      : b.def == tp14_cells ? tp23_cells
                                                            : nullptr;
        if (!partner || !b.up_down) continue;
        b.partner_def = partner;
        b.partner = Find<UpDown>(QString::fromStdString(ControlName(*partner, b.element)));
    }
}

void Editor::WireTriggers() {
    for (const Bound& b : bound_) {
        if (b.up_down) {
            // A click on an up-down's arrows ends the edit at once.
            connect(b.up_down, &UpDown::Clicked, this, &Editor::EditDone);
            // The field is watched for arrows, Enter and leaving. With editOnClick set,
            // eventFilter also treats a mouse release in it as an edit.
            if (QLineEdit* edit = b.up_down->Associate()) {
                edit->installEventFilter(this);
                if (b.def->edit_on_click) edit->setProperty("editOnClick", true);
            }
        }
    }
    for (const char* name : kEditCheckBoxes) {
        if (auto* c = Find<QCheckBox>(QLatin1String(name)))
            connect(c, &QCheckBox::clicked, this, &Editor::EditDone);
    }
    // A click on a tab ends the edit on the page being left.
    if (pages_) pages_->tabBar()->installEventFilter(this);
    // Enter anywhere in the window: next control, then the edit is taken over.
    for (QWidget* w : form_->findChildren<QWidget*>()) {
        if (w->focusPolicy() != Qt::NoFocus) w->installEventFilter(this);
    }
    if (bike_) connect(bike_, &QComboBox::activated, this, &Editor::ComboBoxBikeChange);
    // Each table's minus and plus buttons step the whole table. The lambda keeps the table and the
    // step for the click.
    for (const EditTable table : kEditTables) {
        const TableButtons names = ButtonsOf(table);
        for (const auto& [name, step] :
             {std::pair{names.minus, Step::Minus}, std::pair{names.plus, Step::Plus}}) {
            if (auto* b = Find<QPushButton>(Q(name)))
                connect(b, &QPushButton::clicked, this,
                        [this, table, way = step] { AdjustClick(table, way); });
        }
    }
    for (const FuelMapDef& def : kFuelMapDefs) {
        const EditTable map = TableOf(def.id);
        // Each column's spin button steps that column of the map up or down; a column without a
        // spin is skipped.
        const auto spins = grids_.ColumnSpins(def.cells);
        for (std::size_t c = 0; c < spins.size(); ++c) {
            if (!spins[c]) continue;
            const int column = static_cast<int>(c);
            connect(spins[c], &SpinButton::UpClick, this,
                    [this, map, column] { ColumnClick(map, column, Step::Plus); });
            connect(spins[c], &SpinButton::DownClick, this,
                    [this, map, column] { ColumnClick(map, column, Step::Minus); });
        }
    }
    if (auto* b = Find<QPushButton>(QStringLiteral("BitBtnTps0")))
        connect(b, &QPushButton::clicked, this, &Editor::BitBtnTps0Click);
    if (auto* b = Find<QPushButton>(QStringLiteral("BitBtnTps100")))
        connect(b, &QPushButton::clicked, this, &Editor::BitBtnTps100Click);
    // These choices follow the order of the menu items found in the constructor: Normal,
    // Connected, TP14, TP23.
    const TpsMode choices[] = {TpsMode::Separate, TpsMode::Coupled, TpsMode::Tp14ToTp23,
                               TpsMode::Tp23ToTp14};
    for (std::size_t k = 0; k < tp_mode_items_.size(); ++k) {
        if (!tp_mode_items_[k]) continue;
        const TpsMode choice = choices[k];
        connect(tp_mode_items_[k], &QAction::triggered, this,
                [this, choice] { MenuTpNormalClick(choice); });
    }
    if (auto* a = Find<QAction>(QStringLiteral("MenuToolsMinus")))
        connect(a, &QAction::triggered, this, &Editor::MenuToolsMinusClick);
    if (auto* a = Find<QAction>(QStringLiteral("MenuToolsPlus")))
        connect(a, &QAction::triggered, this, &Editor::MenuToolsPlusClick);
    if (auto* a = Find<QAction>(QStringLiteral("MenuNew")))
        connect(a, &QAction::triggered, this, &Editor::MenuNewClick);
    // SpeedButton6 is found as any button and does what the New menu item does.
    if (auto* b = form_->findChild<QAbstractButton*>(QStringLiteral("SpeedButton6")))
        connect(b, &QAbstractButton::clicked, this, &Editor::MenuNewClick);
    // The pages turn from anywhere in the window, also from inside an edit box.
    for (const auto& [keys, direction] :
         {std::pair{Qt::CTRL | Qt::Key_PageDown, +1}, std::pair{Qt::CTRL | Qt::Key_PageUp, -1}}) {
        auto* turn = new QShortcut(QKeySequence(keys), form_);
        turn->setObjectName(direction > 0 ? QStringLiteral("ShortcutNextPage")
                                          : QStringLiteral("ShortcutPreviousPage"));
        turn->setContext(Qt::WindowShortcut);
        connect(turn, &QShortcut::activated, this, [this, step = direction] { TurnPage(step); });
    }
}

bool Editor::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            // A non-null target means the key is an arrow move inside a table, so the field never
            // sees the key.
            if (QLineEdit* next = ArrowTarget(watched, *key)) {
                // In a table the arrows move as in a spreadsheet; at its edge the field stays.
                // Leaving a field by an arrow takes its text over, as Tab does.
                if (next != watched) next->setFocus(Qt::TabFocusReason);
                return true;
            }
            if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) break;
            auto* w = qobject_cast<QWidget*>(watched);
            if (w && qobject_cast<QComboBox*>(w->parentWidget())) break;  // a list's own Enter
            // Enter first moves the focus as Tab would, then ends the edit. Returning true keeps
            // the key from the field.
            if (w) FocusNext(w);
            EditDone();
            return true;
        }
        case QEvent::ShortcutOverride: {
            // The set's undo, not the text box's: the box would take the keys for its own.
            const auto* key = static_cast<QKeyEvent*>(event);
            // Ignored and filtered out, the override is never accepted by the text box, so the
            // window's own undo and redo shortcuts fire, Ctrl+Y included.
            if (key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo) ||
                key->keyCombination() == QKeyCombination(Qt::ControlModifier, Qt::Key_Y)) {
                event->ignore();
                return true;
            }
            break;
        }
        case QEvent::FocusIn:
            // While the reference is shown, the focused control is reported to it.
            if (ReferenceShown()) ReferenceFocus(watched);
            break;
        case QEvent::FocusOut: {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            // Leaving the box counts; a dialog or a menu taking the focus for a moment does not.
            if (qobject_cast<QLineEdit*>(watched) &&
                (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                 reason == Qt::MouseFocusReason || reason == Qt::OtherFocusReason))
                EditDone();
            break;
        }
        case QEvent::MouseButtonRelease:
            if (watched == pages_->tabBar() || watched->property("editOnClick").toBool())
                EditDone();
            break;
        default:
            break;
    }
    // Every case that did not return true lets the event go on to its target.
    return QObject::eventFilter(watched, event);
}

QLineEdit* Editor::ArrowTarget(QObject* watched, const QKeyEvent& key) const {
    // Only a bare arrow counts; the keypad flag is allowed. With Shift, Ctrl or Alt held, null is
    // returned and the field handles the key.
    if ((key.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return nullptr;
    const auto* edit = qobject_cast<const QLineEdit*>(watched);
    // Neighbour gives the field to move to, or the same field at the table's edge. A null result
    // lets the key through.
    return edit ? tables_.Neighbour(edit, key.key()) : nullptr;
}

void Editor::TurnPage(int direction) {
    if (!pages_ || pages_->count() == 0) return;
    const int count = pages_->count();
    // The page wraps round both ways. With 5 pages, going back from page 0 gives ((0-1) % 5 + 5) %
    // 5 = 4, and going on from page 4 gives 0.
    pages_->setCurrentIndex(((pages_->currentIndex() + direction) % count + count) % count);
    EditDone();
}

// Only this path and Settle read the controls into the image. Every other action works on the
// image directly.
void Editor::EditDone() {
    // Tuning corrections made before this edit stay a step of their own.
    history_.RecordPending();
    // The copy from before gathering lets FollowSpeeds tell which speeds the edit moved.
    const ParameterImage before = ctx_.image;
    GatherControls();
    FollowSpeeds(before);
    AfterEdit();
    history_.Record(Msg::ChangeEdit);
}

// Does what EditDone does but without ProgramOnChange. Table, column and block operations call it
// first and then program once through AfterEdit.
void Editor::Settle() {
    history_.RecordPending();
    const ParameterImage before = ctx_.image;
    GatherControls();
    FollowSpeeds(before);
    ValidateImage(ctx_.image);
    ShowImage();
    history_.Record(Msg::ChangeEdit);
}

void Editor::SettleTyped() {
    // A field counts as typed only when its text differs from what ShowImage last wrote into it.
    // Otherwise nothing is gathered and only the pending step is closed.
    if (Typed()) {
        Settle();
    } else {
        history_.RecordPending();
    }
}

bool Editor::Typed() const {
    for (const Bound& b : bound_) {
        // Check boxes are skipped: only up-down fields can hold typed text.
        if (!b.up_down) continue;
        if (const QLineEdit* edit = b.up_down->Associate(); edit && edit->text() != b.shown)
            return true;
    }
    return false;
}

// Gathering the controls of a set that a control cannot show (a value beyond its range, a set
// not yet validated) would change it: every undo would then record a step instead of taking one
// back.
bool Editor::Undo() {
    SettleTyped();
    return history_.Undo();
}

bool Editor::Redo() {
    SettleTyped();
    return history_.Redo();
}

// The set undo or redo put in place is shown and, like any change, programmed when that is on.
void Editor::Restored(Msg what, bool undone) {
    ShowImage();
    if (ProgramOnChange) ProgramOnChange();
    // Both the undone or redone format and the change's name come from the message table. If
    // either is missing, no status is shown.
    const auto format = Pick(ctx_.language, undone ? Msg::Undone : Msg::Redone);
    const auto name = Pick(ctx_.language, what);
    if (format && name) Status(Q(*format).arg(Q(*name)));
}

void Editor::Status(const QString& text) const {
    // Without a ShowStatus callback the text is dropped.
    if (ShowStatus) ShowStatus(text);
}

QString Editor::Describe(EditTable table, const TableChange& change) const {
    const Msg table_name = TitleOf(table);
    const auto text = [this](Msg id) {
        const auto t = Pick(ctx_.language, id);
        return t ? Q(*t) : QString();
    };
    const QString name = text(table_name);
    // No changed element gives the AdjustNone text with only the table's name.
    if (change.count == 0) return text(Msg::AdjustNone).arg(name);
    const QLocale locale = LanguageLocale(ctx_.language);
    const auto number = [&locale](int value) { return locale.toString(value); };
    const auto range = [&number](int low, int high) {
        return low == high ? number(low) : number(low) + QStringLiteral("…") + number(high);
    };
    // Several changes give the count and the old and new ranges. A range whose ends are equal
    // collapses to one number, so it reads 5…9 or just 7.
    if (change.count > 1) {
        return text(Msg::AdjustMany)
            .arg(name, number(change.count), range(change.old_min, change.old_max),
                 range(change.new_min, change.new_max));
    }
    // A cell's element is numbered row times ten plus column from zero, so element 23 reads as row
    // 3, column 4. A curve point reads one past its element.
    const QString where = KindOf(ValuesOf(table)) == GridKind::kCell
                              ? text(Msg::CellAt)
                                    .arg(change.first_element / 10 + 1)
                                    .arg(change.first_element % 10 + 1)
                              : text(Msg::PointAt).arg(change.first_element + 1);
    return text(Msg::AdjustOne).arg(name, where, number(change.old_min), number(change.new_min));
}

// Runs only in coupled mode, before the controls are stored. For each TP 14 control whose shown
// value no longer matches its stored byte, CoupledPartner takes the old and new TP 14 values and
// the stored TP 23 value and gives the partner's new value, between 0 and an upper bound. The
// upper bound is kCellMax for a parameter with factor 1 and 255 otherwise. The partner control is
// then set, so the loop in GatherControls stores both.
void Editor::ApplyCoupling() {
    for (const Bound& b : bound_) {
        if (!b.partner) continue;
        const int stored14 = ctx_.image[ElementIndex(*b.def, b.element)];
        const int new14 = ToStored(*b.def, b.up_down->Position());
        // An unchanged TP 14 control leaves its partner alone, so a partner edited by hand keeps
        // its value.
        if (new14 == stored14) continue;
        const int stored23 = ctx_.image[ElementIndex(*b.partner_def, b.element)];
        const int partner =
            CoupledPartner(stored14, new14, stored23, 0, b.def->factor == 1 ? kCellMax : 255);
        b.partner->SetPosition(ToShown(*b.partner_def, static_cast<std::uint8_t>(partner)));
    }
}

void Editor::GatherControls() {
    if (ctx_.image[kTpsMode] == static_cast<std::uint8_t>(TpsMode::Coupled)) ApplyCoupling();
    for (const Bound& b : bound_) {
        const int index = ElementIndex(*b.def, b.element);
        if (b.up_down) {
            // ToStored turns the shown position back into the stored byte.
            ctx_.image[index] = ToStored(*b.def, b.up_down->Position());
        } else {
            ctx_.image[index] = b.check->isChecked() ? 1 : 0;
        }
    }
    // The type combo is read into the image too, and visibility follows the gathered switches.
    StoreBikeSelection();
    RefreshVisibility();
}

void Editor::ShowImage() {
    for (Bound& b : bound_) {
        const std::uint8_t byte = ctx_.image[ElementIndex(*b.def, b.element)];
        if (b.up_down) {
            // A control already showing its value, as ShowImage wrote it, is left alone: an undo
            // or a tick's change touches a few of the four hundred.
            const int shown = ToShown(*b.def, byte);
            const QLineEdit* edit = b.up_down->Associate();
            if (edit && b.shown_value == shown && edit->text() == b.shown) continue;
            b.up_down->SetPosition(shown);
            // What the field now shows is remembered, so Typed and the skip above can tell a typed
            // value from a shown one.
            if (edit) b.shown = edit->text();
            b.shown_value = shown;
        } else {
            b.check->setChecked(byte != 0);
        }
    }
    // The labels LabelVerze1 to LabelVerze3 take the version, date and time given to
    // SetIdentityTexts.
    for (int i = 0; i < 3; ++i) {
        if (auto* l = Find<QLabel>(N("LabelVerze", i + 1))) l->setText(identity_[i]);
    }
    CheckTpModeItems();
    ShowTpMode();
    if (bike_) bike_->setCurrentIndex(ItemOfBikeCode(ctx_.image[kBike]));
    RefreshVisibility();
    if (heat_map_ || ReferenceShown()) RepaintMarking();  // the tints follow the values
    ShowReferenceTips();
    ShowChangedCells();
}

void Editor::CheckTpModeItems() {
    const std::uint8_t mode = ctx_.image[kTpsMode];
    // Item k is checked exactly when the stored mode byte equals k.
    for (std::size_t k = 0; k < tp_mode_items_.size(); ++k)
        if (tp_mode_items_[k]) tp_mode_items_[k]->setChecked(mode == k);
}

void Editor::RefreshVisibility() {
    const BikeFeatures bike = FeaturesOf(ctx_.image[kBike]);
    const bool priv = ctx_.image[kPrivEnable] != 0;
    const bool n2o = ctx_.image[kN2oEnable] != 0;
    struct Rule {
        const char* name;
        bool visible;
    };
    // Turning tuning permission off also clears tuning itself, before both are hidden below.
    if (ladeni_povoleno_ && !ladeni_povoleno_->isChecked() && ladeni_on_)
        ladeni_on_->setChecked(false);
    const bool tuning = ladeni_povoleno_ && ladeni_povoleno_->isChecked();
    const Rule rules[] = {
        {"LabelCasJet14H", bike.h_injectors},
        {"LabelCasJet23H", bike.h_injectors},
        {"GroupBoxPrivera", priv},
        {"LabelPriveraPoz", priv},
        {"LabelPriveraMer", priv},
        {"GroupBoxGas", n2o},
        {"GroupBoxRetard", n2o},
        {"LabelN2oEnable", n2o},
        {"GroupBoxDisplay", bike.display},
        {"CheckBoxLadeniOn", tuning},
        {"GroupBoxLadeni", tuning},
        {"LabelSnimacCkps", bike.ckps},
        {"LabelSnimacCmps", bike.cmps},
    };
    for (const Rule& r : rules) {
        if (auto* w = Find<QWidget>(QLatin1String(r.name))) w->setHidden(!r.visible);
    }
    // ProgHned and LadeniOn are tinted red while checked and get the button colour otherwise.
    if (prog_hned_) SetColour(prog_hned_, prog_hned_->isChecked() ? kRed : ButtonFace());
    if (ladeni_on_) SetColour(ladeni_on_, ladeni_on_->isChecked() ? kRed : ButtonFace());
}

void Editor::FollowSpeeds(const ParameterImage& before) {
    // Without keep_shape_ the edit's speeds are left as validation sets them later.
    if (!keep_shape_) return;
    // The speeds as validation leaves them (a speed typed past the next one pushes it on), so
    // that every moved point follows, not only the typed one.
    ValidateImage(ctx_.image);
    // KeepShapeOverSpeed gets the image from before the edit and the validated one.
    KeepShapeOverSpeed(before, ctx_.image);
}

// Validation may change values, so the image is shown after it. Only then is it programmed, when
// ProgramOnChange is set.
void Editor::AfterEdit() {
    ValidateImage(ctx_.image);
    ShowImage();
    if (ProgramOnChange) ProgramOnChange();
}

void Editor::LanguageChanged() {
    const QString separator = LanguageLocale(ctx_.language).groupSeparator();
    for (Bound& b : bound_) {
        if (!b.up_down) continue;
        const QLineEdit* edit = b.up_down->Associate();
        // Whether the field showed the stored value is checked before the new separator changes
        // its text.
        const bool as_shown = edit && edit->text() == b.shown;
        b.up_down->SetGroupSeparator(separator);
        // Regrouped, the value still counts as shown rather than typed.
        if (as_shown) b.shown = edit->text();
    }
    names_.Refresh(ctx_.image, ctx_.language, true);
}

void Editor::ShowTpMode() {
    // ViewOfTpMode decides from the mode byte which TP group boxes are shown, whether TP 23 is
    // enabled, and whether its adjusters are shown.
    const TpModeView view = ViewOfTpMode(ctx_.image[kTpsMode]);
    const FuelMapDef& tp14 = MapDef(FuelMap::Tp14);
    const FuelMapDef& tp23 = MapDef(FuelMap::Tp23);
    if (auto* g = Find<QWidget>(Q(tp14.group_box))) g->setHidden(!view.tp14Visible);
    if (auto* g = Find<QWidget>(Q(tp23.group_box))) {
        g->setHidden(!view.tp23Visible);
        g->setEnabled(view.tp23Enabled);
    }
    QList<QWidget*> adjusters;
    for (UpDown* u : grids_.UpDowns(tp23.speeds)) adjusters << u;
    for (SpinButton* s : grids_.ColumnSpins(tp23.cells)) adjusters << s;
    for (UpDown* u : grids_.UpDowns(tp23.cells)) adjusters << u;
    const TableButtons buttons23 = ButtonsOf(EditTable::Tp23);
    // A button the form lacks adds a null, which the loop below skips.
    adjusters << Find<QWidget>(Q(buttons23.minus)) << Find<QWidget>(Q(buttons23.plus))
              << Find<QWidget>(Q(buttons23.all));
    for (QWidget* w : adjusters)
        if (w) w->setHidden(!view.tp23AdjustersVisible);
    if (pages_) {
        const int tp14_page = TabIndex(tp14.page);
        const int tp23_page = TabIndex(tp23.page);
        const TpTabTexts captions = PickTpTabCaptions(ctx_.image[kTpsMode], ctx_.language);
        // A caption the language lacks leaves the tab's text as it was.
        if (captions.tp14) pages_->setTabText(tp14_page, Q(*captions.tp14));
        if (captions.tp23) pages_->setTabText(tp23_page, Q(*captions.tp23));
    }
    // Every shown image ends here: the names of cells and points speak their speeds.
    names_.Refresh(ctx_.image, ctx_.language, false);
}

void Editor::StoreBikeSelection() {
    if (!bike_) return;
    // An item with no bike code leaves the stored type unchanged.
    if (const auto code = BikeCodeOfItem(bike_->currentIndex())) ctx_.image[kBike] = *code;
}

// The set changes only once the question is answered: Cancel leaves the type and the set as they
// were, No takes the type and its settings, Yes also its defaults.
void Editor::ComboBoxBikeChange() {
    history_.RecordPending();
    const Dialogs::Answer answer = AskDefaults();
    if (answer == Dialogs::Answer::Cancel) {
        // On Cancel the combo goes back to the item of the stored type.
        if (bike_) bike_->setCurrentIndex(ItemOfBikeCode(ctx_.image[kBike]));
        return;
    }
    StoreBikeSelection();
    // The new type's settings go into the image before the choice between defaults and settings
    // only.
    ApplyTypeSettings(ctx_.image);
    if (answer == Dialogs::Answer::Yes) {
        // NewSet loads the defaults, shows them and records the step itself.
        NewSet(Msg::ChangeTypeDefaults);
        return;
    }
    RefreshVisibility();  // which controls the type has
    history_.Record(Msg::ChangeTypeDefaults);
}

// New takes nothing from the controls: answered Yes the defaults replace the set, otherwise
// nothing changes.
void Editor::MenuNewClick() {
    history_.RecordPending();
    if (AskDefaults() == Dialogs::Answer::Yes) NewSet(Msg::ChangeNew);
}

Dialogs::Answer Editor::AskDefaults() {
    // " ----" selects no type: nothing to ask, nothing to load.
    if (bike_ && bike_->currentIndex() >= kBikeItemCount - 1) return Dialogs::Answer::No;
    const auto text = Pick(ctx_.language, Msg::DefaultQuestion);
    // A missing question text still opens the box, only empty.
    return ctx_.dialogs.Question(text ? Q(*text) : QString());
}

void Editor::NewSet(Msg what) {
    // Loads the defaults, hides the message label and the programming gauge, and tells the window
    // the set has no file. It then validates, shows and programs the set as one step.
    LoadDefaults(ctx_.image);
    for (const char* name : {"LabelHlaseni", "CGaugeProgram"})
        if (auto* w = Find<QWidget>(QLatin1String(name))) w->hide();
    if (CurrentFileCleared) CurrentFileCleared();
    AfterEdit();
    history_.Record(what);
}

// The mode menu and the calibration buttons take nothing from the controls.
void Editor::MenuTpNormalClick(TpsMode choice) {
    history_.RecordPending();
    // When ChooseTpMode refuses, the refusal is shown, and only the menu marks are refreshed.
    const bool chosen = ChooseTpMode(ctx_.image, choice);
    // A checkable item toggles its own mark when chosen; the marks always follow the image.
    CheckTpModeItems();
    if (!chosen) {
        if (const auto text = Pick(ctx_.language, Msg::CouplingRefused))
            ctx_.dialogs.Message(Q(*text));
        return;
    }
    ShowTpMode();
    AfterEdit();
    history_.Record(Msg::ChangeTpMode);
}

void Editor::AdjustClick(EditTable table, Step step) {
    // Typed values are settled first, and before is taken after that, so the status describes only
    // this table's change.
    Settle();
    const ParameterImage before = ctx_.image;
    const auto* all = Find<QCheckBox>(Q(ButtonsOf(table).all));
    // The table's all box passes true only when it exists and is ticked. The point and live rpm
    // from the context go along with it.
    AdjustTable(ctx_.image, table, step, all && all->isChecked(), ctx_.point, ctx_.live.rpm);
    AfterEdit();
    history_.Record(Msg::ChangeAdjust);
    Status(Describe(table, CompareTable(before, ctx_.image, table)));
}

void Editor::MenuToolsMinusClick() {
    // Only pages that TableOfPage maps to a table take the menu's step; on any other page nothing
    // happens.
    if (const auto table = TableOfPage(pages_->currentIndex())) AdjustClick(*table, Step::Minus);
}

void Editor::MenuToolsPlusClick() {
    if (const auto table = TableOfPage(pages_->currentIndex())) AdjustClick(*table, Step::Plus);
}

void Editor::ColumnClick(EditTable map, int column, Step step) {
    Settle();
    const ParameterImage before = ctx_.image;
    AdjustColumn(ctx_.image, map, column, step);
    AfterEdit();
    history_.Record(Msg::ChangeColumn);
    Status(Describe(map, CompareTable(before, ctx_.image, map)));
}

void Editor::BitBtnTps0Click() {
    history_.RecordPending();
    // The zero is taken from the live millivolts in the context. When CalibrateTps0 refuses,
    // nothing is shown or recorded.
    if (!CalibrateTps0(ctx_.image, ctx_.live.tpMillivolts)) return;
    AfterEdit();
    history_.Record(Msg::ChangeTps);
}

void Editor::BitBtnTps100Click() {
    history_.RecordPending();
    // As for the zero: a refused calibration shows and records nothing.
    if (!CalibrateTps100(ctx_.image, ctx_.live.tpMillivolts)) return;
    AfterEdit();
    history_.Record(Msg::ChangeTps);
}

void Editor::SetIdentityTexts(const QString& version, const QString& date, const QString& time) {
    // Kept here for ShowImage, which writes the three texts to the LabelVerze labels.
    identity_[0] = version;
    identity_[1] = date;
    identity_[2] = time;
}

// --- Operations on a selection ------------------------------------------------------------

namespace {

// The map or curve a grid belongs to, by its name in messages.
Msg TitleOfGrid(Grid grid) {
    // Maps are searched before curves, each by cells or values and by speeds. A grid of neither
    // gets TableCurve.
    for (const FuelMapDef& map : kFuelMapDefs)
        if (map.cells == grid || map.speeds == grid) return map.title;
    for (const CurveDef& curve : kCurveDefs)
        if (curve.values == grid || curve.speeds == grid) return curve.title;
    return Msg::TableCurve;
}

}  // namespace

void Editor::OperateOnBlock(Grid grid, const CellBlock& block, BlockOp op) {
    const int language = ctx_.language;
    // While Busy says so, the operation is refused with a status and nothing is asked.
    if (Busy && Busy()) {
        Status(Said(language, Msg::BlockBusy));
        return;
    }
    SettleTyped();  // the question offers what the fields show
    double value = 0;
    // Asks under the grid's title with one decimal. A cancel returns false and leaves value at 0.
    const auto ask = [&](Msg question, double preset) {
        const std::optional<double> answer = ctx_.dialogs.Number(
            Said(language, TitleOfGrid(grid)), Said(language, question), preset, 1);
        if (answer) value = *answer;
        return answer.has_value();
    };
    switch (op) {
        case BlockOp::kSet: {
            const ParameterDef* def = ParameterOfGrid(grid);
            const int first = ElementAt(grid, block.row, block.column);
            // Set offers the first chosen cell's shown value. A grid with no parameter, or a block
            // whose first cell is outside it, offers 0.
            const double shown =
                def && first >= 0 ? ToShown(*def, ctx_.image[ElementIndex(*def, first)]) : 0;
            if (!ask(Msg::BlockAskSet, shown)) return;
            break;
        }
        case BlockOp::kAdd:
        case BlockOp::kSubtract: {
            // One step of the grid's fields: 1 rpm would round away on a speed axis.
            const ParameterDef* def = ParameterOfGrid(grid);
            if (!ask(Msg::BlockAskAdd, def && def->range.step > 0 ? def->range.step : 1)) return;
            break;
        }
        case BlockOp::kScale:
            if (!ask(Msg::BlockAskScale, 100)) return;
            break;
        // Other operations need no number and go through with 0.
        default:
            break;
    }
    ApplyToBlock(grid, block, op, value);
}

void Editor::ApplyToBlock(Grid grid, const CellBlock& block, BlockOp op, double value) {
    const int language = ctx_.language;
    // Busy is checked here as well, since a question may have been open in between.
    if (Busy && Busy()) {
        Status(Said(language, Msg::BlockBusy));
        return;
    }
    // Settle comes before before is taken, so the block works on what the fields show and the step
    // holds only the block's change.
    Settle();
    const ParameterImage before = ctx_.image;
    const BlockResult result = ApplyBlock(ctx_.image, grid, block, op, value);
    FollowSpeeds(before);
    FinishBlock(grid, result);
}

void Editor::FinishBlock(Grid grid, const BlockResult& result) {
    const int language = ctx_.language;
    // A refused result shows its reason and records no step.
    if (!result.Done()) {
        Status(Said(language, MessageOf(result.refused)));
        return;
    }
    // One operation is one change, also for programming after a change.
    AfterEdit();
    history_.Record(Msg::ChangeBlock);
    // BlockDone is filled with the grid's title, then the number of changed cells, then the number
    // limited.
    Status(Said(language, Msg::BlockDone)
               .arg(Said(language, TitleOfGrid(grid)))
               .arg(result.changed)
               .arg(result.limited));
}

void Editor::CopyFromReference(Grid grid, const CellBlock& block) {
    const int language = ctx_.language;
    if (Busy && Busy()) {
        Status(Said(language, Msg::BlockBusy));
        return;
    }
    // Without a reference image the copy only reports that there is none.
    if (!reference_) {
        Status(Q(Pick(language, ReferenceMsg::NoReference).value_or("")));
        return;
    }
    const ParameterDef* def = ParameterOfGrid(grid);
    if (!def) {
        Status(Said(language, MessageOf(BlockRefusal::kNotBlockGrid)));
        return;
    }
    Settle();
    // The reference's values as a pasted block; an element outside the grid makes the paste
    // refuse it.
    std::vector<std::vector<double>> values(static_cast<std::size_t>(std::max(block.rows, 0)));
    for (int r = 0; r < block.rows; ++r) {
        for (int c = 0; c < block.columns; ++c) {
            const int e = ElementAt(grid, block.row + r, block.column + c);
            // A 2 by 3 block gives two rows of three values. A position past the parameter's
            // elements becomes 0.
            values[static_cast<std::size_t>(r)].push_back(
                e >= 0 && e < def->count ? ToShown(*def, (*reference_)[ElementIndex(*def, e)]) : 0);
        }
    }
    const ParameterImage before = ctx_.image;
    BlockResult result = PasteBlock(ctx_.image, grid, block.row, block.column, values);
    FollowSpeeds(before);
    if (!result.Done()) {
        Status(Said(language, MessageOf(result.refused)));
        return;
    }
    AfterEdit();
    history_.Record(Msg::ChangeBlock);
    Status(Q(Pick(language, ReferenceMsg::Copied).value_or(""))
               .arg(Said(language, TitleOfGrid(grid)))
               .arg(result.changed));
}

void Editor::CopyBlock(Grid grid, const CellBlock& block) {
    SettleTyped();  // what the fields show
    const std::string text = BlockToText(ctx_.image, grid, block);
    // An empty text puts nothing on the clipboard and shows no status.
    if (text.empty()) return;
    PutTableOnClipboard(QString::fromStdString(text));
    const int language = ctx_.language;
    Status(Said(language, Msg::BlockCopied)
               .arg(Said(language, TitleOfGrid(grid)))
               .arg(block.rows)
               .arg(block.columns));
}

void Editor::PasteText(Grid grid, const CellBlock& block, const QString& text) {
    const int language = ctx_.language;
    if (Busy && Busy()) {
        Status(Said(language, Msg::BlockBusy));
        return;
    }
    // The text is parsed before Settle, so unreadable text changes nothing, not even the typed
    // fields.
    const BlockText parsed = ParseBlockText(text.toStdString(), HoldsThousands(grid));
    if (parsed.error != BlockTextError::kNone) {
        QString why = Said(language, MessageOf(parsed.error));
        // A not-a-number or thousands error names the line and field; a ragged text names the line
        // only.
        if (parsed.error == BlockTextError::kNotANumber ||
            parsed.error == BlockTextError::kThousands)
            why = why.arg(parsed.line).arg(parsed.field);
        if (parsed.error == BlockTextError::kRagged) why = why.arg(parsed.line);
        Status(why);
        return;
    }
    Settle();
    const ParameterImage before = ctx_.image;
    // One number fills every chosen cell, as a spreadsheet pastes it.
    const bool fill = parsed.rows.size() == 1 && parsed.rows.front().size() == 1 &&
                      block.rows * block.columns > 1;
    const BlockResult result =
        fill ? ApplyBlock(ctx_.image, grid, block, BlockOp::kSet, parsed.rows.front().front())
             : PasteBlock(ctx_.image, grid, block.row, block.column, parsed.rows);
    FollowSpeeds(before);
    FinishBlock(grid, result);
}

}  // namespace fenrola
