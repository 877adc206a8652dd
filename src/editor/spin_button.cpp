#include "editor/spin_button.h"

#include <QToolButton>

namespace fenrola {

SpinButton::SpinButton(QWidget* parent)
    : QWidget(parent), up_(new QToolButton(this)), down_(new QToolButton(this)) {
    for (QToolButton* b : {up_, down_}) {
        // The buttons act on the image, not on a field: they never take the focus from one.
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRepeat(true);
        b->setAutoRepeatDelay(kFirstRepeatMs);
        b->setAutoRepeatInterval(kRepeatMs);
    }
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    // The click belongs to the press, so holding starts acting at once; with auto-repeat,
    // pressed() fires once more per repeat and never on the release.
    connect(up_, &QToolButton::pressed, this, &SpinButton::UpClick);
    connect(down_, &QToolButton::pressed, this, &SpinButton::DownClick);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    resize(sizeHint());
    // A hidden widget gets its resize event only when shown; the arrows must be placed before.
    PlaceButtons();
}

void SpinButton::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    PlaceButtons();
}

// The up arrow fills the upper half, the down arrow the rest.
void SpinButton::PlaceButtons() {
    const int upper = height() / 2;
    up_->setGeometry(0, 0, width(), upper);
    down_->setGeometry(0, upper, width(), height() - upper);
}

}  // namespace fenrola
