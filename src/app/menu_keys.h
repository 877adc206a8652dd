#pragma once
// The keys of the windows a technician opens again and again, given once every part has put its
// items into the menus.

class QWidget;

namespace fenrola {

// Sets the key of each such item the window holds; an item it lacks is left out.
void SetViewShortcuts(QWidget& window);

}  // namespace fenrola
