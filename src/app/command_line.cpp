#include "app/command_line.h"

#include <QDir>

#include "app/app_paths.h"
#include "lang/texts.h"
#include "model/version.h"

namespace fenrola {

namespace {

bool AskedForHelp(const QStringList& arguments) {
    return arguments.contains(QLatin1String("--help")) || arguments.contains(QLatin1String("-h"));
}

}  // namespace

QString WindowUsage(const QString& app_dir) {
    QString text = QStringLiteral(
        "Usage: fenrola04 [ENGLISH | CESKY | DEUTSCH] [FILE.ign]\n"
        "       fenrola04 --help\n"
        "       fenrola04 --version\n"
        "\n"
        "Programs and monitors the Fenrola 04 ignition and injection unit over a serial line:\n"
        "reads, verifies and programs its parameter set, edits it and watches the engine live.\n"
        "\n"
        "  ENGLISH, CESKY, DEUTSCH   the window's language (otherwise the one chosen last)\n"
        "  FILE.ign                  a parameter file to open at the start, as File > Open\n"
        "                            does (the first one, when several are given)\n"
        "  -h, --help                this text\n"
        "  --version                 the version\n"
        "\n"
        "Environment:\n"
        "  FENROLA04_COM1 .. FENROLA04_COM10\n"
        "                            the device behind COM n of the Com menu, e.g. /dev/ttyUSB0\n"
        "                            (otherwise ports.ini in the configuration folder)\n"
        "  FENROLA04_CONFIG_DIR      the configuration folder (default ~/.config/fenrola04)\n"
        "  FENROLA04_DATA_DIR        the folder of ride logs and the history\n"
        "                            (default ~/.local/share/fenrola04)\n"
        "  FENROLA04_DATABASE        the history on a PostgreSQL server,\n"
        "                            postgresql://user@host:port/dbname\n"
        "  QT_LOGGING_RULES          diagnostics, e.g. \"fenrola.link.frames.debug=true\"\n"
        "\n"
        "The user needs read and write access to the serial device (on Debian: membership of\n"
        "the group dialout). Without a unit, fenrola04-sim stands in for one on a\n"
        "pseudo-terminal; fenrola04-cli does the transfers without a window.\n");
    text += QStringLiteral("\nManual (Help > Contents): %1\n")
                .arg(QDir::toNativeSeparators(FindManual(kEnglish, app_dir)));
    return text;
}

bool AnsweredWithoutWindow(const QStringList& arguments) {
    return AskedForHelp(arguments) || arguments.contains(QLatin1String("--version"));
}

QString CommandLineAnswer(const QStringList& arguments, const QString& app_dir) {
    if (AskedForHelp(arguments)) return WindowUsage(app_dir);
    return QStringLiteral("fenrola04 %1\n").arg(QString::fromUtf8(ToolVersion()));
}

StartArguments ReadStartArguments(const QStringList& arguments) {
    StartArguments start;
    bool only_files = false;
    for (const QString& word : arguments) {
        if (only_files) {
            start.files << word;
            continue;
        }
        if (word == QLatin1String("--")) {
            only_files = true;
            continue;
        }
        std::optional<std::uint8_t> language;
        if (word == QLatin1String("ENGLISH")) language = kEnglish;
        if (word == QLatin1String("CESKY")) language = kCzech;
        if (word == QLatin1String("DEUTSCH")) language = kGerman;
        if (language) {
            if (!start.language) start.language = language;
        } else if (!word.isEmpty() && !word.startsWith(QLatin1Char('-'))) {
            start.files << word;
        }
    }
    return start;
}

}  // namespace fenrola
