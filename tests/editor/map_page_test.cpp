// The editor's map pages against the map descriptions: each row caption, found by its control
// name and compared with the percent written out here; and the page's up-downs and column spin
// buttons, exactly the controls the parameter table binds for that map (a control the table names
// but the page lacks stays unbound, one the page has but the table lacks edits nothing), and its
// - / + buttons and "All" box, those the editor wires to that map.
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <array>
#include <set>
#include <string>

#include "editor/page_builder.h"
#include "editor/spin_button.h"
#include "editor/up_down.h"
#include "link/qt_text.h"
#include "model/fuel_maps.h"
#include "model/map_edit.h"
#include "model/parameters.h"

namespace fenrola {
namespace {

using Captions = std::array<const char*, 10>;
constexpr Captions kThrottle = {"0%", "2%", "5%", "10%", "20%", "30%", "40%", "60%", "80%", "100%"};
constexpr Captions kPressure = {"10%", "20%", "30%", "40%", "50%",
                                "60%", "70%", "80%", "90%", "100%"};

template <typename T>
std::set<std::string> NamesOf(const QWidget& page) {
    std::set<std::string> names;
    for (const T* w : page.findChildren<T*>()) names.insert(w->objectName().toStdString());
    return names;
}

TEST(MapPage, rowCaptions_areThePercentOfEachRow) {
    const struct {
        FuelMap map;
        const char* label;  // row label name before and after the row number
        const char* suffix;
        const Captions* captions;
    } cases[] = {{FuelMap::Tp14, "LabelTps", "", &kThrottle},
                 {FuelMap::Tp23, "LabelTps", "i", &kThrottle},
                 {FuelMap::Iap, "LabelIap", "", &kPressure}};
    for (const auto& c : cases) {
        QWidget page;
        BuildMapPage(&page, c.map);
        for (int row = 0; row < 10; ++row) {
            const QString name = QString::fromLatin1(c.label) + QString::number(row + 1) +
                                 QString::fromLatin1(c.suffix);
            const auto* label = page.findChild<QLabel*>(name);
            ASSERT_NE(label, nullptr) << name.toStdString();
            EXPECT_EQ(label->text().toStdString(), (*c.captions)[static_cast<std::size_t>(row)])
                << name.toStdString();
        }
    }
}

TEST(MapPage, upDownsAndSpinButtons_areExactlyTheMapsParameters) {
    for (const FuelMapDef& map : kFuelMapDefs) {
        QWidget page;
        BuildMapPage(&page, map.id);
        const ParameterDef& cells = *ParameterOfGrid(map.cells);
        const ParameterDef& speeds = *ParameterOfGrid(map.speeds);
        std::set<std::string> up_downs, spins;
        for (int e = 0; e < cells.count; ++e) up_downs.insert(ControlName(cells, e));
        for (int e = 0; e < speeds.count; ++e) up_downs.insert(ControlName(speeds, e));
        for (int c = 0; c < 10; ++c) spins.insert(ColumnSpinName(cells, c));
        // The IAP page also holds the pressure-to-throttle share, a single parameter.
        for (const ParameterDef& def : Parameters()) {
            if (def.page == map.page && def.grid == Grid::None &&
                def.control == ControlKind::kUpDown)
                up_downs.insert(ControlName(def, 0));
        }
        EXPECT_EQ(NamesOf<UpDown>(page), up_downs) << map.name;
        EXPECT_EQ(NamesOf<SpinButton>(page), spins) << map.name;
        const TableButtons buttons = ButtonsOf(TableOf(map.id));
        EXPECT_EQ(NamesOf<QPushButton>(page),
                  (std::set<std::string>{std::string(buttons.minus), std::string(buttons.plus)}))
            << map.name;
        EXPECT_NE(page.findChild<QCheckBox*>(Q(buttons.all)), nullptr) << map.name;
        EXPECT_NE(page.findChild<QGroupBox*>(Q(map.group_box)), nullptr) << map.name;
        EXPECT_NE(page.findChild<QLabel*>(Q(map.speed_header)), nullptr) << map.name;
    }
}

}  // namespace
}  // namespace fenrola
