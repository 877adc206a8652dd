#pragma once
// What the window's program answers on its command line without a window: --help and --version,
// so that both work where no display is.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace fenrola {

// The usage text; names the English manual as found beside the program in app_dir.
QString WindowUsage(const QString& app_dir);

// --help, -h or --version anywhere among the arguments (those after the program's name): the
// program prints CommandLineAnswer and ends instead of opening its window.
bool AnsweredWithoutWindow(const QStringList& arguments);
// The usage for --help or -h (which win over --version), else the version line.
QString CommandLineAnswer(const QStringList& arguments, const QString& app_dir);

// What the window starts with, its words in any order: the language of the first of ENGLISH,
// CESKY and DEUTSCH (exactly so written), and every other word as a parameter file to open;
// after "--" every word is a file. Other words beginning with '-' are left to Qt.
struct StartArguments {
    std::optional<std::uint8_t> language;  // 0 Czech, 1 English, 2 German
    QStringList files;
};
StartArguments ReadStartArguments(const QStringList& arguments);

}  // namespace fenrola
