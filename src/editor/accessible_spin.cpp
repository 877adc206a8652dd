/*
 * Presents each QLineEdit that has an UpDown as one accessible spin box. The factory returns this
 * wrapper only for such edits and nullptr for everything else. The value interface reads and
 * writes through the UpDown (value, range, increment, Choose); the text and editable-text
 * interfaces work on the edit's own text, with every offset clamped to its length. The arrows
 * appear as increase and decrease actions, and stepping or setting a value happens only while the
 * up-down is enabled, shown and the edit is writable.
 */
#include "editor/accessible_spin.h"

#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QLineEdit>
#include <algorithm>

#include "editor/up_down.h"

namespace fenrola {

namespace {

// An edit box with an up-down: the role, value and actions of a spin box, and the text interfaces
// of the box itself, so that typing and reading the digits work as in any text field.
class SpinFieldAccessible : public QAccessibleWidget,
                            public QAccessibleValueInterface,
                            public QAccessibleTextInterface,
                            public QAccessibleEditableTextInterface {
  public:
    // The widget is the edit box itself, given the SpinBox role.
    explicit SpinFieldAccessible(QLineEdit* edit) : QAccessibleWidget(edit, QAccessible::SpinBox) {}

    QLineEdit* Edit() const { return static_cast<QLineEdit*>(widget()); }
    // May return null, which every caller below checks, directly or through Stepping.
    UpDown* Arrows() const { return UpDown::OfEdit(Edit()); }

    // Each extra interface is returned through a static_cast of this, so the pointer matches that
    // base; other interface types go to QAccessibleWidget.
    void* interface_cast(QAccessible::InterfaceType t) override {
        switch (t) {
            case QAccessible::ValueInterface:
                return static_cast<QAccessibleValueInterface*>(this);
            case QAccessible::TextInterface:
                return static_cast<QAccessibleTextInterface*>(this);
            case QAccessible::EditableTextInterface:
                return static_cast<QAccessibleEditableTextInterface*>(this);
            default:
                return QAccessibleWidget::interface_cast(t);
        }
    }

    // Editable and read-only follow the edit's read-only flag.
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = !Edit()->isReadOnly();
        s.readOnly = Edit()->isReadOnly();
        return s;
    }

    // The value text is the digits in the box.
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return Edit()->text();
        return QAccessibleWidget::text(t);
    }

    // A read-only box ignores a new value and passes the request to the base.
    void setText(QAccessible::Text t, const QString& text) override {
        if (t == QAccessible::Value && !Edit()->isReadOnly()) {
            Edit()->setText(text);
            return;
        }
        QAccessibleWidget::setText(t, text);
    }

    // The up-down's arrows as the spin box's own actions.
    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        // The step actions are listed only while stepping is possible.
        if (Stepping()) names << increaseAction() << decreaseAction();
        return names;
    }
    void doAction(const QString& name) override {
        // Stepping is checked again here, since the up-down can be disabled or hidden between
        // listing the actions and doing one.
        if (name == increaseAction() && Stepping()) {
            Arrows()->Step(+1);
        } else if (name == decreaseAction() && Stepping()) {
            Arrows()->Step(-1);
        } else {
            QAccessibleWidget::doAction(name);
        }
    }
    // These keys are reported for the step actions whether or not stepping is possible now.
    QStringList keyBindingsForAction(const QString& name) const override {
        if (name == increaseAction()) return {QStringLiteral("PgUp")};
        if (name == decreaseAction()) return {QStringLiteral("PgDown")};
        return QAccessibleWidget::keyBindingsForAction(name);
    }

    // Value.
    QVariant currentValue() const override {
        const UpDown* arrows = Arrows();
        return arrows ? QVariant(arrows->Value()) : QVariant();
    }
    // A value that is not an integer, or one set while stepping is not possible, is ignored.
    void setCurrentValue(const QVariant& value) override {
        bool ok = false;
        const int v = value.toInt(&ok);
        if (ok && Stepping()) Arrows()->Choose(v);
    }
    QVariant maximumValue() const override {
        const UpDown* arrows = Arrows();
        return arrows ? QVariant(arrows->Maximum()) : QVariant();
    }
    QVariant minimumValue() const override {
        const UpDown* arrows = Arrows();
        return arrows ? QVariant(arrows->Minimum()) : QVariant();
    }
    QVariant minimumStepSize() const override {
        const UpDown* arrows = Arrows();
        return arrows ? QVariant(arrows->Increment()) : QVariant();
    }

    // Text: the box's digits, caret and selection.
    void selection(int selection_index, int* start_offset, int* end_offset) const override {
        *start_offset = *end_offset = 0;
        // A line edit has at most one selection, so any index but 0, or no selected text, gives
        // the empty range 0..0.
        if (selection_index != 0 || !Edit()->hasSelectedText()) return;
        *start_offset = Edit()->selectionStart();
        *end_offset = *start_offset + static_cast<int>(Edit()->selectedText().size());
    }
    // Either no selection or exactly one.
    int selectionCount() const override { return Edit()->hasSelectedText() ? 1 : 0; }
    void addSelection(int start_offset, int end_offset) override {
        setSelection(0, start_offset, end_offset);
    }
    void removeSelection(int selection_index) override {
        if (selection_index == 0) Edit()->deselect();
    }
    // Both offsets are clamped to 0..text length before selecting.
    void setSelection(int selection_index, int start_offset, int end_offset) override {
        if (selection_index != 0) return;
        const int start = Clamped(start_offset), end = Clamped(end_offset);
        Edit()->setSelection(start, end - start);
    }
    int cursorPosition() const override { return Edit()->cursorPosition(); }
    void setCursorPosition(int position) override { Edit()->setCursorPosition(Clamped(position)); }
    // An empty or reversed range after clamping yields an empty string.
    QString text(int start_offset, int end_offset) const override {
        const int start = Clamped(start_offset), end = Clamped(end_offset);
        return end > start ? Edit()->text().mid(start, end - start) : QString();
    }
    int characterCount() const override { return static_cast<int>(Edit()->text().size()); }
    // The box's right edge, two pixels in on each side, minus the width of the whole text plus the
    // width before `offset` gives the character's left edge. With "123" and 7-pixel digits, offset
    // 1 starts 14 pixels left of that edge. Offsets outside the text give an empty rectangle.
    QRect characterRect(int offset) const override {
        const QString text = Edit()->text();
        if (offset < 0 || offset >= text.size()) return {};
        // The digits stand right-aligned in the box.
        const QFontMetrics metrics = Edit()->fontMetrics();
        const QRect inside = Edit()->contentsRect().adjusted(2, 0, -2, 0);
        const int left = inside.right() - metrics.horizontalAdvance(text) +
                         metrics.horizontalAdvance(text.left(offset));
        const QRect local(left, inside.top(), metrics.horizontalAdvance(text.at(offset)),
                          inside.height());
        // The rectangle is in screen coordinates.
        return QRect(Edit()->mapToGlobal(local.topLeft()), local.size());
    }
    int offsetAtPoint(const QPoint& point) const override {
        // The screen point is mapped into the edit before asking for the caret position there.
        return Edit()->cursorPositionAt(Edit()->mapFromGlobal(point));
    }
    void scrollToSubstring(int /*startIndex*/, int end_index) override {
        // Placing the caret at the end makes the line edit scroll that part into view.
        Edit()->setCursorPosition(Clamped(end_index));
    }
    QString attributes(int offset, int* start_offset, int* end_offset) const override {
        *start_offset = *end_offset = offset;
        return {};
    }

    // Editable text.
    void deleteText(int start_offset, int end_offset) override {
        replaceText(start_offset, end_offset, {});
    }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    // The end is never placed before the start, and the whole text is set again with the range
    // replaced. Replacing offsets 1..3 of "1500" with "7" gives "170". A read-only box is left
    // alone.
    void replaceText(int start_offset, int end_offset, const QString& text) override {
        if (Edit()->isReadOnly()) return;
        const int start = Clamped(start_offset), end = std::max(start, Clamped(end_offset));
        QString all = Edit()->text();
        all.replace(start, end - start, text);
        Edit()->setText(all);
    }

  private:
    // Stepping needs an up-down that exists, is enabled and not hidden, and an edit that is not
    // read-only.
    bool Stepping() const {
        const UpDown* arrows = Arrows();
        return arrows && arrows->isEnabled() && !arrows->isHidden() && !Edit()->isReadOnly();
    }
    // Keeps an offset within 0..text length.
    int Clamped(int offset) const {
        return std::clamp(offset, 0, static_cast<int>(Edit()->text().size()));
    }
};

// Line edits without an up-down get nullptr, so Qt gives them their usual interface.
QAccessibleInterface* SpinFieldFactory(const QString& class_name, QObject* object) {
    if (class_name != QLatin1String("QLineEdit")) return nullptr;
    auto* edit = qobject_cast<QLineEdit*>(object);
    if (edit == nullptr || UpDown::OfEdit(edit) == nullptr) return nullptr;
    return new SpinFieldAccessible(edit);
}

}  // namespace

// The function-local static runs its initializer once, so repeated calls install the factory only
// once.
void InstallSpinBoxAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(&SpinFieldFactory);
        return true;
    }();
    (void)installed;
}

}  // namespace fenrola
