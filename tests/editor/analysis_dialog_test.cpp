// The log analysis dialog on the hand-typed three-cell log: its map chooser shows each map's
// table with the editor's row captions and the map's own speed axis, the samples, mean lambda and
// old → new in the cells the engine held, the changed cells highlighted and the summary; Apply
// hands back the set with exactly the suggested cells changed, Close hands back nothing, and a
// damaged or frameless log says so with Apply left off when nothing would change.
#include "editor/analysis_dialog.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include "../session/analysis_log_fixture.h"
#include "editor/colours.h"
#include "lang/texts.h"
#include "model/image_layout.h"

namespace fenrola {
namespace {

using namespace analysis_fixture;

class AnalysisDialogTest : public ::testing::Test {
  protected:
    QString CellText(int row, int column) const {
        const QTableWidgetItem* item = table()->item(row, column);
        return item ? item->text() : QString();
    }
    QTableWidget* table() const { return dialog.findChild<QTableWidget*>("TableAnalysis"); }
    QComboBox* chooser() const { return dialog.findChild<QComboBox*>("ComboAnalysisMap"); }
    QString Summary() const { return dialog.findChild<QLabel*>("LabelAnalysisSummary")->text(); }
    QPushButton* Button(const char* name) const { return dialog.findChild<QPushButton*>(name); }

    ParameterImage image = AnalysisImage();
    AnalysisDialog dialog{kEnglish, ReadRideLogText(LogText(ThreeCellRide(), image)), image};
};

TEST_F(AnalysisDialogTest, choosingAMapShowsItsCellsOnItsOwnAxis) {
    ASSERT_NE(table(), nullptr);
    ASSERT_NE(chooser(), nullptr);
    EXPECT_EQ(dialog.objectName(), "AnalysisDialog");
    const struct {
        int index;
        int column;          // where 3000 rpm lies on the map's axis
        QString top_row;     // the first row's caption
        QString lean, rich;  // the two cells the tuning moves
    } cases[] = {
        {1, 5, "0%", "n=6\n620 mV\n100 → 101", "n=6\n905 mV\n100 → 99"},
        {0, 2, "0%", "n=6\n620 mV\n100 → 101", "n=6\n905 mV\n100 → 99"},
        {2, 7, "10%", "", ""},  // the pressure map: the engine never ran on it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        chooser()->setCurrentIndex(c.index);
        EXPECT_EQ(table()->verticalHeaderItem(0)->text(), c.top_row);
        EXPECT_EQ(table()->horizontalHeaderItem(c.column)->text(), "3000");
        EXPECT_EQ(CellText(4, c.column), c.lean);
        EXPECT_EQ(CellText(7, c.column), c.rich);
        int highlighted = 0, filled = 0;
        for (int r = 0; r < kMapRows; ++r) {
            for (int col = 0; col < kMapColumns; ++col) {
                if (!CellText(r, col).isEmpty()) ++filled;
                if (table()->item(r, col)->background().color() == kYellow) ++highlighted;
            }
        }
        EXPECT_EQ(highlighted, c.lean.isEmpty() ? 0 : 2);
        EXPECT_EQ(filled, c.lean.isEmpty() ? 0 : 3);
        if (!c.lean.isEmpty()) {
            EXPECT_EQ(CellText(6, c.column), "n=4\n800 mV\n100");
        }
        EXPECT_EQ(Button("ButtonAnalysisApply")->isEnabled(), !c.lean.isEmpty());
    }
    EXPECT_EQ(Summary(),
              "Cells changed: 0. Rows in the map: 0 of 17, outside it: 17. Rows without a usable "
              "frame (counted, not replayed): 0.");
}

TEST_F(AnalysisDialogTest, applyGivesTheSetWithExactlyTheSuggestedCellsChanged) {
    dialog.ChooseMap(TunedMapId::Tp23);
    EXPECT_EQ(Summary(),
              "Cells changed: 2. Rows in the map: 16 of 17, outside it: 1. Rows without a usable "
              "frame (counted, not replayed): 0.");
    QSignalSpy applied(&dialog, &AnalysisDialog::Applied);
    QTest::mouseClick(Button("ButtonAnalysisApply"), Qt::LeftButton);

    ParameterImage expected = image;
    expected[MapCell(kJetTpi, 4, 5)] = 101;
    expected[MapCell(kJetTpi, 7, 5)] = 99;
    ASSERT_TRUE(dialog.Result().has_value());
    EXPECT_EQ(*dialog.Result(), expected);
    ASSERT_EQ(applied.count(), 1);
    EXPECT_EQ(applied.at(0).at(0).value<ParameterImage>(), expected);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(AnalysisDialogTest, closeGivesNothing) {
    QTest::mouseClick(Button("ButtonAnalysisClose"), Qt::LeftButton);
    EXPECT_FALSE(dialog.Result().has_value());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST(AnalysisDialog, damagedAndFramelessLogsSaySoInTheChosenLanguage) {
    const ParameterImage image = AnalysisImage();
    std::string damaged = LogText(ThreeCellRide(), image);
    damaged.resize(damaged.size() - 5);  // the last row cut short, line 19
    const struct {
        int language;
        std::string text;
        QString summary;
    } cases[] = {
        {kEnglish, damaged,
         "Cells changed: 2. Rows in the map: 16 of 16, outside it: 0. Rows without a usable frame "
         "(counted, not replayed): 0. The log is damaged from line 19 (the line is cut short): "
         "only the rows before it are analysed."},
        {kCzech, LogText(ThreeCellRide(), image, false),
         "Změněných buněk: 0. Řádků v mapě: 16 z 17, mimo ni: 1. Řádků bez použitelného rámce "
         "(započteny, nepřehrány): 17."},
        {kGerman, "",
         "Geänderte Zellen: 0. Zeilen in der Karte: 0 von 0, außerhalb: 0. Zeilen ohne "
         "verwendbaren Rahmen (gezählt, nicht abgespielt): 0. Die Aufzeichnung kann nicht "
         "gelesen werden: die Datei ist leer."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        AnalysisDialog dialog(c.language, ReadRideLogText(c.text), image);
        EXPECT_EQ(dialog.findChild<QLabel*>("LabelAnalysisSummary")->text(), c.summary);
        EXPECT_EQ(dialog.findChild<QPushButton*>("ButtonAnalysisApply")->isEnabled(),
                  dialog.Analysis().summary.cellsChanged > 0);
    }
}

}  // namespace
}  // namespace fenrola
