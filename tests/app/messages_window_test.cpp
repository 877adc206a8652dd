// Results stay in the status bar until the next result: a hint covers one only while the mouse is
// on its control. The View menu's message list keeps the last results with their time: transfer
// results, status bar lines and the window's message boxes.
#include <QAction>
#include <QCoreApplication>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QStatusTipEvent>

#include "editor/message_list.h"
#include "form_fixture.h"

namespace fenrola {
namespace {

class MessagesWindow : public testing::FormFixture {
  protected:
    void Start() {
        Create({"ENGLISH"});
        unit.memory() = form->Image();
    }
    QAction* Action(const char* name) { return form->findChild<QAction*>(QLatin1String(name)); }
    QString Status() { return form->statusBar()->currentMessage(); }
    void Hover(const QString& tip) {
        QStatusTipEvent event(tip);
        QCoreApplication::sendEvent(Control<QPushButton>("BitBtnIgnPlus"), &event);
    }
    QStringList Listed() {
        QStringList texts;
        for (const MessageList::Entry& e : form->Messages().Entries()) texts << e.text;
        return texts;
    }
};

TEST_F(MessagesWindow, hintCoversTheResultOnlyWhileShown) {
    Start();
    form->ShowResult(QStringLiteral("TP Map 14: nothing changed"));
    Hover(QStringLiteral("Plus"));
    EXPECT_EQ(Status(), "Plus");
    Hover(QString());  // the mouse left the control
    EXPECT_EQ(Status(), "TP Map 14: nothing changed");
    EXPECT_EQ(form->statusBar()->toolTip(), "TP Map 14: nothing changed");
}

TEST_F(MessagesWindow, listKeepsTransferResultsStatusLinesAndBoxesWithTheirTime) {
    Start();
    Action("MenuVerify")->trigger();
    for (int i = 0; i < 400 && form->SessionPart().Transfer().Running(); ++i) Tick();
    dialogs.file_answer = config.filePath("missing.ign");
    Action("MenuOpen")->trigger();  // a box: the file cannot be opened
    form->ShowResult(QStringLiteral("a line of the status bar"));
    EXPECT_EQ(Listed(), QStringList({"Verify OK", "Open file error!", "a line of the status bar"}));
    for (const MessageList::Entry& e : form->Messages().Entries())
        EXPECT_TRUE(e.time.isValid()) << e.text.toStdString();

    // The View menu shows them, and what comes while the list is open.
    Action("MenuMessages")->trigger();
    MessageListDialog* dialog = form->MessageDialog();
    ASSERT_NE(dialog, nullptr);
    QListWidget* list = dialog->List();
    ASSERT_EQ(list->count(), 3);
    EXPECT_TRUE(list->item(0)->text().endsWith("  Verify OK"))
        << list->item(0)->text().toStdString();
    form->ShowResult(QStringLiteral("later"));
    ASSERT_EQ(list->count(), 4);
    EXPECT_TRUE(list->item(3)->text().endsWith("  later"));
    Action("MenuMessages")->trigger();  // raised, not opened twice
    EXPECT_EQ(form->MessageDialog(), dialog);
    Action("MenuGerman")->trigger();
    EXPECT_EQ(Action("MenuView")->text(), "A&nsicht");
    EXPECT_EQ(Action("MenuMessages")->text(), "&Meldungen…");
}

TEST(MessageList, keepsTheLastTwoHundredAndCountsRepeats) {
    MessageList list;
    const QDateTime t0(QDate(2026, 12, 13), QTime(10, 0));
    list.Add(QString(), t0);  // nothing said
    EXPECT_TRUE(list.Entries().empty());
    for (int i = 0; i < 250; ++i) list.Add(QString::number(i), t0.addSecs(i));
    ASSERT_EQ(list.Entries().size(), MessageList::kLimit);
    EXPECT_EQ(list.Entries().front().text, "50");
    EXPECT_EQ(list.Entries().back().text, "249");

    list.Add(QStringLiteral("Program OK"), t0.addSecs(300));
    list.Add(QStringLiteral("Program OK"), t0.addSecs(301));
    EXPECT_EQ(list.Entries().back().times, 2);
    EXPECT_EQ(list.Entries().back().time, t0.addSecs(301));
    list.Add(QStringLiteral("Verify OK"), t0.addSecs(302));
    list.Add(QStringLiteral("Program OK"), t0.addSecs(303));  // not in a row: an entry of its own
    EXPECT_EQ(list.Entries().back().times, 1);
}

}  // namespace
}  // namespace fenrola
