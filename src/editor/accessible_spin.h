#pragma once
// What a screen reader sees of an edit box with an up-down beside it: one spin box, with its
// value, range and step, the text being typed, and the actions that step it.

#include <QString>

class QAccessibleInterface;
class QObject;

namespace fenrola {

// The accessibility factory that presents every edit box with an up-down as a spin box. Installed
// once, before the first box is asked for its interface (UpDown's constructor does it).
void InstallSpinBoxAccessibility();

}  // namespace fenrola
