#pragma once
// The status colours of the window and how a control shows its colour.

#include <QColor>
#include <QWidget>

#include "monitor/status_colour.h"

namespace fenrola {

inline const QColor kRed(255, 0, 0);
inline const QColor kYellow(255, 255, 0);
inline const QColor kAqua(0, 255, 255);
inline const QColor kLime(0, 255, 0);
inline const QColor kFuchsia(255, 0, 255);
inline const QColor kWhite(255, 255, 255);

// The normal colour of labels, check boxes and the window ("button face").
QColor ButtonFace();
// The normal colour of edit boxes ("window colour").
QColor WindowColour();

// Sets the background colour of a label, check box or edit box; does nothing when it already has
// that colour, so that a per-tick marking pass repaints only what changed.
void SetColour(QWidget* control, const QColor& colour);
QColor Colour(const QWidget* control);

// A cool-to-warm tint for a value between low and high: pale blue, white, pale red. Pale, so that
// the text stays readable and the status colours stand out against it.
QColor HeatColour(int value, int low, int high);

// The colour a status colour stands for.
QColor ToColour(StatusColour colour);

}  // namespace fenrola
