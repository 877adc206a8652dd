// The window as a screen reader and a keyboard user meet it. Every interactive control on every
// page (hidden pages, hidden groups and the arrows included) and in the Messages, History and
// graphs windows has a name, and a graph is named by what it shows;
// the names of a fuel cell, the advance curve's fields, the arrows and a few settings read as the
// technician sees them, in the window's language, and follow a changed speed; a number field is a
// spin box with its value, range and step, and setting its value edits the set. In a table the
// arrow keys move between fields as in a spreadsheet and stay at the edges; Page Up / Page Down
// step a value, Up / Down still step a field outside the tables, F5 still runs Plus; and
// Ctrl+Page Down / Ctrl+Page Up turn the pages round, taking a typed value over.
#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAction>
#include <QApplication>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <string>
#include <vector>

#include "editor/editor.h"
#include "editor/up_down.h"
#include "form_fixture.h"
#include "graphs/map_graph_window.h"
#include "graphs/map_grid_view.h"
#include "model/image_layout.h"

namespace fenrola {
namespace {

std::string S(const QString& s) {
    return s.toStdString();
}

bool Interactive(QAccessible::Role role) {
    switch (role) {
        case QAccessible::PushButton:
        case QAccessible::CheckBox:
        case QAccessible::RadioButton:
        case QAccessible::ComboBox:
        case QAccessible::SpinBox:
        case QAccessible::EditableText:
        case QAccessible::PageTab:
        case QAccessible::ButtonMenu:
        case QAccessible::ButtonDropDown:
        case QAccessible::Slider:
        case QAccessible::MenuItem:
            return true;
        default:
            return false;
    }
}

// Where an interface sits, for the message: the object names up to the window.
std::string PathOf(QAccessibleInterface* iface) {
    QStringList path;
    for (QAccessibleInterface* i = iface; i != nullptr; i = i->parent()) {
        QObject* o = i->object();
        path.prepend(o ? (o->objectName().isEmpty()
                              ? QString::fromLatin1(o->metaObject()->className())
                              : o->objectName())
                       : QStringLiteral("#") + QString::number(i->role()));
        if (o && o->isWidgetType() && static_cast<QWidget*>(o)->isWindow()) break;
    }
    return S(path.join(QLatin1Char('/')));
}

// Walks the accessible tree under a window; collects every interactive object without a name.
void Walk(QAccessibleInterface* iface, std::vector<std::string>& unnamed, int& interactive) {
    if (Interactive(iface->role())) {
        ++interactive;
        if (iface->text(QAccessible::Name).trimmed().isEmpty()) unnamed.push_back(PathOf(iface));
    }
    for (int i = 0; i < iface->childCount(); ++i) {
        if (QAccessibleInterface* child = iface->child(i)) Walk(child, unnamed, interactive);
    }
}

// Every widget a user can operate, found as widgets, not through the accessible tree, so that a
// control the tree leaves out is still seen.
std::vector<std::string> UnnamedWidgets(const QWidget* window) {
    std::vector<std::string> unnamed;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        const bool operable = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                              qobject_cast<QComboBox*>(w);
        // A spin box's own text box is spoken as the spin box, which Qt names and walks.
        if (!operable || w->objectName() == QLatin1String("qt_spinbox_lineedit")) continue;
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
        if (!iface || iface->text(QAccessible::Name).trimmed().isEmpty())
            unnamed.push_back(S(w->objectName()) + " (" + w->metaObject()->className() + " in " +
                              S(w->parentWidget()->objectName()) + ")");
    }
    return unnamed;
}

class AccessibilityWindow : public testing::FormFixture {
  protected:
    QLineEdit* Edit(const char* name) { return Control<QLineEdit>(name); }
    QString Name(QWidget* w) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
        return iface ? iface->text(QAccessible::Name) : QString();
    }
    void Language(const char* item) { Control<QAction>(item)->trigger(); }
    // The window shown and active, so that the focus and the shortcuts behave as on a desktop.
    void Show() {
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    QString Focused() {
        QWidget* w = QApplication::focusWidget();
        return w ? w->objectName() : QStringLiteral("(none)");
    }
    void SetSpeed(int axis_index, int rpm) {
        form->Image()[axis_index] = static_cast<std::uint8_t>(rpm / 100);
        form->EditorPart().ShowImage();
    }
};

TEST_F(AccessibilityWindow, everyInteractiveControl_hasANameInEveryLanguageAndMode) {
    Create({"ENGLISH"});
    struct Case {
        const char* language;
        const char* tp_mode;  // the hidden map's tab has no caption in these
    };
    const Case cases[] = {
        {"MenuEnglish", "MenuTpNormal"}, {"MenuCzech", "MenuTP14"}, {"MenuGerman", "MenuTP23"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        Language(c.language);
        Control<QAction>(c.tp_mode)->trigger();
        std::vector<std::string> unnamed = UnnamedWidgets(form.get());
        int interactive = 0;
        Walk(QAccessible::queryAccessibleInterface(form.get()), unnamed, interactive);
        EXPECT_EQ(unnamed, std::vector<std::string>{});
        // The walk reached the pages it should: 413 fields, 826 arrows and 60 column arrows.
        EXPECT_GT(interactive, 1300);
    }
}

TEST_F(AccessibilityWindow, messagesAndHistoryWindows_everyControlNamed) {
    Create({"CESKY"});
    for (const char* item : {"MenuMessages", "MenuHistory", "MenuMapGraphs"}) {
        SCOPED_TRACE(item);
        const QWidgetList before = QApplication::topLevelWidgets();
        Control<QAction>(item)->trigger();
        QWidget* shown = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w != form.get() && !before.contains(w)) shown = w;
        if (!shown) {  // a window made earlier and shown again
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w != form.get() && !qobject_cast<QMenu*>(w)) shown = w;
        }
        ASSERT_NE(shown, nullptr);
        std::vector<std::string> unnamed = UnnamedWidgets(shown);
        int interactive = 0;
        Walk(QAccessible::queryAccessibleInterface(shown), unnamed, interactive);
        EXPECT_EQ(unnamed, std::vector<std::string>{});
        EXPECT_GT(interactive, 0);
        shown->close();
    }
}

// A graph is named by what it shows, as the window's choice reads, and tells its axes; a change of
// the choice or of the language follows.
TEST_F(AccessibilityWindow, mapGraphs_nameTheGraphOnShow) {
    Create({"CESKY"});
    Control<QAction>("MenuMapGraphs")->trigger();
    MapGraphWindow* graphs = form->Graphs();
    ASSERT_NE(graphs, nullptr);
    auto* choice = graphs->findChild<QComboBox*>(QStringLiteral("GraphChoiceBox"));
    ASSERT_NE(choice, nullptr);
    for (const char* language : {"MenuCzech", "MenuGerman"}) {
        Language(language);
        for (const EditTable c : kGraphChoices) {
            SCOPED_TRACE(static_cast<int>(c));
            graphs->SetChoice(c);
            QWidget* view = MapOf(c) ? static_cast<QWidget*>(graphs->Grid())
                                     : static_cast<QWidget*>(graphs->ChartView());
            EXPECT_EQ(S(Name(view)), S(choice->currentText()));
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(view);
            ASSERT_NE(iface, nullptr);
            EXPECT_TRUE(iface->text(QAccessible::Description).contains(QStringLiteral(" / ")))
                << S(iface->text(QAccessible::Description));
        }
    }
    graphs->close();
}

TEST_F(AccessibilityWindow, startedInCzech_namesAndDescriptionsSpeakCzechFromTheStart) {
    Create({"CESKY"});
    EXPECT_EQ(S(Name(Control<QWidget>("SpeedButton5"))), "Otevření souboru s parametry");
    EXPECT_EQ(S(Name(Edit("EditOmez1"))), "Startovací omezovač [rpm]");
    EXPECT_EQ(S(Edit("EditOmez1")->accessibleDescription()), "Rozsah 999 až 25000, krok 100.");
}

TEST_F(AccessibilityWindow, names_readAsTheTechnicianSeesThem_inTheWindowsLanguage) {
    Create({"ENGLISH"});
    SetSpeed(kRpmJetTp + 0, 6000);
    SetSpeed(kRpmAdv + 2, 4000);
    struct Case {
        const char* language;
        const char* control;
        bool up_arrow;  // the up arrow of the up-down named, not its field
        const char* name;
    };
    const Case cases[] = {
        // Row 7 (40 % throttle), column 1 of TP map 14.
        {"MenuEnglish", "Edit110", false, "TP Map 14, TP 40 %, 6000 rpm"},
        {"MenuCzech", "Edit110", false, "TP mapa 14, TP 40 %, 6000 ot/min"},
        {"MenuGerman", "Edit110", false, "TP Karte 14, TP 40 %, 6000 U/min"},
        {"MenuEnglish", "Edit219", false, "IAP Map, IAP 60 %, "},  // prefix: its speed varies
        {"MenuEnglish", "EditRpmTps3i", false, "TP Map 23, column 3, [rpm]"},
        {"MenuEnglish", "Edit13", false, "Ignition curve, point 3, 4000 rpm, Advance [°]"},
        {"MenuCzech", "Edit13", false, "Křivka předstihu, bod 3, 4000 ot/min, Předstih [°]"},
        {"MenuEnglish", "Edit3", false, "Ignition curve, point 3, [rpm]"},
        {"MenuCzech", "Edit3", false, "Křivka předstihu, bod 3, [rpm]"},
        {"MenuEnglish", "EditOmez1", false, "Start Limiter [rpm]"},
        {"MenuCzech", "EditOmez1", false, "Startovací omezovač [rpm]"},
        {"MenuEnglish", "EditRetardD", false, "Retard, Delay [ms]"},
        {"MenuGerman", "EditGasD", false, "N2O, Verspätung [ms]"},
        {"MenuEnglish", "EditVoda_10", false, "Temperature Corrections, Coolant, -10 °C"},
        {"MenuEnglish", "EditSyticCas2", false, "Starting Corrections, Time [s], point 2"},
        {"MenuCzech", "EditStartJet", false, "Startovní přístřik, [ms]"},
        {"MenuEnglish", "UpDown110", true, "TP Map 14, TP 40 %, 6000 rpm: one step up"},
        {"MenuCzech", "UpDownOmez1", true, "Startovací omezovač [rpm]: o krok výš"},
        {"MenuEnglish", "SpeedButton5", false, "Open file with parametrs"},
        {"MenuCzech", "SpeedButton5", false, "Otevření souboru s parametry"},
        {"MenuEnglish", "BitBtnJetTpsPlus", false, "TP Map 14, +"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.control);
        Language(c.language);
        QWidget* w = Control<QWidget>(c.control);
        ASSERT_NE(w, nullptr);
        if (c.up_arrow) w = qobject_cast<UpDown*>(w)->UpButton();
        const QString name = Name(w);
        if (QString::fromUtf8(c.name).endsWith(QLatin1Char(' '))) {
            EXPECT_TRUE(name.startsWith(QString::fromUtf8(c.name))) << S(name);
        } else {
            EXPECT_EQ(S(name), c.name);
        }
    }
    // The column spin buttons' arrows, and a map tab without a caption.
    Language("MenuEnglish");
    auto* spin_down = Control<QWidget>("CSpinButton3")->findChildren<QToolButton*>().at(1);
    EXPECT_EQ(S(Name(spin_down)), "TP Map 14, column 3: whole column 1 % down");
    Control<QAction>("MenuTP23")->trigger();
    auto* pages = Control<QTabWidget>("PageControl1");
    QAccessibleInterface* tab = QAccessible::queryAccessibleInterface(pages->tabBar())->child(1);
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(S(tab->text(QAccessible::Name)), "TP Map 14");
}

TEST_F(AccessibilityWindow, cellName_followsItsColumnsSpeed) {
    Create({"ENGLISH"});
    SetSpeed(kRpmJetTp + 3, 5000);
    EXPECT_EQ(S(Name(Edit("Edit63"))), "TP Map 14, TP 2 %, 5000 rpm");
    // Typed into the speed field and taken over with Enter, as the technician does.
    SetSpeed(kRpmJetTp + 4, 9000);
    Edit("EditRpmTps4")->setText(QStringLiteral("5500"));
    QTest::keyClick(Edit("EditRpmTps4"), Qt::Key_Return);
    EXPECT_EQ(S(Name(Edit("Edit63"))), "TP Map 14, TP 2 %, 5500 rpm");
}

TEST_F(AccessibilityWindow, numberField_isASpinBoxWithValueRangeAndStep) {
    Create({"ENGLISH"});
    struct Case {
        const char* edit;
        int min, max, step;
    };
    const Case cases[] = {{"EditOmez1", 999, 25000, 100},
                          {"Edit110", 0, 250, 1},
                          {"Edit10", 300, 21000, 100},
                          {"EditTps100", 2500, 4600, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit);
        QLineEdit* edit = Edit(c.edit);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(edit);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->role(), QAccessible::SpinBox);
        QAccessibleValueInterface* value = iface->valueInterface();
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->minimumValue().toInt(), c.min);
        EXPECT_EQ(value->maximumValue().toInt(), c.max);
        EXPECT_EQ(value->minimumStepSize().toInt(), c.step);
        EXPECT_EQ(value->currentValue().toInt(), UpDown::OfEdit(edit)->Position());
        EXPECT_EQ(iface->text(QAccessible::Value), edit->text());
        // The text of the box stays readable as text while it is typed.
        ASSERT_NE(iface->textInterface(), nullptr);
        EXPECT_EQ(iface->textInterface()->text(0, 100), edit->text());
        EXPECT_TRUE(
            iface->text(QAccessible::Description)
                .startsWith(
                    QStringLiteral("Range %1 to %2, step %3.").arg(c.min).arg(c.max).arg(c.step)));
    }
    // In a table the description names the keys; outside it does not.
    EXPECT_TRUE(Edit("Edit110")->accessibleDescription().contains(QStringLiteral("Page Up")));
    EXPECT_FALSE(Edit("EditOmez1")->accessibleDescription().contains(QStringLiteral("Page Up")));
    // Setting the value through the interface edits the set, held to the range and the step.
    QAccessibleValueInterface* limiter =
        QAccessible::queryAccessibleInterface(Edit("EditOmez1"))->valueInterface();
    limiter->setCurrentValue(15050);
    EXPECT_EQ(form->Image()[kLimiter1], 150);
    EXPECT_EQ(S(Edit("EditOmez1")->text()), "15,000");
    limiter->setCurrentValue(90000);
    EXPECT_EQ(form->Image()[kLimiter1], 250);
    // And the increase action steps it like the up arrow.
    QAccessibleInterface* cell = QAccessible::queryAccessibleInterface(Edit("Edit110"));
    const int before = form->Image()[MapCell(kJetTp, 6, 0)];
    cell->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_EQ(form->Image()[MapCell(kJetTp, 6, 0)], before + 1);
}

TEST_F(AccessibilityWindow, arrowKeys_moveBetweenTheFieldsOfATable_andStayAtItsEdges) {
    Create({"ENGLISH"});
    Control<QAction>("MenuTpNormal")->trigger();  // TP map 23 editable on its own
    Show();
    struct Case {
        int page;
        const char* start;
        std::vector<Qt::Key> keys;
        const char* focused;
    };
    const Case cases[] = {
        // TP map 14: the speeds stand above row 0 of the cells.
        {1, "Edit50", {Qt::Key_Up}, "EditRpmTps1"},
        {1, "Edit50", {Qt::Key_Up, Qt::Key_Up}, "EditRpmTps1"},
        {1, "Edit50", {Qt::Key_Left}, "Edit50"},
        {1, "Edit50", {Qt::Key_Right, Qt::Key_Down}, "Edit61"},
        {1, "EditRpmTps10", {Qt::Key_Right, Qt::Key_Down}, "Edit59"},
        {1, "Edit149", {Qt::Key_Down}, "Edit149"},
        {1, "Edit149", {Qt::Key_Right}, "Edit149"},
        {1, "Edit149", {Qt::Key_Left, Qt::Key_Up}, "Edit138"},
        {2, "Edit75i", {Qt::Key_Up, Qt::Key_Up, Qt::Key_Up}, "EditRpmTps6i"},
        {3, "Edit160", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Right}, "Edit181"},
        // The advance curve: a row per point, speed left of advance.
        {0, "Edit1", {Qt::Key_Right, Qt::Key_Down}, "Edit12"},
        {0, "Edit12", {Qt::Key_Left, Qt::Key_Up, Qt::Key_Up}, "Edit1"},
        {0, "Edit20", {Qt::Key_Down, Qt::Key_Right}, "Edit20"},
        // The temperature corrections and the corrections after start: two rows each.
        {6, "EditVoda_10", {Qt::Key_Down, Qt::Key_Right}, "EditVzduch20"},
        {6, "EditSyticCas4", {Qt::Key_Right, Qt::Key_Down}, "EditSyticKorekce3"},
    };
    auto* pages = Control<QTabWidget>("PageControl1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        pages->setCurrentIndex(c.page);
        Edit(c.start)->setFocus(Qt::OtherFocusReason);
        ASSERT_EQ(S(Focused()), c.start);
        for (const Qt::Key key : c.keys) QTest::keyClick(QApplication::focusWidget(), key);
        EXPECT_EQ(S(Focused()), c.focused);
    }
}

TEST_F(AccessibilityWindow, valueKeys_stepTheValueAndTheToolsStillWork) {
    Create({"ENGLISH"});
    Show();
    Control<QTabWidget>("PageControl1")->setCurrentIndex(1);
    QLineEdit* cell = Edit("Edit110");
    const int index = MapCell(kJetTp, 6, 0);
    form->Image()[index] = 100;
    form->EditorPart().ShowImage();
    cell->setFocus(Qt::OtherFocusReason);
    struct Case {
        Qt::Key key;
        int cell;
    };
    const Case steps[] = {{Qt::Key_PageUp, 101}, {Qt::Key_PageUp, 102}, {Qt::Key_PageDown, 101}};
    for (const Case& c : steps) {
        QTest::keyClick(cell, c.key);
        EXPECT_EQ(form->Image()[index], c.cell) << c.key;
        EXPECT_EQ(S(Focused()), "Edit110");
    }
    form->Image()[index] = 250;
    form->EditorPart().ShowImage();
    QTest::keyClick(cell, Qt::Key_PageUp);
    EXPECT_EQ(form->Image()[index], 250);
    // F5 is Plus of the page in front: with "All" every cell of the map, from inside a field.
    Control<QCheckBox>("CheckBoxJetTpsAll")->setChecked(true);
    const int other = MapCell(kJetTp, 0, 0);
    const int before = form->Image()[other];
    QTest::keyClick(cell, Qt::Key_F5);
    EXPECT_EQ(form->Image()[other], before + 1);
    QTest::keyClick(cell, Qt::Key_F4);
    EXPECT_EQ(form->Image()[other], before);
    // Outside the tables Up and Down still step the field.
    Control<QTabWidget>("PageControl1")->setCurrentIndex(0);
    QLineEdit* limiter = Edit("EditOmez1");
    limiter->setFocus(Qt::OtherFocusReason);
    const int start = form->Image()[kLimiter1];
    QTest::keyClick(limiter, Qt::Key_Up);
    EXPECT_EQ(form->Image()[kLimiter1], start + 1);
    QTest::keyClick(limiter, Qt::Key_PageDown);
    EXPECT_EQ(form->Image()[kLimiter1], start);
    EXPECT_EQ(S(Focused()), "EditOmez1");
}

TEST_F(AccessibilityWindow, ctrlPageKeys_turnThePagesRound_andTakeTheTypedValueOver) {
    Create({"ENGLISH"});
    Show();
    auto* pages = Control<QTabWidget>("PageControl1");
    pages->setCurrentIndex(0);
    Edit("EditOmez1")->setFocus(Qt::OtherFocusReason);
    struct Case {
        Qt::Key key;
        int page;
    };
    const Case turns[] = {{Qt::Key_PageDown, 1}, {Qt::Key_PageDown, 2}, {Qt::Key_PageUp, 1},
                          {Qt::Key_PageUp, 0},   {Qt::Key_PageUp, 7},   {Qt::Key_PageDown, 0}};
    for (const Case& t : turns) {
        QTest::keyClick(QApplication::focusWidget(), t.key, Qt::ControlModifier);
        EXPECT_EQ(pages->currentIndex(), t.page) << t.key;
    }
    // A value typed but not confirmed counts when the page turns, as on a click on a tab.
    QLineEdit* limiter = Edit("EditOmez1");
    limiter->setFocus(Qt::OtherFocusReason);
    limiter->setText(QStringLiteral("12000"));
    QTest::keyClick(limiter, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(pages->currentIndex(), 1);
    EXPECT_EQ(form->Image()[kLimiter1], 120);
}

}  // namespace
}  // namespace fenrola
