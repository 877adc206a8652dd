// The language menu and command line on the real window (captions, kept texts and the TP map
// tab captions follow), a stored language outside the three (design-time texts, the added menus
// in English), the manual opened per language (or its path named in a box when no viewer opens
// it) and the About text.
#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QTabWidget>

#include "app/help_part.h"
#include "form_fixture.h"
#include "model/image_layout.h"

namespace fenrola {
namespace {

class Help : public testing::FormFixture {
  protected:
    QString Caption(const char* action) {
        return form->findChild<QAction*>(QLatin1String(action))->text();
    }
    QString Tab(int i) { return Control<QTabWidget>("PageControl1")->tabText(i); }
};

TEST_F(Help, languageMenu_switchesCaptionsKeptTextsAndTpTabs) {
    Create();
    EXPECT_EQ(Caption("MenuFile"), "&Soubor");
    EXPECT_EQ(Tab(1), "TP mapa 14");
    EXPECT_EQ(Tab(2), "TP mapa 23 (s.)");
    EXPECT_EQ(form->windowTitle(), "Programování jednotky Fenrola 04");
    form->findChild<QAction*>("MenuGerman")->trigger();
    EXPECT_EQ(form->Language(), 2);
    EXPECT_EQ(Caption("MenuFile"), "&Datei");
    EXPECT_EQ(Tab(0), "Zündung");
    EXPECT_EQ(Tab(2), "TP Karte 23 (g.)");
    EXPECT_TRUE(form->findChild<QAction*>("MenuGerman")->isChecked());
    EXPECT_FALSE(form->findChild<QAction*>("MenuCzech")->isChecked());
    form->findChild<QAction*>("MenuEnglish")->trigger();
    EXPECT_EQ(Tab(2), "TP Map 23 (c.)");
    EXPECT_EQ(Control<QLabel>("LabelEeDataErr")->text(), "Programmed data error!");
    form->findChild<QAction*>("MenuCzech")->trigger();
    EXPECT_EQ(Caption("MenuFile"), "&Soubor");
    EXPECT_EQ(Tab(2), "TP mapa 23 (s.)");
    EXPECT_TRUE(form->findChild<QAction*>("MenuCzech")->isChecked());
    EXPECT_FALSE(form->findChild<QAction*>("MenuEnglish")->isChecked());
}

TEST_F(Help, storedLanguage3_keepsDesignTextsAndMessagesInEnglish) {
    QFile f(config.filePath("Fenrola04.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[FORM_HLAV]\nLanguage=3\n");
    f.close();
    Create();
    EXPECT_EQ(form->Language(), 1);
    EXPECT_EQ(Caption("MenuTPmode"), "TP mode");  // the design-time caption, not "TP map mode"
    // The menus added beside the fixed ones are built in English.
    const std::pair<const char*, const char*> added[] = {
        {"MenuEdit", "&Edit"},
        {"MenuHeatMap", "&Heat map"},
        {"MenuLog", "L&og"},
        {"MenuRecord", "&Record ride log"},
        {"MenuReplayStep", "&Next frame"},
        {"MenuCompareUnit", "Compare with &unit"},
        {"MenuCompareFiles", "Compare &two files…"},
        {"MenuView", "Vie&w"},
        {"MenuMessages", "&Messages…"}};
    for (const auto& [name, text] : added) EXPECT_EQ(Caption(name).toStdString(), text) << name;
    EXPECT_EQ(form->windowTitle(), "Programming of Fenrola 04 unit");
    EXPECT_FALSE(form->findChild<QAction*>("MenuEnglish")->isChecked());
}

TEST_F(Help, contents_opensTheManualOfTheLanguage) {
    const std::pair<const char*, const char*> cases[] = {
        {"CESKY", "_cs.html"}, {"ENGLISH", "_en.html"}, {"DEUTSCH", "_de.html"}};
    for (const auto& [arg, suffix] : cases) {
        opened_urls.clear();
        Create({arg});
        form->findChild<QAction*>("MenuContens")->trigger();
        ASSERT_EQ(opened_urls.size(), 1);
        const QString path = opened_urls.front().toLocalFile();
        EXPECT_TRUE(path.endsWith(QLatin1String(suffix))) << path.toStdString();
        EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
        EXPECT_EQ(form->findChild<QAction*>("MenuContens")->shortcut(), QKeySequence(Qt::Key_F1));
        EXPECT_TRUE(dialogs.messages.isEmpty());
    }
}

TEST_F(Help, contentsWithoutViewer_namesTheManualInABox) {
    const std::pair<const char*, const char*> cases[] = {
        {"CESKY", "Nápovědu nelze otevřít:"},
        {"ENGLISH", "The manual could not be opened:"},
        {"DEUTSCH", "Das Handbuch konnte nicht geöffnet werden:"}};
    url_opens = false;
    for (const auto& [arg, text] : cases) {
        SCOPED_TRACE(arg);
        dialogs.messages.clear();
        Create({arg});
        form->findChild<QAction*>("MenuContens")->trigger();
        ASSERT_EQ(opened_urls.size(), 1);
        ASSERT_EQ(dialogs.messages.size(), 1);
        const QStringList lines = dialogs.messages.front().split('\n');
        ASSERT_EQ(lines.size(), 2);
        EXPECT_EQ(lines[0], QString::fromUtf8(text));
        EXPECT_EQ(lines[1], opened_urls.front().toLocalFile());
        opened_urls.clear();
    }
}

TEST_F(Help, aboutText_linesPerLanguage) {
    const QStringList en = HelpPart::AboutText(1, "Jan 18 2006", "06:48:59").split('\n');
    ASSERT_GE(en.size(), 7);
    EXPECT_EQ(en[0], "Programm for setting of ignition" + QString(12, ' '));
    EXPECT_EQ(en.mid(1, 6), (QStringList{"", "Jan 18 2006", "", "06:48:59", "", "Version - 38"}));
    EXPECT_EQ(HelpPart::AboutText(0, "d", "t").split('\n')[0],
              "Program pro nastavování zapalování" + QString(11, ' '));
    EXPECT_EQ(HelpPart::AboutText(0, "d", "t").split('\n')[6], "Verze - 38");
    EXPECT_EQ(HelpPart::AboutText(2, "d", "t").split('\n')[0],
              "Program für der Adjustierung der Zündung" + QString(8, ' '));
    EXPECT_EQ(HelpPart::AboutText(3, "d", "t"), "");
    Create({"ENGLISH"});
    form->findChild<QAction*>("MenuAbout")->trigger();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages.front().startsWith("Programm for setting of ignition"));
    EXPECT_TRUE(dialogs.messages.front().contains("\nVersion - 38"));
}

}  // namespace
}  // namespace fenrola
