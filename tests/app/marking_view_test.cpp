// The marking of the operating point on the editor: every field of a marking reaches exactly the
// controls it names, element by element, and nothing else; a repeated marking repaints nothing;
// the heat map tints the maps and the advance curve by value under the marking.
#include <QEvent>
#include <QLabel>
#include <QLineEdit>

#include <functional>
#include <span>
#include <vector>

#include "app/page_printer.h"
#include "editor/colours.h"
#include "editor/editor.h"
#include "form_fixture.h"
#include "model/image_layout.h"
#include "model/parameters.h"
#include "monitor/marking.h"

namespace fenrola {
namespace {

QStringList Numbered(const char* prefix, int first, int last, const char* suffix = "") {
    QStringList names;
    for (int k = first; k <= last; ++k)
        names << QLatin1String(prefix) + QString::number(k) + QLatin1String(suffix);
    return names;
}

QStringList Temperatures(const char* prefix) {
    QStringList names;
    for (const char* point : {"_10", "20", "50", "80", "110"})
        names << QLatin1String(prefix) + QLatin1String(point);
    return names;
}

// A field of the marking and the controls its element i colours: entry i of each list.
struct FieldCase {
    const char* field;
    std::function<std::span<StatusColour>(Marking&)> colours;
    std::vector<QStringList> controls;
};

std::vector<FieldCase> Fields() {
    return {
        {"tpRowLabels",
         [](Marking& m) { return std::span(m.tpRowLabels); },
         {Numbered("LabelTps", 1, 10), Numbered("LabelTps", 1, 10, "i")}},
        {"iapRowLabels",
         [](Marking& m) { return std::span(m.iapRowLabels); },
         {Numbered("LabelIap", 1, 10)}},
        {"advanceSpeed",
         [](Marking& m) { return std::span(m.advanceSpeed); },
         {Numbered("Edit", 1, 10), Numbered("Edit", 11, 20)}},
        {"servoSpeed",
         [](Marking& m) { return std::span(m.servoSpeed); },
         {Numbered("EditRpmPriv", 1, 10), Numbered("EditNapPriv", 1, 10)}},
        {"tp14Speed",
         [](Marking& m) { return std::span(m.tp14Speed); },
         {Numbered("EditRpmTps", 1, 10)}},
        {"tp23Speed",
         [](Marking& m) { return std::span(m.tp23Speed); },
         {Numbered("EditRpmTps", 1, 10, "i")}},
        {"iapSpeed",
         [](Marking& m) { return std::span(m.iapSpeed); },
         {Numbered("EditRpmIap", 1, 10)}},
        {"tp14Cells",
         [](Marking& m) { return std::span(m.tp14Cells); },
         {Numbered("Edit", 50, 149)}},
        {"tp23Cells",
         [](Marking& m) { return std::span(m.tp23Cells); },
         {Numbered("Edit", 50, 149, "i")}},
        {"iapCells",
         [](Marking& m) { return std::span(m.iapCells); },
         {Numbered("Edit", 160, 259)}},
        {"coolant", [](Marking& m) { return std::span(m.coolant); }, {Temperatures("EditVoda")}},
        {"air", [](Marking& m) { return std::span(m.air); }, {Temperatures("EditVzduch")}},
    };
}

Marking AllIn(StatusColour colour) {
    Marking m;
    for (FieldCase& f : Fields())
        for (StatusColour& c : f.colours(m)) c = colour;
    return m;
}

// Neighbouring elements differ, so that a shifted element shows.
constexpr StatusColour kPattern[] = {StatusColour::Red, StatusColour::Yellow, StatusColour::Aqua,
                                     StatusColour::Lime, StatusColour::Fuchsia};
constexpr StatusColour kBase = StatusColour::White;

class MarkingView : public testing::FormFixture {
  protected:
    void SetUp() override {
        use_memory_port = true;
        Create();
    }
    Editor& editor() { return form->EditorPart(); }
};

TEST_F(MarkingView, eachFieldColoursItsOwnControlsElementByElementAndNothingElse) {
    const std::vector<FieldCase> fields = Fields();
    for (const FieldCase& field : fields) {
        SCOPED_TRACE(field.field);
        editor().ShowMarking(AllIn(kBase));
        Marking m = AllIn(kBase);
        const std::span<StatusColour> colours = field.colours(m);
        for (std::size_t i = 0; i < colours.size(); ++i)
            colours[i] = kPattern[i % std::size(kPattern)];
        editor().ShowMarking(m);

        for (const FieldCase& other : fields) {
            for (const QStringList& names : other.controls) {
                for (qsizetype i = 0; i < names.size(); ++i) {
                    const QWidget* w = form->findChild<QWidget*>(names[i]);
                    ASSERT_NE(w, nullptr) << names[i].toStdString();
                    const auto element = static_cast<std::size_t>(i);
                    const QColor expected = &other == &field
                                                ? ToColour(kPattern[element % std::size(kPattern)])
                                                : ToColour(kBase);
                    EXPECT_EQ(Colour(w).name().toStdString(), expected.name().toStdString())
                        << names[i].toStdString();
                }
            }
        }
    }
}

// Counts the palette changes a control receives.
class PaletteChanges : public QObject {
  public:
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::PaletteChange) ++count;
        return false;
    }
};

TEST_F(MarkingView, sameColourAgain_repaintsNothing) {
    Marking m = AllIn(StatusColour::Window);
    m.tp14Cells[53] = StatusColour::Lime;
    editor().ShowMarking(m);
    PaletteChanges lit, unlit;
    form->findChild<QWidget*>("Edit103")->installEventFilter(&lit);
    form->findChild<QWidget*>("Edit104")->installEventFilter(&unlit);
    editor().ShowMarking(m);
    EXPECT_EQ(lit.count, 0);
    m.tp14Cells[53] = StatusColour::Yellow;
    editor().ShowMarking(m);
    EXPECT_EQ(lit.count, 1);
    EXPECT_EQ(unlit.count, 0);
}

// Printing whitens the throttle rows' labels for the page; the marking is on them again at once,
// not only when the next tick brings another one (a repeated marking paints nothing).
class MarkingAfterPrint : public testing::FormFixture {
  protected:
    void SetUp() override {
        use_memory_port = true;
        print_pdf = config.filePath(QStringLiteral("page.pdf"));
        Create();
    }
};

TEST_F(MarkingAfterPrint, rowLabelsShowTheMarkingAgainAtOnce) {
    Marking m = AllIn(StatusColour::Window);
    m.tpRowLabels[3] = StatusColour::Lime;
    form->EditorPart().ShowMarking(m);
    form->PagePrint().SpeedButtonPrintClick();
    form->EditorPart().ShowMarking(m);
    for (const char* name : {"LabelTps4", "LabelTps4i"})
        EXPECT_EQ(Colour(form->findChild<QWidget*>(QLatin1String(name))).name(),
                  ToColour(StatusColour::Lime).name())
            << name;
}

TEST(HeatColour, runsFromCoolThroughWhiteToWarm) {
    struct Case {
        int value, low, high;
        QColor expected;
    };
    const Case cases[] = {
        {0, 0, 100, QColor(150, 190, 255)},    // lowest: the cool end
        {50, 0, 100, kWhite},                  // half-way: white
        {100, 0, 100, QColor(255, 160, 140)},  // highest: the warm end
        {-20, 0, 100, QColor(150, 190, 255)},  // outside the range: held to it
        {250, 0, 100, QColor(255, 160, 140)},
        {7, 7, 7, kWhite},  // all values equal: no scale
    };
    for (const Case& c : cases)
        EXPECT_EQ(HeatColour(c.value, c.low, c.high), c.expected) << c.value;
    // Never one of the marking's colours, so the operating point always stands out.
    for (int v = 0; v <= 100; ++v) {
        for (const QColor& status : {kLime, kYellow, kFuchsia, kRed, kAqua})
            EXPECT_NE(HeatColour(v, 0, 100), status) << v;
    }
}

TEST_F(MarkingView, heatMap_tintsByValueUnderTheMarkingAndFollowsEdits) {
    const ParameterDef* cells = ParameterOfGrid(Grid::Tp14Cells);
    auto& image = form->Image();
    for (int e = 0; e < cells->count; ++e) image[ElementIndex(*cells, e)] = 100;
    image[ElementIndex(*cells, 0)] = 20;    // the lowest
    image[ElementIndex(*cells, 99)] = 180;  // the highest
    const ParameterDef* iap = ParameterOfGrid(Grid::IapCells);
    image[ElementIndex(*iap, 0)] = 0;
    image[ElementIndex(*iap, 1)] = 200;
    editor().ShowImage();
    Marking m = NoMarking();
    m.tp14Cells[53] = StatusColour::Lime;  // the operating point
    editor().ShowMarking(m);
    const auto edits = editor().Grids().Edits(Grid::Tp14Cells);
    EXPECT_EQ(Colour(edits[0]), WindowColour());  // off: nothing tinted

    editor().SetHeatMap(true);
    EXPECT_EQ(Colour(edits[0]), HeatColour(20, 20, 180));
    EXPECT_EQ(Colour(edits[99]), HeatColour(180, 20, 180));
    EXPECT_EQ(Colour(edits[1]), HeatColour(100, 20, 180));
    EXPECT_EQ(Colour(edits[53]), kLime);  // the marking wins
    // The other maps and the advance curve are tinted too; axes and rows are not.
    EXPECT_EQ(Colour(editor().Grids().Edits(Grid::IapCells)[0]), HeatColour(0, 0, 200));
    EXPECT_EQ(Colour(editor().Grids().Edits(Grid::Tp14Speed)[0]), WindowColour());

    // An edit moves the tints with the values.
    image[ElementIndex(*cells, 1)] = 180;
    editor().ShowImage();
    EXPECT_EQ(Colour(edits[1]), HeatColour(180, 20, 180));

    editor().SetHeatMap(false);
    EXPECT_EQ(Colour(edits[0]), WindowColour());
    EXPECT_EQ(Colour(edits[53]), kLime);
}

}  // namespace
}  // namespace fenrola
