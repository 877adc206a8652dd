// Pieces of the main window's view on a bare window: the message line pinned under the client
// while the client is cut and put back where the design has it, and the result line that a hint
// covers only while the mouse is on a control.
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <QStatusTipEvent>

#include <cstdint>

#include "app/result_line.h"
#include "app/window_layout.h"
#include "editor/gauge.h"
#include "editor/message_list.h"
#include "lang/messages.h"

namespace fenrola {
namespace {

TEST(WindowLayoutPin, messageLineMovesUnderTheClientWhileItIsCutAndKeepsBeingShownOrHidden) {
    QMainWindow window;
    WindowLayout layout(window);
    window.resize(WindowLayout::kDesignWidth, 1200);
    window.show();
    QCoreApplication::processEvents();
    QLabel* line = layout.LabelHlaseni;
    Gauge* gauge = layout.CGaugeProgram;
    ASSERT_EQ(line->parentWidget(), layout.FormHlavClient);
    EXPECT_FALSE(layout.ResultStrip->isVisible());
    const QPoint line_at = line->pos();
    const QPoint gauge_at = gauge->pos();
    line->hide();
    gauge->show();

    window.resize(WindowLayout::kDesignWidth, 500);
    QCoreApplication::processEvents();
    EXPECT_TRUE(layout.ResultStrip->isVisible());
    EXPECT_EQ(line->parentWidget(), layout.ResultStrip);
    EXPECT_EQ(gauge->parentWidget(), layout.ResultStrip);
    EXPECT_TRUE(line->isHidden());
    EXPECT_FALSE(gauge->isHidden());
    // Side by side in the strip as in the client, both inside it.
    EXPECT_EQ(gauge->x(), gauge_at.x());
    EXPECT_EQ(gauge->y() - line->y(), gauge_at.y() - line_at.y());
    EXPECT_TRUE(layout.ResultStrip->rect().contains(line->geometry()));

    window.resize(WindowLayout::kDesignWidth, 1200);
    QCoreApplication::processEvents();
    EXPECT_FALSE(layout.ResultStrip->isVisible());
    EXPECT_EQ(line->parentWidget(), layout.FormHlavClient);
    EXPECT_EQ(line->pos(), line_at);
    EXPECT_EQ(gauge->pos(), gauge_at);
    EXPECT_TRUE(line->isHidden());
    EXPECT_FALSE(gauge->isHidden());
}

TEST(ResultLineTest, aHintCoversTheResultOnlyWhileItShows) {
    QMainWindow window;
    MessageList messages;
    const std::uint8_t language = kEnglish;
    ResultLine result(window, messages, &language);
    result.Show(QStringLiteral("Verify OK"));
    EXPECT_EQ(result.Text(), QStringLiteral("Verify OK"));
    EXPECT_EQ(window.statusBar()->currentMessage(), QStringLiteral("Verify OK"));
    EXPECT_EQ(window.statusBar()->toolTip(), QStringLiteral("Verify OK"));
    ASSERT_EQ(messages.Entries().size(), 1U);
    EXPECT_EQ(messages.Entries().back().text, QStringLiteral("Verify OK"));

    QStatusTipEvent hint(QStringLiteral("Open file with parametrs"));
    QCoreApplication::sendEvent(&window, &hint);
    EXPECT_EQ(window.statusBar()->currentMessage(), QStringLiteral("Open file with parametrs"));
    QStatusTipEvent left(QString{});
    QCoreApplication::sendEvent(&window, &left);
    EXPECT_EQ(window.statusBar()->currentMessage(), QStringLiteral("Verify OK"));
    EXPECT_EQ(messages.Entries().size(), 1U);  // hints are not results
}

}  // namespace
}  // namespace fenrola
