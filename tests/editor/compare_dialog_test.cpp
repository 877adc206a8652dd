// The compare dialog names a map cell by its map, row caption and column speed in the window's
// language, both speeds where the two sets lay its column differently, and heads a map's grid of
// differences by its row captions and speeds grouped as the language groups numbers; a curve's
// grid keeps its points numbered.
#include "editor/compare_dialog.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTableWidget>
#include <ostream>

#include "editor/dialogs.h"
#include "editor/language.h"
#include "lang/texts.h"
#include "model/bike_types.h"
#include "model/image_layout.h"

// Failures show the texts, not their bytes.
static void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace fenrola {
namespace {

ParameterImage Defaults() {
    ParameterImage image;
    image[kBike] = 7;
    LoadDefaults(image);
    return image;
}

QStringList Heads(const QTableWidget& table, Qt::Orientation orientation) {
    const bool across = orientation == Qt::Horizontal;
    QStringList heads;
    for (int i = 0; i < (across ? table.columnCount() : table.rowCount()); ++i) {
        const QTableWidgetItem* item =
            across ? table.horizontalHeaderItem(i) : table.verticalHeaderItem(i);
        heads << (item ? item->text() : QString());
    }
    return heads;
}

struct LanguageCase {
    int language;
    const char* tp23_place;  // 40 % throttle, its column moved from 6,000 to 6,500 rpm
    const char* iap_place;   // 50 % pressure at 16,000 rpm
    const char* moved_speed;
};

const LanguageCase kLanguages[] = {
    {kCzech, "TP mapa 23, 40%, 6\u00a0000/6\u00a0500 ot/min", "IAP mapa, 50%, 16\u00a0000 ot/min",
     "6\u00a0000/6\u00a0500"},
    {kEnglish, "TP Map 23, 40%, 6,000/6,500 rpm", "IAP Map, 50%, 16,000 rpm", "6,000/6,500"},
    {kGerman, "TP Karte 23, 40%, 6.000/6.500 U/min", "IAP Karte, 50%, 16.000 U/min", "6.000/6.500"},
};

TEST(CompareDialogCells, namedAndHeadedByTheirAxesInTheLanguage) {
    const ParameterImage a = Defaults();
    ParameterImage b = a;
    b[kRpmJetTpi + 4] = 65;
    b[MapCell(kJetTpi, 6, 4)] = static_cast<std::uint8_t>(a[MapCell(kJetTpi, 6, 4)] + 21);
    b[MapCell(kJetIap, 4, 9)] = static_cast<std::uint8_t>(a[MapCell(kJetIap, 4, 9)] - 2);
    b[kAdvance + 2] = static_cast<std::uint8_t>(a[kAdvance + 2] + 1);
    const SetComparison comparison = CompareSets(a, b);
    for (const LanguageCase& c : kLanguages) {
        SCOPED_TRACE(c.language);
        RecordingDialogs dialogs;
        CompareDialog dialog(c.language, comparison, "a", "b", dialogs);
        auto* list = dialog.findChild<QTableWidget*>("TableCompareList");
        ASSERT_NE(list, nullptr);
        QStringList places;
        for (int r = 0; r < list->rowCount(); ++r) {
            if (list->item(r, 0)->text().startsWith("JET_")) places << list->item(r, 2)->text();
        }
        EXPECT_EQ(places,
                  (QStringList{QString::fromUtf8(c.tp23_place), QString::fromUtf8(c.iap_place)}));

        // The speeds as the window's numbers group them; the moved column with both.
        const QLocale locale = LanguageLocale(c.language);
        auto* tp23 = dialog.findChild<QTableWidget*>(
            QStringLiteral("TableCompareGrid%1").arg(static_cast<int>(Grid::Tp23Cells)));
        ASSERT_NE(tp23, nullptr);
        QStringList speeds;
        for (int column = 0; column < kMapColumns; ++column)
            speeds << locale.toString(a[kRpmJetTpi + column] * 100);
        speeds[4] = QString::fromUtf8(c.moved_speed);
        EXPECT_EQ(Heads(*tp23, Qt::Horizontal), speeds);
        EXPECT_EQ(Heads(*tp23, Qt::Vertical), (QStringList{"0%", "2%", "5%", "10%", "20%", "30%",
                                                           "40%", "60%", "80%", "100%"}));
        EXPECT_EQ(tp23->item(6, 4)->text(), "+21");

        auto* iap = dialog.findChild<QTableWidget*>(
            QStringLiteral("TableCompareGrid%1").arg(static_cast<int>(Grid::IapCells)));
        ASSERT_NE(iap, nullptr);
        EXPECT_EQ(Heads(*iap, Qt::Vertical).front(), "10%");
        EXPECT_EQ(Heads(*iap, Qt::Vertical).back(), "100%");
        EXPECT_EQ(Heads(*iap, Qt::Horizontal).back(), locale.toString(a[kRpmJetIap + 9] * 100));

        auto* curve = dialog.findChild<QTableWidget*>(
            QStringLiteral("TableCompareGrid%1").arg(static_cast<int>(Grid::Advance)));
        ASSERT_NE(curve, nullptr);
        EXPECT_EQ(Heads(*curve, Qt::Horizontal).front(), "1");
        EXPECT_EQ(Heads(*curve, Qt::Horizontal).back(), "10");
    }
}

}  // namespace
}  // namespace fenrola
