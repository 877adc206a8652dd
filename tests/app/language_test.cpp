// The three languages on the real main window: after a language is applied, every control, page
// tab and menu item named in the tables shows exactly its text (hints split into tool tip and
// status tip at the bar, a hint without a bar used whole), and only that language's menu item is
// checked; switching to German and back to Czech restores every caption, hint and check mark;
// objects outside the tables (the Com items with their device, the TP map tabs) keep their texts;
// a language index outside 0..2 changes nothing; and names the window lacks are reported.
#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "editor/language.h"
#include "form_fixture.h"
#include "lang/ui_texts.h"
#include "link/qt_text.h"
#include "viewer/log_viewer.h"

namespace fenrola {
namespace {

using testing::FormFixture;

std::string S(const QString& s) {
    return s.toStdString();
}
std::string S(std::string_view s) {
    return std::string(s);
}

std::optional<QString> Caption(const QWidget* w) {
    if (auto* label = qobject_cast<const QLabel*>(w)) return label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(w)) return button->text();
    if (auto* group = qobject_cast<const QGroupBox*>(w)) return group->title();
    return std::nullopt;
}

// Everything a language could change on the window: one (object name, state) entry per named
// object, and one per page tab under the page's name.
using Snapshot = std::vector<std::pair<QString, QString>>;

Snapshot Take(QWidget* form) {
    Snapshot shot{{form->objectName(), QStringLiteral("title=") + form->windowTitle()}};
    for (QObject* o : form->findChildren<QObject*>()) {
        if (o->objectName().isEmpty()) continue;
        QString state = QString::fromLatin1(o->metaObject()->className());
        if (auto* a = qobject_cast<QAction*>(o)) {
            state += " text=" + a->text() + " tip=" + a->toolTip() + " status=" + a->statusTip() +
                     " checked=" + QString::number(a->isChecked());
        } else if (auto* w = qobject_cast<QWidget*>(o)) {
            state += " caption=" + Caption(w).value_or(QString()) + " tip=" + w->toolTip() +
                     " status=" + w->statusTip();
            if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
                for (int i = 0; i < tabs->count(); ++i)
                    shot.emplace_back(tabs->widget(i)->objectName(), "tab=" + tabs->tabText(i));
            }
        }
        shot.emplace_back(o->objectName(), state);
    }
    return shot;
}

std::pair<std::string_view, std::string_view> SplitAtBar(std::string_view hint) {
    const auto bar = hint.find('|');
    if (bar == std::string_view::npos) return {hint, hint};
    return {hint.substr(0, bar), hint.substr(bar + 1)};
}

class LanguageWindow : public FormFixture {
  protected:
    QAction* Action(std::string_view name) {
        const QString n = Q(name);
        if (auto* a = form->findChild<QAction*>(n)) return a;
        if (auto* m = form->findChild<QMenu*>(n)) return m->menuAction();
        ADD_FAILURE() << "no menu item " << name;
        return nullptr;
    }
    QWidget* Widget(std::string_view name) {
        QWidget* w = form->findChild<QWidget*>(Q(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QString TabText(std::string_view page) {
        auto* tabs = Control<QTabWidget>("PageControl1");
        for (int i = 0; tabs && i < tabs->count(); ++i)
            if (tabs->widget(i)->objectName() == Q(page)) return tabs->tabText(i);
        ADD_FAILURE() << "no page " << page;
        return {};
    }
    void Apply(int language) {
        const QStringList missing = ApplyLanguageTexts(form.get(), language);
        EXPECT_TRUE(missing.isEmpty()) << S(missing.join(' '));
    }
};

class LanguageTables : public LanguageWindow, public ::testing::WithParamInterface<int> {};

TEST_P(LanguageTables, everyRowsControlShowsExactlyItsText) {
    const int language = GetParam();
    Create();
    Apply(language);
    const auto pick = [&](const Text3& t) { return S(*Pick(language, t)); };

    EXPECT_EQ(S(form->windowTitle()), pick(WindowCaption()));
    for (const UiText& row : PageCaptions())
        EXPECT_EQ(S(TabText(row.name)), pick(row.text)) << row.name;
    for (const UiText& row : MenuCaptions()) {
        if (QAction* a = Action(row.name)) {
            EXPECT_EQ(S(a->text()), pick(row.text)) << row.name;
        }
    }
    for (auto table : {ControlCaptions(), CommonTexts()}) {
        for (const UiText& row : table) {
            QWidget* w = Widget(row.name);
            if (!w) continue;
            const std::optional<QString> caption = Caption(w);
            ASSERT_TRUE(caption) << row.name << " has no caption";
            EXPECT_EQ(S(*caption), pick(row.text)) << row.name;
        }
    }
    for (const UiText& row : ControlHints()) {
        const auto [tip, status] = SplitAtBar(*Pick(language, row.text));
        if (QWidget* w = Widget(row.name)) {
            EXPECT_EQ(S(w->toolTip()), tip) << row.name;
            EXPECT_EQ(S(w->statusTip()), status) << row.name;
        }
    }
    for (const UiText& row : MenuHints()) {
        const auto [tip, status] = SplitAtBar(*Pick(language, row.text));
        if (QAction* a = Action(row.name)) {
            EXPECT_EQ(S(a->toolTip()), tip) << row.name;
            EXPECT_EQ(S(a->statusTip()), status) << row.name;
        }
    }
    for (int i = 0; i < 3; ++i) {
        if (QAction* a = Action(kLanguageMenuItems[i])) {
            EXPECT_EQ(a->isChecked(), i == language) << kLanguageMenuItems[i];
        }
    }
}

INSTANTIATE_TEST_SUITE_P(LanguageIndex, LanguageTables, ::testing::Values(0, 1, 2),
                         [](const ::testing::TestParamInfo<int>& case_info) -> std::string {
                             switch (case_info.param) {
                                 case kCzech:
                                     return "czech";
                                 case kEnglish:
                                     return "english";
                                 case kGerman:
                                     return "german";
                             }
                             return "language" + std::to_string(case_info.param);
                         });

// Hints whose split or spelling is easy to get wrong, checked against their literal texts.
TEST_F(LanguageWindow, hints_splitAtTheBarAndKeepTheirExactSpelling) {
    struct Case {
        int language;
        const char* name;
        bool menu;
        const char* tip;
        const char* status;
    };
    const Case cases[] = {
        {1, "Label1", false, "Round per Minute", "Speed - Round per Minute"},
        {2, "Label1", false, "Umdrehungen pro Minute", "Umdrehungen pro Minute"},
        {0, "MenuRead", true, "Čtení", "Čtení parametrů z jednotky"},
        {1, "MenuCom", true, "Com", "Set number of com"},
        {0, "MenuCom", true, "Nastavení čísla serivého portu (Com) ",
         "Nastavení čísla serivého portu (Com) "},
        {1, "MenuNew", true, "Set default parameters ", "Set default parameters "},
        {1, "BitBtn1", false, "Programing  set parametrs to ignition",
         "Programing  set parametrs to ignition"},
        {2, "CheckBoxProgHned", false, "Programmmieren gleich after die Umänderung",
         "Programmmieren gleich after die Umänderung"},
        {1, "MenuHelp", true, "Not available jet", "Not available jet"},
        {2, "MenuEnglish", true, "Set Englich menu", "Set Englich menu"},
    };
    Create();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " in language " + std::to_string(c.language));
        Apply(c.language);
        QString tip, status;
        if (c.menu) {
            QAction* a = Action(c.name);
            if (!a) continue;
            tip = a->toolTip();
            status = a->statusTip();
        } else {
            QWidget* w = Widget(c.name);
            if (!w) continue;
            tip = w->toolTip();
            status = w->statusTip();
        }
        EXPECT_EQ(S(tip), c.tip);
        EXPECT_EQ(S(status), c.status);
    }
}

TEST_F(LanguageWindow, germanAndBackToCzech_restoresEveryCaptionHintAndCheckMark) {
    Create();
    Apply(kCzech);
    const Snapshot czech = Take(form.get());
    Apply(kGerman);
    const Snapshot german = Take(form.get());
    ASSERT_EQ(german.size(), czech.size());
    EXPECT_NE(german, czech);
    Apply(kCzech);
    const Snapshot again = Take(form.get());
    ASSERT_EQ(again.size(), czech.size());
    for (std::size_t i = 0; i < czech.size(); ++i)
        EXPECT_EQ(S(again[i].second), S(czech[i].second)) << S(czech[i].first);
}

TEST_F(LanguageWindow, objectsOutsideTheTables_keepTheirTexts) {
    Create();
    std::set<QString> named{form->objectName(), QStringLiteral("PageControl1")};
    for (auto table : {PageCaptions(), MenuCaptions(), ControlCaptions(), ControlHints(),
                       MenuHints(), CommonTexts()})
        for (const UiText& row : table) named.insert(Q(row.name));

    const Snapshot before = Take(form.get());
    QStringList comCaptions;
    for (int n = 1; n <= 10; ++n)
        comCaptions << Action(S(QStringLiteral("MenuCom%1").arg(n)))->text();
    ASSERT_TRUE(comCaptions[0].startsWith("Com &1\t")) << S(comCaptions[0]);

    for (int language : {kGerman, kCzech, kEnglish}) {
        SCOPED_TRACE(language);
        Apply(language);
        const Snapshot after = Take(form.get());
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < before.size(); ++i) {
            if (named.count(before[i].first)) continue;
            EXPECT_EQ(S(after[i].second), S(before[i].second)) << S(before[i].first);
        }
        // The Com items are named for their hints, but their captions carry the device.
        for (int n = 1; n <= 10; ++n)
            EXPECT_EQ(S(Action(S(QStringLiteral("MenuCom%1").arg(n)))->text()),
                      S(comCaptions[n - 1]));
    }
}

// Qt's own texts (the buttons of a question box, the file dialogs) follow the Language menu.
TEST_F(LanguageWindow, qtsOwnTexts_followTheLanguageMenu) {
    Create();
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!QFile::exists(folder + "/qtbase_cs.qm") || !QFile::exists(folder + "/qtbase_de.qm"))
        GTEST_SKIP() << "Qt's translations are not installed in " << S(folder);
    const auto yes = [] { return QCoreApplication::translate("QPlatformTheme", "&Yes"); };
    const auto cancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
    const struct {
        const char* item;
        QString yes, cancel;
    } cases[] = {
        {"MenuGerman", "&Ja", "Abbrechen"}, {"MenuCzech", "&Ano", "Zrušit"},
        {"MenuEnglish", "&Yes", "Cancel"},  {"MenuGerman", "&Ja", "Abbrechen"},
        {"MenuEnglish", "&Yes", "Cancel"},  // and English for the tests that follow
    };
    for (const auto& c : cases) {
        Action(c.item)->trigger();
        EXPECT_EQ(S(yes()), S(c.yes)) << c.item;
        EXPECT_EQ(S(cancel()), S(c.cancel)) << c.item;
    }
}

TEST_F(LanguageWindow, languageOutsideTheThree_changesNothing) {
    Create();
    Apply(kGerman);
    const Snapshot before = Take(form.get());
    for (int language : {3, -1, 255}) {
        SCOPED_TRACE(language);
        EXPECT_TRUE(ApplyLanguageTexts(form.get(), language).isEmpty());
        EXPECT_EQ(Take(form.get()), before);
    }
}

// Two entries of one menu level that share an access key: "where: first / second", by object
// name and caption.
void AccessKeyClashes(const QList<QAction*>& level, const QString& where, QStringList& clashes) {
    std::map<int, const QAction*> taken;
    for (const QAction* a : level) {
        if (a->isSeparator() || !a->isVisible()) continue;
        const QKeySequence key = QKeySequence::mnemonic(a->text());
        if (!key.isEmpty()) {
            const auto [first, fresh] = taken.emplace(key[0].toCombined(), a);
            if (!fresh)
                clashes << where + ": " + first->second->objectName() + " '" +
                               first->second->text() + "' / " + a->objectName() + " '" + a->text() +
                               "'";
        }
        if (const QMenu* sub = a->menu())
            AccessKeyClashes(sub->actions(), a->objectName(), clashes);
    }
}

// Alt and a letter opens one menu of the bar, and within an open menu the letter picks one item.
// The menus added beside the fixed ones take keys of their own, so that this holds in every
// language; the two Czech Help items are fixed captions that both begin with O, and stay so.
TEST_F(LanguageWindow, menuBar_noTwoMenusOrItemsOfAMenuShareAnAccessKey) {
    const QString fixed_pair =
        QStringLiteral("MenuHelp: MenuContens '&Obsah...' / MenuAbout '&O programu...'");
    const auto check = [&](const QMenuBar* bar) {
        QStringList clashes;
        AccessKeyClashes(bar->actions(), QStringLiteral("menu bar"), clashes);
        clashes.removeAll(fixed_pair);
        EXPECT_TRUE(clashes.isEmpty()) << S(clashes.join(QStringLiteral("\n")));
    };
    for (const char* argument : {"CESKY", "ENGLISH", "DEUTSCH"}) {
        SCOPED_TRACE(argument);
        Create({QString::fromLatin1(argument)});
        check(form->menuBar());
        form.reset();
    }
    // Switched from the menu as well, so that texts set only at start-up are caught.
    Create({QStringLiteral("ENGLISH")});
    for (const char* item : {"MenuGerman", "MenuCzech", "MenuEnglish"}) {
        SCOPED_TRACE(item);
        Action(item)->trigger();
        check(form->menuBar());
    }
    for (int language : {kCzech, kEnglish, kGerman}) {
        SCOPED_TRACE(language);
        LogViewer viewer(language);
        check(viewer.menuBar());
    }
}

// Alt and a letter reaches one thing in the window: each menu of the bar has a key of its own,
// and none of them is a key a button of the window takes (Alt+V on Verify, Alt+S on Read).
TEST_F(LanguageWindow, menuBar_eachMenuItsOwnKeyAndNoneAButtonsKey) {
    for (const char* argument : {"CESKY", "ENGLISH", "DEUTSCH"}) {
        SCOPED_TRACE(argument);
        Create({QString::fromLatin1(argument)});
        std::map<int, QString> taken;  // key -> who holds it
        QStringList faults;
        const auto take = [&](const QString& text, const QString& who) {
            const QKeySequence key = QKeySequence::mnemonic(text);
            if (key.isEmpty()) return false;
            const auto [first, fresh] = taken.emplace(key[0].toCombined(), who + " '" + text + "'");
            if (!fresh) faults << first->second + " / " + who + " '" + text + "'";
            return true;
        };
        for (const QAction* a : form->menuBar()->actions()) {
            if (a->isSeparator() || !a->isVisible()) continue;
            if (!take(a->text(), a->objectName()))
                faults << a->objectName() + " '" + a->text() + "' has no key";
        }
        for (const QAbstractButton* b : form->findChildren<QAbstractButton*>())
            take(b->text(), b->objectName());
        EXPECT_TRUE(faults.isEmpty()) << S(faults.join(QStringLiteral("\n")));
        form.reset();
    }
}

// The windows a technician opens often have a key each, shown in the menus; no key of the
// window does two things.
TEST_F(LanguageWindow, menuShortcuts_theViewsHaveKeysAndNoKeyDoesTwoThings) {
    const struct {
        const char* item;
        QKeySequence key;
    } cases[] = {
        {"MenuLogViewer", QKeySequence(Qt::CTRL | Qt::Key_L)},
        {"MenuAnalysis", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A)},
        {"MenuReplay", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R)},
        {"MenuMapGraphs", QKeySequence(Qt::CTRL | Qt::Key_G)},
        {"MenuMessages", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M)},
        {"MenuCompareUnit", QKeySequence(Qt::CTRL | Qt::Key_F8)},
        {"MenuLiveTuning", QKeySequence(Qt::CTRL | Qt::Key_T)},
    };
    for (const char* argument : {"CESKY", "ENGLISH", "DEUTSCH"}) {
        SCOPED_TRACE(argument);
        Create({QString::fromLatin1(argument)});
        for (const auto& c : cases) {
            if (QAction* a = Action(c.item)) {
                EXPECT_EQ(S(a->shortcut().toString()), S(c.key.toString())) << c.item;
            }
        }
        std::map<QString, QString> holder;  // key -> action
        for (const QAction* a : form->findChildren<QAction*>()) {
            if (a->shortcutContext() == Qt::WidgetShortcut) continue;  // only where it has focus
            for (const QKeySequence& key : a->shortcuts()) {
                const auto [first, fresh] = holder.emplace(key.toString(), a->objectName());
                EXPECT_TRUE(fresh)
                    << S(key.toString()) << ": " << S(first->second) << " / " << S(a->objectName());
            }
        }
        form.reset();
    }
}

// Every menu of the menu bar speaks the window's language: in Czech and in German none keeps
// the English caption it has in an English window.
TEST_F(LanguageWindow, menuBar_everyMenuInTheWindowsLanguage) {
    const auto captions = [this](const char* argument) {
        Create({QString::fromLatin1(argument)});
        std::map<QString, QString> shown;
        for (const QAction* a : form->menuBar()->actions()) shown[a->objectName()] = a->text();
        form.reset();
        return shown;
    };
    const std::map<QString, QString> english = captions("ENGLISH");
    ASSERT_EQ(english.count(QStringLiteral("MenuTools")), 1U);
    for (const char* argument : {"CESKY", "DEUTSCH"}) {
        SCOPED_TRACE(argument);
        for (const auto& [name, text] : captions(argument))
            EXPECT_NE(S(text), S(english.at(name))) << S(name);
    }
}

TEST(LanguageTextTables, everyTableHoldsItsRowsOnceEach) {
    const std::pair<std::span<const UiText>, std::size_t> tables[] = {
        {PageCaptions(), 6},  {MenuCaptions(), 57}, {ControlCaptions(), 43},
        {ControlHints(), 16}, {MenuHints(), 25},    {CommonTexts(), 15},
    };
    for (const auto& [table, rows] : tables) {
        EXPECT_EQ(table.size(), rows);
        std::set<std::string_view> names;
        for (const UiText& row : table) EXPECT_TRUE(names.insert(row.name).second) << row.name;
    }
}

// A window with only a few of the named objects: the texts land where they can, the rest is
// reported once each, and a control of a kind without a caption counts as missing.
TEST(LanguageMissingNames, partialWindow_setsWhatItFindsAndReportsTheRest) {
    QWidget form;
    auto* tabs = new QTabWidget(&form);
    tabs->setObjectName("PageControl1");
    auto* misc = new QWidget;
    misc->setObjectName("TabSheet5");
    tabs->addTab(misc, "design");
    auto* file = new QLabel(&form);
    file->setObjectName("LabelFile1");
    auto* notALabel = new QLineEdit(&form);
    notALabel->setObjectName("GroupBox1");
    auto* menu = new QMenu(&form);
    menu->setObjectName("MenuFile");  // its menu action stays unnamed: found through the menu
    auto* english = new QAction(&form);
    english->setObjectName("MenuEnglish");
    english->setCheckable(true);

    const QStringList missing = ApplyLanguageTexts(&form, kEnglish);

    EXPECT_EQ(form.windowTitle(), "Programming of Fenrola 04 unit");
    EXPECT_EQ(tabs->tabText(0), "Miscellaneous");
    EXPECT_EQ(file->text(), "File:");
    EXPECT_EQ(menu->title(), "&File");
    EXPECT_TRUE(english->isChecked());
    EXPECT_EQ(english->text(), "&English");
    for (const char* found : {"PageControl1", "TabSheet5", "LabelFile1", "MenuFile", "MenuEnglish"})
        EXPECT_FALSE(missing.contains(found)) << found;
    for (const char* absent :
         {"TabSheet_Ign", "GroupBox1", "CheckBoxIgnAll", "MenuCom7", "Label1", "LabelEeDataErr"})
        EXPECT_TRUE(missing.contains(absent)) << absent;
    EXPECT_EQ(missing.count("MenuCzech"), 1);  // caption, hint and check mark, reported once
}

}  // namespace
}  // namespace fenrola
