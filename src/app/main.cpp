// The Fenrola 04 tool: programs and monitors the unit over a serial line.
#include <QApplication>
#include <QCoreApplication>
#include <QFont>
#include <cstdio>

#include "app/app_setup.h"
#include "app/command_line.h"
#include "app/form_hlav.h"
#include "app/unix_signals.h"
#include "session/ride_log_cache.h"

int main(int argc, char* argv[]) {
    // --help and --version are answered before QApplication exists: it would need a display.
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    if (fenrola::AnsweredWithoutWindow(arguments)) {
        const QCoreApplication core(argc, argv);
        const QString answer =
            fenrola::CommandLineAnswer(arguments, QCoreApplication::applicationDirPath());
        std::fputs(answer.toLocal8Bit().constData(), stdout);
        return 0;
    }
    fenrola::KeepLargeBlocksReturnable();  // closing a long log gives its memory back
    QApplication app(argc, argv);
    fenrola::SetUpApplication();
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 8));

    // SIGTERM and SIGINT close the window exactly as Exit does, and end any open box with it; the
    // handler is in place before the window exists, so no signal finds the default action.
    fenrola::TFormHlav* window = nullptr;
    fenrola::UnixSignals stop_on_signal([&window] {
        if (window) window->MenuExitClick();
        QApplication::exit(0);
    });
    fenrola::FormOptions options;
    options.arguments = QApplication::arguments().mid(1);
    fenrola::TFormHlav form(options);
    window = &form;
    form.show();
    return QApplication::exec();
}
