// fenrola04-cli: reads, programs and verifies the unit, and compares and makes parameter files,
// without a display.
#include <QCoreApplication>
#include <QLoggingCategory>
#include <iostream>
#include <string>
#include <vector>

#include <unistd.h>

#include "cli/cli.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The tool says what failed in its own words; the layers' log lines stay available through
    // QT_LOGGING_RULES, which wins over these.
    QLoggingCategory::setFilterRules(
        QStringLiteral("fenrola.*.info=false\nfenrola.*.warning=false"));
    const std::vector<std::string> args(argv + 1, argv + argc);
    fenrola::cli::CliIo io{std::cout, std::cerr, isatty(STDERR_FILENO) == 1};
    const int status = fenrola::cli::RunCli(args, io);
    std::cout.flush();
    return status;
}
