#pragma once
// The status colours of the window and how a control shows its colour.

#include <QColor>
#include <QPalette>
#include <QWidget>
#include <initializer_list>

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

// The contrast of two colours from their relative luminance: 1 (equal) to 21 (black on white).
double ContrastRatio(const QColor& a, const QColor& b);
// What any text needs against its background, whether enabled or not.
inline constexpr double kReadableContrast = 4.5;
// The text colour itself when it reads on every one of the backgrounds, otherwise the nearest
// colour towards black (or towards white, on dark backgrounds) that does: a grey stays a grey.
QColor ReadableOn(const QColor& text, std::initializer_list<QColor> backgrounds);
// The pairs of text and background roles a palette is drawn with.
struct PaletteRolePair {
    QPalette::ColorRole text;
    QPalette::ColorRole background;
};
inline constexpr PaletteRolePair kPaletteTextPairs[] = {
    {QPalette::WindowText, QPalette::Window},
    {QPalette::Text, QPalette::Base},
    {QPalette::Text, QPalette::AlternateBase},
    {QPalette::ButtonText, QPalette::Button},
    {QPalette::PlaceholderText, QPalette::Base},
    {QPalette::HighlightedText, QPalette::Highlight},
    {QPalette::ToolTipText, QPalette::ToolTipBase},
};
// The palette with each text role made readable on its background in every colour group; the
// disabled texts stay grey, only darker than the style's light grey.
QPalette ReadablePalette(QPalette palette);

}  // namespace fenrola
