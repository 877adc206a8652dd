// Every text of the main window reads on its background with a contrast of at least 4.5:1, in
// the states that colour or grey it: the coupled TP map 23 page (disabled), a stale live column
// after the unit went silent, a red failure line, the operating point and the transfer result
// after a Read. The colours are the ones the widgets are drawn with; the application palette's
// text roles and the status colours are checked as pairs as well.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>
#include <string>
#include <vector>

#include "editor/colours.h"
#include "editor/gauge.h"
#include "form_fixture.h"
#include "model/image_layout.h"

namespace fenrola {
namespace {

QPalette::ColorGroup GroupOf(const QWidget* w) {
    return w->isEnabled() ? QPalette::Active : QPalette::Disabled;
}

// The colour a widget's text lies on: its own fill, else that of the nearest filled ancestor.
QColor BackgroundOf(const QWidget* w) {
    for (const QWidget* at = w; at; at = at->parentWidget()) {
        if (at->autoFillBackground() || at->isWindow())
            return at->palette().color(GroupOf(at), at->backgroundRole());
    }
    return {};
}

struct TextPair {
    std::string what;
    QColor text;
    QColor background;
};

// The texts the window shows now, each with the colour it is drawn in and the colour under it.
std::vector<TextPair> ShownTexts(QWidget* form) {
    std::vector<TextPair> pairs;
    for (QWidget* w : form->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(form)) continue;
        const std::string name = w->objectName().toStdString();
        const QPalette& p = w->palette();
        const QPalette::ColorGroup g = GroupOf(w);
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            if (!edit->text().isEmpty())
                pairs.push_back({name, p.color(g, QPalette::Text), p.color(g, QPalette::Base)});
        } else if (auto* label = qobject_cast<QLabel*>(w)) {
            if (!label->text().isEmpty())
                pairs.push_back({name, p.color(g, w->foregroundRole()), BackgroundOf(w)});
        } else if (qobject_cast<QCheckBox*>(w)) {
            pairs.push_back({name, p.color(g, QPalette::WindowText), BackgroundOf(w)});
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            if (!button->text().isEmpty())
                pairs.push_back(
                    {name, p.color(g, QPalette::ButtonText), p.color(g, QPalette::Button)});
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            if (!group->title().isEmpty() && w->parentWidget())
                pairs.push_back(
                    {name, p.color(g, QPalette::WindowText), BackgroundOf(w->parentWidget())});
        } else if (auto* gauge = qobject_cast<Gauge*>(w)) {
            pairs.push_back({name + " over its bar", gauge->TextColour(), gauge->BarColour()});
            pairs.push_back({name + " beside its bar", gauge->TextColour(), QColor(Qt::white)});
        }
    }
    return pairs;
}

class Contrast : public testing::FormFixture {
  protected:
    // The texts below the readable contrast, one line each.
    static std::string Unreadable(const std::vector<TextPair>& pairs) {
        std::string out;
        for (const TextPair& p : pairs) {
            const double ratio = ContrastRatio(p.text, p.background);
            if (ratio < kReadableContrast) {
                out += p.what + " " + p.text.name().toStdString() + " on " +
                       p.background.name().toStdString() + " = " + std::to_string(ratio) + "\n";
            }
        }
        return out;
    }
};

TEST(ContrastRatio, knownPairs) {
    struct Case {
        QColor a, b;
        double ratio;
    };
    const Case cases[] = {
        {Qt::black, Qt::white, 21.0},
        {Qt::white, Qt::black, 21.0},
        {QColor(119, 119, 119), Qt::white, 4.48},
        {Qt::black, QColor(255, 0, 0), 5.25},
        {QColor(90, 90, 90), QColor(90, 90, 90), 1.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ContrastRatio(c.a, c.b), c.ratio, 0.01) << c.a.name().toStdString();
}

// A grey too light becomes a darker grey just readable; on a dark background a lighter one.
TEST(ContrastRatio, readableOn_keepsWhatReadsAndMendsWhatDoesNot) {
    EXPECT_EQ(ReadableOn(Qt::black, {Qt::white, Qt::yellow}), QColor(Qt::black));
    for (const QColor& background :
         {QColor(239, 239, 239), QColor(200, 200, 200), QColor(30, 30, 30), QColor(0, 255, 255)}) {
        const QColor mended = ReadableOn(QColor(160, 160, 160), {background});
        EXPECT_GE(ContrastRatio(mended, background), kReadableContrast)
            << background.name().toStdString();
        EXPECT_EQ(mended.red(), mended.green());  // still a grey
    }
}

TEST_F(Contrast, applicationPaletteAndStatusColours_readable) {
    Create();
    const QPalette palette = QApplication::palette();
    for (const QPalette::ColorGroup group :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        for (const PaletteRolePair& pair : kPaletteTextPairs) {
            EXPECT_GE(ContrastRatio(palette.color(group, pair.text),
                                    palette.color(group, pair.background)),
                      kReadableContrast)
                << "group " << group << " text role " << pair.text << " on " << pair.background;
        }
    }
    // Labels and edit boxes take the status colours as their background.
    for (const StatusColour c :
         {StatusColour::ButtonFace, StatusColour::Window, StatusColour::Red, StatusColour::Yellow,
          StatusColour::Aqua, StatusColour::Lime, StatusColour::Fuchsia, StatusColour::White}) {
        EXPECT_GE(ContrastRatio(palette.color(QPalette::WindowText), ToColour(c)),
                  kReadableContrast)
            << static_cast<int>(c);
        EXPECT_GE(ContrastRatio(palette.color(QPalette::Text), ToColour(c)), kReadableContrast)
            << static_cast<int>(c);
    }
}

TEST_F(Contrast, coupledTpMap23AndTheResultOfARead_readable) {
    unit.memory()[kTpsMode] = 1;  // the unit's set couples the maps
    Create();
    Control<QTabWidget>("PageControl1")->setCurrentIndex(2);
    ReadAndKeep();
    ASSERT_TRUE(Shown("LabelHlaseni"));
    ASSERT_FALSE(Control<QWidget>("GroupBoxTpsi")->isEnabled());
    const std::vector<TextPair> pairs = ShownTexts(form.get());
    EXPECT_EQ(Unreadable(pairs), "");
    // The disabled cells are among them.
    const auto cell = std::find_if(pairs.begin(), pairs.end(),
                                   [](const TextPair& p) { return p.what == "Edit50i"; });
    EXPECT_NE(cell, pairs.end());
}

TEST_F(Contrast, silentUnit_staleLiveColumnAndReadErrorReadable) {
    use_memory_port = true;
    Create();
    Tick(20);
    ASSERT_TRUE(Shown("LabelSpojeni"));
    ASSERT_FALSE(Control<QWidget>("LabelRpm")->isEnabled());  // the live column greyed
    Control<QAction>("MenuRead")->trigger();
    Tick(40);
    ASSERT_EQ(Control<QLabel>("LabelHlaseni")->text(), "Chyba čtení!");
    for (int page = 0; page < 8; ++page) {
        SCOPED_TRACE(page);
        Control<QTabWidget>("PageControl1")->setCurrentIndex(page);
        EXPECT_EQ(Unreadable(ShownTexts(form.get())), "");
    }
}

}  // namespace
}  // namespace fenrola
