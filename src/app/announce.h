#pragma once
// A result told to assistive technology: an alert from the widget that shows it, which a screen
// reader speaks by the widget's name, beside the name change a label sends on its own that a
// reader leaves unspoken while the focus is elsewhere.

class QLabel;
class QString;
class QWidget;

namespace fenrola {

// The alert for a widget whose accessible name is the result it shows.
void Announce(QWidget& source);
// Sets a result label's text; announced when the text is new, so that a text set again on each
// tick is said once.
void ShowAnnounced(QLabel& label, const QString& text);

}  // namespace fenrola
