#pragma once
// How the program presents itself to the desktop.

namespace fenrola {

// The application's name (for its folders and the desktop entry). No display name is set: Qt
// appends one to every window title that does not end in it, and the main window's title names
// the program already.
void SetUpApplication();

}  // namespace fenrola
