// The column spin button: a click on either half gives exactly one signal of that half and none of
// the other; a held button repeats its signal, the first repeat no sooner than 400 ms after the
// press and the later ones about 100 ms apart, and stops at the release. The test machines are
// busy, so waits may overrun: upper bounds follow the measured hold, and early repeats are what
// the lower bounds rule out (Qt's own default would repeat after 300 ms).
#include <gtest/gtest.h>
#include <QElapsedTimer>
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

TEST_F(SpinButtonTest, ShortHoldGivesOnlyTheFirstClick) {
    QSignalSpy up(&spin, &SpinButton::UpClick);
    QElapsedTimer clock;
    clock.start();
    QTest::mousePress(spin.UpButton(), Qt::LeftButton);
    // The press alone already counts, before any release.
    EXPECT_EQ(up.count(), 1);
    QTest::qWait(200);
    const qint64 held_ms = clock.elapsed();
    QTest::mouseRelease(spin.UpButton(), Qt::LeftButton);
    // A wait that overran the first repeat's time proves nothing about a short hold.
    if (held_ms >= 370) GTEST_SKIP() << "the machine held the button " << held_ms << " ms";
    EXPECT_EQ(up.count(), 1);
}

TEST_F(SpinButtonTest, LongHoldRepeatsAfterDelayThenAtInterval) {
    for (const Half& h : Halves()) {
        SCOPED_TRACE(h.name);
        QElapsedTimer clock;
        std::vector<qint64> at;
        const auto connection =
            QObject::connect(&spin, h.signal, [&] { at.push_back(clock.elapsed()); });
        QSignalSpy other(&spin, h.other);
        clock.start();
        QTest::mousePress(h.button, Qt::LeftButton);
        QTest::qWait(1000);
        const qint64 released_at = clock.elapsed();
        QTest::mouseRelease(h.button, Qt::LeftButton);
        const std::size_t held = at.size();
        QTest::qWait(300);
        QObject::disconnect(connection);

        EXPECT_GE(held, 3u);
        // The press, then the first repeat and at most one more per 90 ms, as bounded below.
        EXPECT_LE(held, static_cast<std::size_t>(2 + (released_at - 375) / 90)) << released_at;
        EXPECT_EQ(at.size(), held) << "repeats went on after the release";
        EXPECT_EQ(other.count(), 0);
        ASSERT_GE(at.size(), 2u);
        // Qt's coarse timers may fire up to 5 % early and round to whole milliseconds.
        EXPECT_LT(at[0], 100);
        EXPECT_GE(at[1], 375);
        for (std::size_t i = 2; i < at.size(); ++i) EXPECT_GE(at[i] - at[i - 1], 90) << i;
    }
}

}  // namespace
}  // namespace fenrola
