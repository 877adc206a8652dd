// Runs the widget tests inside a QApplication on the offscreen platform.
#include <gtest/gtest.h>
#include <QApplication>
#include <QLocale>
#include <QSize>
#include <QStringList>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <cstdio>

int main(int argc, char** argv) {
    // A screen on which the window's design size fits, as on a workshop's desktop; the plugin's
    // own screen is smaller and would make the window shrink to it. FENROLA_TEST_SCREEN=WxH
    // gives another, such as a laptop's.
    QSize size(1920, 1080);
    if (qEnvironmentVariableIsSet("FENROLA_TEST_SCREEN")) {
        const QStringList asked =
            qEnvironmentVariable("FENROLA_TEST_SCREEN").split(QLatin1Char('x'));
        size = asked.size() == 2 ? QSize(asked[0].toInt(), asked[1].toInt()) : QSize();
    }
    if (size.isEmpty()) {
        std::fprintf(stderr, "FENROLA_TEST_SCREEN wants WIDTHxHEIGHT\n");
        return 2;
    }
    QTemporaryFile screens;
    if (screens.open()) {
        screens.write(QStringLiteral(R"({"screens": [{"name": "Workshop", "x": 0, "y": 0,
                          "width": %1, "height": %2, "logicalDpi": 96, "logicalBaseDpi": 96,
                          "dpr": 1}]})")
                          .arg(size.width())
                          .arg(size.height())
                          .toUtf8());
        screens.flush();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screens.fileName().toLocal8Bit());
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // A window made without a fixture keeps its history here, never in the user's data folder.
    QTemporaryDir data;
    if (!qEnvironmentVariableIsSet("FENROLA04_DATA_DIR") && data.isValid())
        qputenv("FENROLA04_DATA_DIR", data.path().toLocal8Bit());
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    // Thousands separators as "1,000" whatever the machine's locale.
    QLocale::setDefault(QLocale::c());
    return RUN_ALL_TESTS();
}
