// The up-down that steps the number in its edit box: how a typed text becomes a position (range
// holding, saturation of huge numbers, invalid texts keeping the last position, the group
// separator), how a position is written back (clamping, separator from 1,000 on, negative values,
// the locale's own separator), the arrow buttons and the Up/Down keys at and near the bounds with
// their click signal, auto-repeat of a held arrow, and replacing or losing the edit box.
#include <gtest/gtest.h>
#include <QLineEdit>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <climits>

#include "editor/up_down.h"

namespace fenrola {
namespace {

// Every test gets an edit box and an UpDown that are children of one window and associated with
// each other, with range 999 to 25000 and step 100, under the C locale so that the group separator
// is a comma.
class UpDownTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Set before anything is written, so the expected texts carry commas whatever the
        // machine's locale.
        QLocale::setDefault(QLocale::c());
        up->SetAssociate(edit);
        up->SetRange(999, 25000);
        up->SetIncrement(100);
    }
    // saved_locale_ was default-constructed before SetUp ran, so it holds the default locale the
    // test began with; restoring it keeps a locale change from leaking into later tests.
    void TearDown() override { QLocale::setDefault(saved_locale_); }

    const QLocale saved_locale_;
    // Declared before the two pointers, so the parent exists when they are created; the window's
    // destructor deletes both children, and Qt drops a child from its parent when a test deletes
    // it early.
    QWidget window;
    QLineEdit* edit = new QLineEdit(&window);
    UpDown* up = new UpDown(&window);
};

TEST_F(UpDownTest, PositionParsesTypedTextWithinRange) {
    struct Case {
        const char* text;
        int expected;
    };
    // Numbers beyond the range saturate to the nearest bound, even past the width of any integer
    // type. Surrounding whitespace, a leading plus and leading zeros are accepted, and the
    // separator is dropped wherever it stands, so 1,2,00 reads as 1200. -0 reads as zero and is
    // lifted to the minimum 999.
    const Case cases[] = {
        {"15050", 15050},
        {"99999999999", 25000},
        {"-99999999999", 999},
        {"-5", 999},
        {"+2000", 2000},
        {" 1,200 ", 1200},
        {"25,000", 25000},
        {"0001500", 1500},
        {"30000", 25000},
        {"\t4000\n", 4000},
        {"1,2,00", 1200},
        {"-0", 999},
        // Longer than any integer type: still the nearest bound.
        {"99999999999999999999999999", 25000},
        {"-99999999999999999999999999", 999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Every case starts from 5000, so a rejected text would show up here as 5000.
        up->SetPosition(5000);
        edit->setText(QString::fromUtf8(c.text));
        EXPECT_EQ(up->Position(), c.expected);
        // Reading leaves the typed text alone.
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.text));
    }
}

TEST_F(UpDownTest, PositionKeepsLastPositionForInvalidText) {
    // A space inside a number, a point under the C locale, doubled or mixed signs, a hex prefix
    // and texts with no digits are all rejected.
    const char* const texts[] = {"abc", "",      "   ", "+",   "-",   "12a",
                                 "a12", "1 200", "1.5", "--5", "+-5", "0x10"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        up->SetPosition(5000);
        edit->setText(QString::fromUtf8(text));
        EXPECT_EQ(up->Position(), 5000);
    }
}

// The remembered position is the clamped result: -5 is read as 999, and the empty text that
// follows keeps 999, not 5000 or 15050.
TEST_F(UpDownTest, PositionRemembersTheLastValidReading) {
    up->SetPosition(5000);
    edit->setText("15050");
    ASSERT_EQ(up->Position(), 15050);
    edit->setText("abc");
    EXPECT_EQ(up->Position(), 15050);
    // A clamped reading is what is remembered, not the typed value.
    edit->setText("-5");
    ASSERT_EQ(up->Position(), 999);
    edit->setText("");
    EXPECT_EQ(up->Position(), 999);
}

TEST_F(UpDownTest, SetPositionHoldsToRangeAndWritesSeparator) {
    struct Case {
        int min, max, value;
        bool thousands;
        const char* text;
        int position;
    };
    // The separator appears from 1,000 upward and from -1,000 downward; 500 is lifted to 999 and
    // 30000 cut to 25000, and INT_MIN is written in full with its separators.
    const Case cases[] = {
        {999, 25000, 1000, true, "1,000", 1000},
        {999, 25000, 999, true, "999", 999},
        {999, 25000, 500, true, "999", 999},
        {999, 25000, 30000, true, "25,000", 25000},
        {999, 25000, 15000, false, "15000", 15000},
        {-5000, 5000, -1000, true, "-1,000", -1000},
        {-5000, 5000, -999, true, "-999", -999},
        {-5000, 5000, 0, true, "0", 0},
        {INT_MIN, INT_MAX, INT_MIN, true, "-2,147,483,648", INT_MIN},
        {INT_MIN, INT_MAX, 1234567, true, "1,234,567", 1234567},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " in " << c.min << ".." << c.max);
        up->SetRange(c.min, c.max);
        // SetThousands(false) writes the plain digits, as in 15000.
        up->SetThousands(c.thousands);
        up->SetPosition(c.value);
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(up->Position(), c.position);
    }
}

TEST_F(UpDownTest, SeparatorFollowsTheDefaultLocale) {
    // Under German the separator is a point both when writing and when reading: 15000 is written
    // as 15.000 and 1.200 reads as 1200.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    up->SetPosition(15000);
    EXPECT_EQ(edit->text(), "15.000");
    edit->setText("1.200");
    EXPECT_EQ(up->Position(), 1200);
    // Under another locale the same text is no number, and the last position stays.
    QLocale::setDefault(QLocale::c());
    edit->setText("2.400");
    EXPECT_EQ(up->Position(), 1200);
}

TEST_F(UpDownTest, SetRangeMovesThePositionIntoTheNewRange) {
    up->SetPosition(20000);
    // Narrowing the range clamps the remembered 20000 to 1000, which the junk text then leaves
    // standing.
    up->SetRange(0, 1000);
    edit->setText("junk");
    EXPECT_EQ(up->Position(), 1000);
    // A reversed range collapses to its minimum.
    up->SetRange(300, 100);
    // A minimum of 300 with a maximum of 100 gives 300 for both bounds, so any position is written
    // as 300.
    EXPECT_EQ(up->Minimum(), 300);
    EXPECT_EQ(up->Maximum(), 300);
    up->SetPosition(0);
    EXPECT_EQ(edit->text(), "300");
}

enum class Press { kUpArrow, kDownArrow, kUpKey, kDownKey };

TEST_F(UpDownTest, ArrowsAndKeysStepWithinRangeAndAlwaysClick) {
    struct Case {
        int min, max, step;
        const char* start;
        Press press;
        const char* text;
    };
    // A step past a bound stops at it: 24950 plus 100 gives 25,000, and 1050 minus 100 gives 999.
    // Steps are not snapped to multiples, so 999 up gives 1,099 and 15050 up 200 gives 15,250. An
    // out-of-range start is clamped first, so -40 reads as 0 and up 30 gives 30. Near INT_MAX and
    // INT_MIN the step saturates. A press at a bound still gives one click.
    const Case cases[] = {
        {0, 100, 1, "50", Press::kUpArrow, "51"},
        {0, 100, 1, "50", Press::kDownArrow, "49"},
        {0, 100, 1, "100", Press::kUpArrow, "100"},
        {0, 100, 1, "0", Press::kDownArrow, "0"},
        {999, 25000, 100, "24950", Press::kUpArrow, "25,000"},
        {999, 25000, 100, "25,000", Press::kUpArrow, "25,000"},
        {999, 25000, 100, "1050", Press::kDownArrow, "999"},
        {999, 25000, 100, "1,200", Press::kDownArrow, "1,100"},
        {999, 25000, 100, "999", Press::kUpArrow, "1,099"},
        {400, 20000, 200, "15050", Press::kUpArrow, "15,250"},
        {0, 7500, 30, "-40", Press::kUpArrow, "30"},
        {0, 100, 1, "50", Press::kUpKey, "51"},
        {0, 100, 1, "50", Press::kDownKey, "49"},
        {0, 1275, 5, "1275", Press::kUpKey, "1,275"},
        {10, 2500, 10, "10", Press::kDownKey, "10"},
        {INT_MIN, INT_MAX, 1000, "2147483000", Press::kUpArrow, "2,147,483,647"},
        {INT_MIN, INT_MAX, 1000, "-2147483000", Press::kDownKey, "-2,147,483,648"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " in " << c.min << ".." << c.max << " step "
                                        << c.step << " press " << static_cast<int>(c.press));
        up->SetRange(c.min, c.max);
        up->SetIncrement(c.step);
        // The start text goes in unformatted and is read back through the parsing rules tested
        // above.
        edit->setText(QString::fromUtf8(c.start));
        // The spy is created after the setup, so only the press below is counted.
        QSignalSpy clicked(up, &UpDown::Clicked);
        switch (c.press) {
            case Press::kUpArrow:
                QTest::mouseClick(up->UpButton(), Qt::LeftButton);
                break;
            case Press::kDownArrow:
                QTest::mouseClick(up->DownButton(), Qt::LeftButton);
                break;
            case Press::kUpKey:
                QTest::keyClick(edit, Qt::Key_Up);
                break;
            case Press::kDownKey:
                QTest::keyClick(edit, Qt::Key_Down);
                break;
        }
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(clicked.count(), 1);
    }
}

TEST_F(UpDownTest, PageKeysStepAlone_notWithCtrlWhichTurnsPages) {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* text;
        int clicks;
    };
    // Page Up and Page Down step by one increment when pressed alone or from the keypad; with
    // Control or Shift they change nothing and give no click.
    const Case cases[] = {
        {Qt::Key_PageUp, Qt::NoModifier, "5,100", 1},
        {Qt::Key_PageDown, Qt::NoModifier, "4,900", 1},
        {Qt::Key_PageUp, Qt::KeypadModifier, "5,100", 1},
        {Qt::Key_PageDown, Qt::ControlModifier, "5,000", 0},
        {Qt::Key_PageUp, Qt::ControlModifier, "5,000", 0},
        {Qt::Key_PageUp, Qt::ShiftModifier, "5,000", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " with " << c.modifiers.toInt());
        up->SetPosition(5000);
        QSignalSpy clicked(up, &UpDown::Clicked);
        QTest::keyClick(edit, c.key, c.modifiers);
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(clicked.count(), c.clicks);
    }
}

// OfEdit maps an edit box back to the UpDown it is associated with; reassigning clears the old
// box's entry, and deleting the UpDown clears the new one's.
TEST_F(UpDownTest, EditBoxLeadsBackToItsUpDownWhileAssociated) {
    EXPECT_EQ(UpDown::OfEdit(edit), up);
    QLineEdit* other = new QLineEdit(&window);
    up->SetAssociate(other);
    EXPECT_EQ(UpDown::OfEdit(edit), nullptr);
    EXPECT_EQ(UpDown::OfEdit(other), up);
    delete up;
    up = nullptr;
    EXPECT_EQ(UpDown::OfEdit(other), nullptr);
}

TEST_F(UpDownTest, ChooseHoldsToRangeWritesAndClicks) {
    QSignalSpy clicked(up, &UpDown::Clicked);
    // Choose clamps 90000 to 25,000, writes it and gives one click; Value then reads 1234 from the
    // newly typed text.
    up->Choose(90000);
    EXPECT_EQ(edit->text(), "25,000");
    EXPECT_EQ(clicked.count(), 1);
    edit->setText("1234");
    EXPECT_EQ(up->Value(), 1234);
}

TEST_F(UpDownTest, InvalidTextStepsFromTheLastPosition) {
    // 12a is invalid, so the step starts from the remembered 5000 and gives 5,100.
    up->SetPosition(5000);
    edit->setText("12a");
    QTest::mouseClick(up->UpButton(), Qt::LeftButton);
    EXPECT_EQ(edit->text(), "5,100");
}

TEST_F(UpDownTest, ArrowKeysDoNothingWhenTheUpDownCannotStep) {
    struct Case {
        const char* name;
        bool disabled, hidden, read_only;
    };
    const Case cases[] = {
        {"disabled", true, false, false},
        {"hidden", false, true, false},
        {"read-only box", false, false, true},
    };
    // Each case sets all three states, so no case's state carries into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        up->setEnabled(!c.disabled);
        up->setHidden(c.hidden);
        edit->setReadOnly(c.read_only);
        up->SetPosition(5000);
        QSignalSpy clicked(up, &UpDown::Clicked);
        QTest::keyClick(edit, Qt::Key_Up);
        EXPECT_EQ(edit->text(), "5,000");
        EXPECT_EQ(clicked.count(), 0);
    }
}

TEST_F(UpDownTest, HiddenUpDownLeavesTheEditBoxUsable) {
    // While hidden, the UpDown still reads the typed 12345 and writes 2,000 into the box, and the
    // box itself stays visible.
    up->hide();
    edit->clear();
    QTest::keyClicks(edit, "12345");
    EXPECT_FALSE(edit->isHidden());
    EXPECT_EQ(edit->text(), "12345");
    EXPECT_EQ(up->Position(), 12345);
    up->SetPosition(2000);
    EXPECT_EQ(edit->text(), "2,000");
}

TEST_F(UpDownTest, HeldArrowRepeats) {
    // With range 0 to 1000 and step 1 from 0, each click is one step, so the text equals the click
    // count while it stays below 1000 and has no separator.
    up->SetRange(0, 1000);
    up->SetIncrement(1);
    up->SetPosition(0);
    QSignalSpy clicked(up, &UpDown::Clicked);
    QTest::mousePress(up->UpButton(), Qt::LeftButton);
    // However slow the machine, the repeats come; the wait only bounds a hang.
    EXPECT_TRUE(QTest::qWaitFor([&] { return clicked.count() >= 3; }, 10000));
    QTest::mouseRelease(up->UpButton(), Qt::LeftButton);
    const int held = static_cast<int>(clicked.count());
    EXPECT_EQ(edit->text(), QString::number(held));
    // The release itself is no further step.
    QTest::qWait(250);
    EXPECT_EQ(clicked.count(), held);
}

TEST_F(UpDownTest, ReplacedAssociateNoLongerSteps) {
    QLineEdit* other = new QLineEdit(&window);
    up->SetPosition(5000);
    // After reassignment, Up on the old box is no longer handled and that box keeps 5,000, while
    // the new box steps from 7000 to 7,100.
    up->SetAssociate(other);
    ASSERT_EQ(up->Associate(), other);
    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_EQ(edit->text(), "5,000");
    other->setText("7000");
    QTest::keyClick(other, Qt::Key_Up);
    EXPECT_EQ(other->text(), "7,100");
}

TEST_F(UpDownTest, DeletedAssociateLeavesThePositionInTheUpDown) {
    up->SetPosition(5000);
    // Deleting the box clears the association, but the position stays in the UpDown, and the
    // arrows still step it and give a click.
    delete edit;
    EXPECT_EQ(up->Associate(), nullptr);
    EXPECT_EQ(up->Position(), 5000);
    QSignalSpy clicked(up, &UpDown::Clicked);
    QTest::mouseClick(up->UpButton(), Qt::LeftButton);
    EXPECT_EQ(up->Position(), 5100);
    EXPECT_EQ(clicked.count(), 1);
}

TEST_F(UpDownTest, TakesTheHeightOfItsEditBox) {
    // The UpDown matches its box's height and stays narrow, at most 20 pixels wide.
    EXPECT_EQ(up->sizeHint().height(), edit->sizeHint().height());
    EXPECT_LE(up->sizeHint().width(), 20);
}

}  // namespace
}  // namespace fenrola
