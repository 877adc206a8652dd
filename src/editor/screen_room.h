#pragma once
// The room a window of the tool may take on its screen, for dialogs sized to what they prefer.

#include <QSize>

class QWidget;

namespace fenrola {

// The available area of the window's screen (a screen's area less its panels), less an allowance
// for the frame the window manager adds.
QSize ScreenRoom(const QWidget* window);
// Resizes the window to the size it prefers, held to the room and to no less than its layout's
// minimum; the contents that do not fit then scroll inside it.
void ResizeWithinScreen(QWidget* window, QSize preferred);

}  // namespace fenrola
