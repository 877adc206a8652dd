// The title as the desktop shows it names the program once, in every language, with a file and
// with the modified mark. Qt appends the application's display name, when one is set, to every
// window title that does not already end in it; the program is set up as its main() sets it up.
#include <QAction>
#include <QGuiApplication>

#include "app/app_setup.h"
#include "form_fixture.h"

namespace fenrola {
namespace {

class WindowTitle : public testing::FormFixture {
  protected:
    void TearDown() override {
        QGuiApplication::setApplicationDisplayName(QString());
        QGuiApplication::setApplicationName(saved_name_);
    }
    // What the window manager gets: the title with the display name after a dash, unless no display
    // name of its own is set (it then reads as the application's name) or the title ends in it.
    static QString Shown(const QString& title) {
        const QString display = QGuiApplication::applicationDisplayName();
        if (display == QGuiApplication::applicationName() || title.endsWith(display)) return title;
        return title + QStringLiteral(" \u2014 ") + display;
    }
    const QString saved_name_ = QGuiApplication::applicationName();
};

TEST_F(WindowTitle, programNamedOnceInEveryLanguageAndState) {
    SetUpApplication();
    for (const char* language : {"CESKY", "ENGLISH", "DEUTSCH"}) {
        SCOPED_TRACE(language);
        Create({QString::fromLatin1(language)});
        const QString fresh = Shown(form->windowTitle());
        EXPECT_EQ(fresh.count(QStringLiteral("Fenrola 04")), 1) << fresh.toStdString();
        form->findChild<QAction*>(QStringLiteral("MenuToolsPlus"))->trigger();
        const QString modified = Shown(form->windowTitle());
        EXPECT_TRUE(modified.endsWith(QStringLiteral(" *"))) << modified.toStdString();
        EXPECT_EQ(modified.count(QStringLiteral("Fenrola 04")), 1) << modified.toStdString();
        form.reset();
    }
}

}  // namespace
}  // namespace fenrola
