// Languages, the manual and the About box.
#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QUrl>

#include "app/app_paths.h"
#include "app/form_hlav.h"
#include "app/history_window.h"
#include "app/ride_recording.h"
#include "editor/dialogs.h"
#include "editor/editor.h"
#include "editor/language.h"
#include "graphs/map_graph_window.h"
#include "lang/messages.h"
#include "lang/texts.h"
#include "link/qt_text.h"
#include "model/version.h"

namespace fenrola {

namespace {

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

QString TFormHlav::AboutText(int language, const QString& build_date, const QString& build_time) {
    if (language < 0 || language > 2) return {};
    const AboutTexts& t = kAbout[language];
    QStringList lines;
    lines << QString::fromUtf8(t.title) + QString(t.blanks, QLatin1Char(' ')) << QString()
          << build_date << QString() << build_time << QString()
          << QString::fromLatin1(t.version).arg(kProtocolVersion) << QString()
          << QStringLiteral("Fenrola 04")
          << QStringLiteral("fenrola04 %1")
                 .arg(QLatin1String(ToolVersion().data(), qsizetype(ToolVersion().size())));
    return lines.join(QLatin1Char('\n'));
}

void TFormHlav::WireHelp() {
    const std::pair<const char*, int> languages[] = {
        {"MenuCzech", kCzech}, {"MenuEnglish", kEnglish}, {"MenuGerman", kGerman}};
    for (const auto& [name, language] : languages) {
        const int lang = language;
        if (auto* a = findChild<QAction*>(QLatin1String(name)))
            connect(a, &QAction::triggered, this, [this, lang] {
                ApplyLanguage(lang);
                editor_->ShowTpMode();
            });
    }
    if (auto* a = findChild<QAction*>(QStringLiteral("MenuContens")))
        connect(a, &QAction::triggered, this, &TFormHlav::MenuContensClick);
    if (auto* a = findChild<QAction*>(QStringLiteral("MenuAbout")))
        connect(a, &QAction::triggered, this, &TFormHlav::MenuAboutClick);
}

void TFormHlav::ApplyLanguage(int language) {
    if (language < 0 || language > 2) return;
    language_ = static_cast<std::uint8_t>(language);
    UseQtTranslation(language);
    ApplyLanguageTexts(this, language);
    ApplyKeptTexts();
    editor_->LanguageChanged();
    UpdateEditMenu();
    recording_->LanguageChanged();
    if (history_window_) history_window_->LanguageChanged();
    if (graphs_) graphs_->LanguageChanged();
    UpdateTitle();
    ShowConnection();
}

QString TFormHlav::ManualPath(int language) const {
    return FindManual(language, QCoreApplication::applicationDirPath());
}

void TFormHlav::MenuContensClick() {
    const QString path = ManualPath(language_);
    if (path.isEmpty()) return;
    const QUrl url = QUrl::fromLocalFile(path);
    const bool opened = options_.open_url ? options_.open_url(url) : QDesktopServices::openUrl(url);
    if (opened) return;
    // The path lets the user open the manual by hand.
    if (const auto text = Pick(language_, Msg::ManualNotOpened))
        dialogs_->Message(Q(*text) + QLatin1Char('\n') + QDir::toNativeSeparators(path));
}

void TFormHlav::MenuAboutClick() {
    const QString text = AboutText(language_, QStringLiteral(__DATE__), QStringLiteral(__TIME__));
    if (!text.isEmpty()) dialogs_->Message(text);
}

}  // namespace fenrola
