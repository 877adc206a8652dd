#pragma once
// Printing the editor page on show as a picture of the window: which controls are stripped for
// the print, and the print itself on the default printer or, without one, into a PDF file.

#include <QSize>
#include <QString>
#include <QStringList>

class QMainWindow;
class QPainter;
class QScrollArea;
class QWidget;

namespace fenrola {

// The controls hidden while printing: those of the parameters the description marks (a map's
// column spin buttons with it), and the buttons, gauges and other controls that only serve editing
// or live monitoring.
QStringList HiddenWhilePrinting();

// Shows the editing and live controls when print_mode is on and hides them for printing; only
// the active page keeps its tab while printing. The map row captions turn white either way.
void ApplyPrintMode(QWidget* form, bool print_mode);

// The picture of a main window whose controls lie on a scroll area's widget, drawn as the window
// shows at its design size or larger: its background, the menu bar, the whole client where the
// scroll area begins, and the status bar at the bottom. A window shrunk onto a small screen thus
// still prints every control, and no scroll bar.
struct WindowPicture {
    QMainWindow* window = nullptr;
    QScrollArea* client = nullptr;
    QSize design;
    QWidget* above = nullptr;  // a strip over the scroll area that does not scroll, if any

    QSize Size() const;
    void Render(QPainter& painter) const;
};

// Prints the picture fitted to one page, proportions kept. Without a default printer, or when
// pdf_path is given, the page goes to a PDF file; returns that file's path, or an empty text when
// a printer took it.
QString PrintPicture(const WindowPicture& picture, const QString& pdf_path,
                     const QString& fallback_dir);

}  // namespace fenrola
