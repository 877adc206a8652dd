// Runs the command-line end-to-end tests inside a QCoreApplication, which QProcess wants, with a
// data folder of their own.
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QTemporaryDir>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    // The tool's processes keep their history here unless a test names a folder of its own, never
    // in the user's, nor on a server the user's window setting or FENROLA04_DATABASE names.
    QTemporaryDir data;
    qputenv("FENROLA04_DATA_DIR", data.path().toUtf8());
    qputenv("FENROLA04_CONFIG_DIR", data.path().toUtf8());
    qunsetenv("FENROLA04_DATABASE");
    return RUN_ALL_TESTS();
}
