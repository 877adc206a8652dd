// Runs the widget tests inside a QApplication on the offscreen platform.
#include <gtest/gtest.h>
#include <QApplication>
#include <QLocale>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    // Thousands separators as "1,000" whatever the machine's locale.
    QLocale::setDefault(QLocale::c());
    return RUN_ALL_TESTS();
}
