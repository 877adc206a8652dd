/*
 * Serves the Help menu. HelpPart finds the window's Contents and About actions by object name and
 * connects them. Contents opens the manual found for the current language, through the opener
 * given at construction or else the desktop's default handler. About shows a text built from a
 * per-language table. AboutText and ManualPath are static, so they can be called without a part;
 * the dialogs and the language come from the PartContext kept at construction.
 */
#include "app/help_part.h"

#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include "app/app_paths.h"
#include "editor/dialogs.h"
#include "lang/messages.h"
#include "link/qt_text.h"
#include "model/parameter_image.h"
#include "model/version.h"

namespace fenrola {

namespace {

// One row for each language index 0, 1 and 2: the title, how many spaces are appended after it,
// and a version line whose %1 takes the protocol version.
struct AboutTexts {
    const char* title;
    int blanks;
    const char* version;
};
constexpr AboutTexts kAbout[] = {
    {"Program pro nastavování zapalování", 11, "Verze - %1"},
    {"Programm for setting of ignition", 12, "Version - %1"},
    {"Program für der Adjustierung der Zündung", 8, "Version - %1"},
};

}  // namespace

// The part is a child of the context's window, so Qt deletes it together with the window.
HelpPart::HelpPart(PartContext context, std::function<bool(const QUrl&)> open_url)
    : QObject(context.window), context_(std::move(context)), open_url_(std::move(open_url)) {}

// Connects this part's slots: not an act to call on a const part.
// NOLINTNEXTLINE(readability-make-member-function-const)
void HelpPart::AddItems() {
    // A missing action is skipped, so a window without these menu items still builds and the other
    // item is still connected.
    if (auto* a = context_.window->findChild<QAction*>(QStringLiteral("MenuContens")))
        connect(a, &QAction::triggered, this, &HelpPart::MenuContensClick);
    if (auto* a = context_.window->findChild<QAction*>(QStringLiteral("MenuAbout")))
        connect(a, &QAction::triggered, this, &HelpPart::MenuAboutClick);
}

QString HelpPart::AboutText(int language, const QString& build_date, const QString& build_time) {
    // Only indexes 0 to 2 have a row in kAbout. Any other language gives an empty text, which
    // MenuAboutClick then leaves unshown.
    if (language < 0 || language > 2) return {};
    const AboutTexts& t = kAbout[language];
    QStringList lines;
    // Empty lines alternate with the content, so the join puts a blank line between title, date,
    // time, version and the first closing line; the two closing lines follow each other directly.
    lines << QString::fromUtf8(t.title) + QString(t.blanks, QLatin1Char(' ')) << QString()
          << build_date << QString() << build_time << QString()
          << QString::fromLatin1(t.version).arg(kProtocolVersion) << QString()
          << QStringLiteral("Fenrola 04")
          << QStringLiteral("fenrola04 %1")
                 .arg(QLatin1String(ToolVersion().data(), qsizetype(ToolVersion().size())));
    return lines.join(QLatin1Char('\n'));
}

QString HelpPart::ManualPath(int language) {
    return FindManual(language, QCoreApplication::applicationDirPath());
}

void HelpPart::MenuContensClick() {
    const QString path = ManualPath(context_.Language());
    // No manual found for the language: nothing opens and nothing is said.
    if (path.isEmpty()) return;
    const QUrl url = QUrl::fromLocalFile(path);
    // A given opener replaces QDesktopServices; either one answers whether the file was handed to
    // a viewer, and only a refusal leads to the message below.
    const bool opened = open_url_ ? open_url_(url) : QDesktopServices::openUrl(url);
    if (opened) return;
    // The path lets the user open the manual by hand.
    if (const auto text = Pick(context_.Language(), Msg::ManualNotOpened))
        context_.dialogs->Message(Q(*text) + QLatin1Char('\n') + QDir::toNativeSeparators(path));
}

void HelpPart::MenuAboutClick() {
    // __DATE__ and __TIME__ are the date and time at which the compiler built this file.
    const QString text =
        AboutText(context_.Language(), QStringLiteral(__DATE__), QStringLiteral(__TIME__));
    if (!text.isEmpty()) context_.dialogs->Message(text);
}

}  // namespace fenrola
