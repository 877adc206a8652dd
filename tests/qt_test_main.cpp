// Runs the widget tests inside a QApplication on the offscreen platform.
#include <gtest/gtest.h>
#include <QApplication>
#include <QLocale>
#include <QTemporaryFile>

int main(int argc, char** argv) {
    // A screen on which the window's design size fits, as on a workshop's desktop; the plugin's
    // own screen is smaller and would make the window shrink to it.
    QTemporaryFile screens;
    if (screens.open()) {
        screens.write(R"({"screens": [{"name": "Workshop", "x": 0, "y": 0, "width": 1920,
                          "height": 1080, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        screens.flush();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screens.fileName().toLocal8Bit());
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    // Thousands separators as "1,000" whatever the machine's locale.
    QLocale::setDefault(QLocale::c());
    return RUN_ALL_TESTS();
}
