// The column spin button: a click on either half gives exactly one signal of that half and none of
// the other; a held button repeats its signal after 400 ms and then every 100 ms (Qt's own
// default would repeat after 300 ms), and stops at the release. Qt times the repeats; these tests
// check what it is asked for and what a hold and a release do, never how long anything took.
#include <gtest/gtest.h>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <vector>

#include "editor/spin_button.h"

namespace fenrola {
namespace {

class SpinButtonTest : public ::testing::Test {
  protected:
    struct Half {
        const char* name;
        QToolButton* button;
        void (SpinButton::*signal)();
        void (SpinButton::*other)();
    };
    std::vector<Half> Halves() {
        return {{"up", spin.UpButton(), &SpinButton::UpClick, &SpinButton::DownClick},
                {"down", spin.DownButton(), &SpinButton::DownClick, &SpinButton::UpClick}};
    }

    SpinButton spin;
};

TEST_F(SpinButtonTest, ClickEmitsOnceOnItsOwnSignal) {
    for (const Half& h : Halves()) {
        SCOPED_TRACE(h.name);
        QSignalSpy mine(&spin, h.signal);
        QSignalSpy other(&spin, h.other);
        QTest::mouseClick(h.button, Qt::LeftButton);
        EXPECT_EQ(mine.count(), 1);
        EXPECT_EQ(other.count(), 0);
    }
}

TEST_F(SpinButtonTest, HoldRepeatsAfter400msThenEvery100ms) {
    for (const Half& h : Halves()) {
        SCOPED_TRACE(h.name);
        EXPECT_TRUE(h.button->autoRepeat());
        EXPECT_EQ(h.button->autoRepeatDelay(), 400);
        EXPECT_EQ(h.button->autoRepeatInterval(), 100);
    }
}

TEST_F(SpinButtonTest, ReleaseBeforeTheFirstRepeatGivesOnlyThePress) {
    QSignalSpy up(&spin, &SpinButton::UpClick);
    QTest::mousePress(spin.UpButton(), Qt::LeftButton);
    // The press alone already counts, before any release.
    EXPECT_EQ(up.count(), 1);
    // No event is handled between press and release, so no repeat can come in between.
    QTest::mouseRelease(spin.UpButton(), Qt::LeftButton);
    QTest::qWait(600);
    EXPECT_EQ(up.count(), 1);
}

TEST_F(SpinButtonTest, HeldButtonRepeatsOnlyItsOwnSignalUntilReleased) {
    for (const Half& h : Halves()) {
        SCOPED_TRACE(h.name);
        QSignalSpy mine(&spin, h.signal);
        QSignalSpy other(&spin, h.other);
        QTest::mousePress(h.button, Qt::LeftButton);
        // However slow the machine, the repeats come; the wait only bounds a hang.
        EXPECT_TRUE(QTest::qWaitFor([&] { return mine.count() >= 3; }, 10000));
        QTest::mouseRelease(h.button, Qt::LeftButton);
        const qsizetype held = mine.count();
        QTest::qWait(300);
        EXPECT_EQ(mine.count(), held) << "repeats went on after the release";
        EXPECT_EQ(other.count(), 0);
    }
}

}  // namespace
}  // namespace fenrola
