// The Fenrola 04 tool: programs and monitors the unit over a serial line.
#include <QApplication>
#include <QFont>

#include "app/form_hlav.h"
#include "app/unix_signals.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("fenrola04"));
    QApplication::setApplicationDisplayName(QStringLiteral("Fenrola 04"));
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 8));

    fenrola::FormOptions options;
    options.arguments = QApplication::arguments().mid(1);
    fenrola::TFormHlav form(options);
    // SIGTERM and SIGINT close the window exactly as Exit does.
    fenrola::UnixSignals stop_on_signal([&form] { form.MenuExitClick(); });
    form.show();
    return QApplication::exec();
}
