#include "editor/up_down.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QLocale>
#include <QToolButton>
#include <algorithm>
#include <climits>
#include <optional>

#include "editor/accessible_spin.h"

namespace fenrola {

namespace {

constexpr int kWidth = 16;
constexpr int kFallbackHeight = 22;
// The edit box's property that leads back to its up-down.
constexpr char kUpDownProperty[] = "fenrolaUpDown";

// A whole number with an optional sign and the given group separator anywhere among its digits;
// magnitudes beyond int saturate so that range holding still picks the right bound.
std::optional<long long> ParseWhole(const QString& text, const QString& separator) {
    QString s = text.trimmed();
    if (!separator.isEmpty()) s.remove(separator);
    // A group separator that is a space (Czech) is typed as a plain one.
    if (separator.size() == 1 && separator[0].isSpace()) s.remove(QLatin1Char(' '));
    qsizetype i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+'))) {
        negative = s[i] == QLatin1Char('-');
        ++i;
    }
    if (i == s.size()) return std::nullopt;
    constexpr long long kSaturated = static_cast<long long>(INT_MAX) + 1;
    long long magnitude = 0;
    for (; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
        magnitude = std::min(kSaturated, magnitude * 10 + (c.unicode() - '0'));
    }
    return negative ? -magnitude : magnitude;
}

}  // namespace

UpDown::UpDown(QWidget* parent)
    : QWidget(parent), up_(new QToolButton(this)), down_(new QToolButton(this)) {
    // Before any edit box is asked what it is: a box with an up-down reads as a spin box.
    InstallSpinBoxAccessibility();
    for (QToolButton* b : {up_, down_}) {
        // Clicking an arrow must not pull the focus out of the edit box being stepped.
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRepeat(true);
    }
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    // Step on the press, not the release; with auto-repeat, pressed() fires again on each repeat.
    connect(up_, &QToolButton::pressed, this, [this] { Step(+1); });
    connect(down_, &QToolButton::pressed, this, [this] { Step(-1); });
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    resize(sizeHint());
    // A hidden widget gets its resize event only when shown; the arrows must be placed before.
    PlaceButtons();
}

UpDown::~UpDown() {
    if (associate_) associate_->setProperty(kUpDownProperty, QVariant());
}

UpDown* UpDown::OfEdit(const QLineEdit* edit) {
    if (edit == nullptr) return nullptr;
    auto* up_down = qobject_cast<UpDown*>(edit->property(kUpDownProperty).value<QObject*>());
    return up_down && up_down->associate_ == edit ? up_down : nullptr;
}

void UpDown::SetAssociate(QLineEdit* edit) {
    if (associate_ == edit) return;
    if (associate_) {
        associate_->removeEventFilter(this);
        associate_->setProperty(kUpDownProperty, QVariant());
    }
    associate_ = edit;
    if (associate_) {
        associate_->installEventFilter(this);
        associate_->setProperty(kUpDownProperty, QVariant::fromValue(static_cast<QObject*>(this)));
        // An interface made for the box before it had an up-down would say "text" for good.
        if (QAccessible::isActive()) {
            QAccessibleInterface* known = QAccessible::queryAccessibleInterface(associate_);
            if (known && known->role() != QAccessible::SpinBox)
                QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(known));
        }
    }
    // Take the edit box's height; a layout that manages this widget overrides it anyway.
    resize(sizeHint());
    updateGeometry();
}

void UpDown::SetRange(int min, int max) {
    min_ = min;
    max_ = std::max(min, max);
    position_ = std::clamp(position_, min_, max_);
}

void UpDown::SetIncrement(int step) {
    step_ = std::max(1, step);
}

int UpDown::Position() {
    position_ = Value();
    return position_;
}

int UpDown::Value() const {
    if (associate_) {
        if (const auto parsed = ParseWhole(associate_->text(), GroupSeparator()))
            return static_cast<int>(std::clamp<long long>(*parsed, min_, max_));
    }
    return position_;
}

void UpDown::SetPosition(int value) {
    position_ = std::clamp(value, min_, max_);
    if (!associate_) return;
    const QString text = Format(position_);
    // Rewriting an unchanged text would move the caret of a box being typed in.
    if (associate_->text() == text) return;
    associate_->setText(text);
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent changed(associate_, position_);
        QAccessible::updateAccessibility(&changed);
    }
}

void UpDown::Choose(int value) {
    SetPosition(value);
    emit Clicked();
}

QString UpDown::GroupSeparator() const {
    return separator_ ? *separator_ : QLocale().groupSeparator();
}

void UpDown::SetGroupSeparator(const QString& separator) {
    if (separator_ == separator) return;
    const std::optional<long long> shown =
        associate_ ? ParseWhole(associate_->text(), GroupSeparator()) : std::nullopt;
    const bool as_written = shown && *shown >= INT_MIN && *shown <= INT_MAX &&
                            associate_->text() == Format(static_cast<int>(*shown));
    separator_ = separator;
    // A value on show takes the new grouping; a text being typed is left as it stands.
    if (as_written) associate_->setText(Format(static_cast<int>(*shown)));
}

QString UpDown::Format(int value) const {
    const long long magnitude = value < 0 ? -static_cast<long long>(value) : value;
    QString digits = QString::number(magnitude);
    const QString separator = GroupSeparator();
    if (thousands_ && !separator.isEmpty()) {
        for (qsizetype at = digits.size() - 3; at > 0; at -= 3) digits.insert(at, separator);
    }
    return value < 0 ? QLatin1Char('-') + digits : digits;
}

QSize UpDown::sizeHint() const {
    return {kWidth, associate_ ? associate_->sizeHint().height() : kFallbackHeight};
}

bool UpDown::eventFilter(QObject* watched, QEvent* event) {
    // Type first: a box being destroyed still sends events, when it is no QLineEdit any more.
    if (event->type() == QEvent::KeyPress && watched == associate_) {
        const auto* key_event = static_cast<QKeyEvent*>(event);
        const int key = key_event->key();
        // Page Up and Page Down step like the arrows, but only alone: Ctrl with them turns the
        // window's pages (the keypad sends them with its own modifier).
        const bool page = key == Qt::Key_PageUp || key == Qt::Key_PageDown;
        const bool plain = (key_event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        const bool up = key == Qt::Key_Up || key == Qt::Key_PageUp;
        const bool down = key == Qt::Key_Down || key == Qt::Key_PageDown;
        if ((up || down) && (plain || !page)) {
            // A disabled or hidden up-down offers no stepping, and a read-only box is not edited.
            if (!isEnabled() || isHidden() || associate_->isReadOnly()) return false;
            Step(up ? +1 : -1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void UpDown::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    PlaceButtons();
}

// The up arrow fills the upper half, the down arrow the rest.
void UpDown::PlaceButtons() {
    const int upper = height() / 2;
    up_->setGeometry(0, 0, width(), upper);
    down_->setGeometry(0, upper, width(), height() - upper);
}

void UpDown::Step(int direction) {
    const long long next =
        static_cast<long long>(Position()) + static_cast<long long>(direction) * step_;
    SetPosition(static_cast<int>(std::clamp<long long>(next, min_, max_)));
    emit Clicked();
}

}  // namespace fenrola
