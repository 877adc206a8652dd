// A map cell's name: each map by its title, a throttle or a pressure row, the column's speed
// grouped as the language (or the command line) groups thousands, and both speeds when the two
// sets compared lay the column differently.
#include "model/cell_name.h"

#include <gtest/gtest.h>

#include <string>

namespace fenrola {
namespace {

TEST(GroupedNumber, groupsAsTheLanguage) {
    const struct {
        int language;
        int value;
        const char* text;
    } cases[] = {
        {kCommandLine, 0, "0"},
        {kCommandLine, 999, "999"},
        {kCommandLine, 1000, "1,000"},
        {kCommandLine, 15000, "15,000"},
        {kCommandLine, -1234567, "-1,234,567"},
        {kEnglish, 6000, "6,000"},
        {kGerman, 6000, "6.000"},
        {kCzech, 6000, "6\u00a0000"},
        {kGerman, 1234567, "1.234.567"},
        {7, 12500, "12,500"},  // outside the languages: English
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GroupedNumber(c.language, c.value), c.text) << c.language << " " << c.value;
    }
}

TEST(CellName, namesMapRowAndSpeedAsTheReaderWritesThem) {
    const struct {
        int language;
        FuelMap map;
        int row;
        int speed, other_speed;
        const char* name;
    } cases[] = {
        // The command line: the analysis' English lines.
        {kCommandLine, FuelMap::Tp14, 6, 6000, 6000, "TP Map 14, 40 %, 6,000 rpm"},
        {kCommandLine, FuelMap::Tp23, 0, 900, 900, "TP Map 23, 0 %, 900 rpm"},
        {kCommandLine, FuelMap::Iap, 9, 14500, 14500, "IAP Map, 100 %, 14,500 rpm"},
        {kCommandLine, FuelMap::Iap, 0, 1000, 1000, "IAP Map, 10 %, 1,000 rpm"},
        // The window: the editor's row captions, the language's grouping and unit.
        {kEnglish, FuelMap::Tp14, 6, 6000, 6000, "TP Map 14, 40%, 6,000 rpm"},
        {kCzech, FuelMap::Tp14, 6, 6000, 6000, "TP mapa 14, 40%, 6\u00a0000 ot/min"},
        {kGerman, FuelMap::Tp14, 6, 6000, 6000, "TP Karte 14, 40%, 6.000 U/min"},
        {kCzech, FuelMap::Tp23, 3, 12000, 12000, "TP mapa 23, 10%, 12\u00a0000 ot/min"},
        {kGerman, FuelMap::Iap, 4, 3500, 3500, "IAP Karte, 50%, 3.500 U/min"},
        {kEnglish, FuelMap::Iap, 1, 800, 800, "IAP Map, 20%, 800 rpm"},
        // The two sets lay the column at different speeds: the first set's first.
        {kCommandLine, FuelMap::Tp14, 6, 6000, 6500, "TP Map 14, 40 %, 6,000/6,500 rpm"},
        {kGerman, FuelMap::Iap, 2, 10000, 9500, "IAP Karte, 30%, 10.000/9.500 U/min"},
        {kCzech, FuelMap::Tp23, 9, 1000, 11000, "TP mapa 23, 100%, 1\u00a0000/11\u00a0000 ot/min"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CellName(c.language, c.map, c.row, c.speed, c.other_speed), c.name)
            << c.language << " " << c.name;
    }
    EXPECT_EQ(CellName(kEnglish, FuelMap::Tp14, 6, 6000),
              CellName(kEnglish, FuelMap::Tp14, 6, 6000, 6000));
}

}  // namespace
}  // namespace fenrola
