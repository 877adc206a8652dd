// The wideband controller on the window: chosen in the Com menu's dialog and kept in the settings
// file, its reading shown under the live column as λ and AFR (nothing shown without one), "no
// reading" in the window's language once it falls silent, and each ride log row carrying it.
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QSettings>
#include <cmath>

#include "editor/gauge.h"
#include "form_fixture.h"
#include "session/ride_log_reader.h"
#include "session/ride_log_writer.h"

namespace fenrola {
namespace {

class WidebandWindow : public testing::FormFixture {
  protected:
    void Start() {
        dialog_open = [this](QDialog& dialog) {
            if (choose) choose(dialog);
            dialog.accept();
        };
        Create({"ENGLISH"});
        unit.memory() = form->Image();
        unit.engine().Hold(4000, 30, 50);
    }
    void Choose(const QString& device, int fuel = 0) {
        choose = [device, fuel](QDialog& dialog) {
            dialog.findChild<QComboBox*>(QStringLiteral("ComboWidebandDevice"))
                ->setEditText(device);
            dialog.findChild<QComboBox*>(QStringLiteral("ComboWidebandFuel"))
                ->setCurrentIndex(fuel);
        };
        form->findChild<QAction*>(QStringLiteral("MenuWideband"))->trigger();
    }
    void Send(const char* line) {
        ASSERT_NE(wideband.last, nullptr);
        wideband.last->Feed({reinterpret_cast<const std::uint8_t*>(line), std::strlen(line)});
    }
    QString Reading() { return Control<QLabel>("LabelWideband")->text(); }

    std::function<void(QDialog&)> choose;
};

TEST_F(WidebandWindow, chosenShownKeptAndStaleInTheWindowsLanguage) {
    Start();
    QAction* item = form->findChild<QAction*>(QStringLiteral("MenuWideband"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("&Wideband controller…"));
    // Without a controller the live column is as it always was.
    EXPECT_FALSE(Shown("LabelWideband"));
    EXPECT_FALSE(Shown("CGaugeWideband"));

    Choose(QStringLiteral("/dev/ttyACM0"));
    EXPECT_EQ(wideband.opened, std::vector<std::string>{"/dev/ttyACM0"});
    EXPECT_TRUE(Shown("LabelWideband"));
    EXPECT_EQ(Reading(), QStringLiteral("λ: no reading"));
    QSettings ini(config.filePath(QStringLiteral("Fenrola04.ini")), QSettings::IniFormat);
    EXPECT_EQ(ini.value(QStringLiteral("WIDEBAND/Device")).toString(), "/dev/ttyACM0");

    for (int i = 0; i < 10; ++i) {
        Send("0.980\r\n");
        Tick();
    }
    EXPECT_EQ(Reading(), QStringLiteral("λ 0.98 (AFR 14.4)"));
    EXPECT_EQ(Control<Gauge>("CGaugeWideband")->Progress(), 47);  // 0.70 .. 1.30
    EXPECT_TRUE(Control<Gauge>("CGaugeWideband")->isEnabled());
    EXPECT_EQ(Control<Gauge>("CGaugeWideband")->Text(), QStringLiteral("λ 0.98"));

    Tick(10);  // over half a second without a reading
    EXPECT_EQ(Reading(), QStringLiteral("λ: no reading"));
    EXPECT_FALSE(Control<Gauge>("CGaugeWideband")->isEnabled());
    EXPECT_EQ(Control<Gauge>("CGaugeWideband")->Text(), QString());
    const struct {
        const char* language;
        const char* text;
    } languages[] = {{"MenuCzech", "λ: bez údaje"}, {"MenuGerman", "λ: kein Messwert"}};
    for (const auto& l : languages) {
        form->findChild<QAction*>(QLatin1String(l.language))->trigger();
        EXPECT_EQ(Reading(), QString::fromUtf8(l.text)) << l.language;
    }
    EXPECT_EQ(item->text(), QStringLiteral("&Breitband-Lambdaregler…"));

    // "(none)" switches it off again: the port is let go and the column is as before.
    choose = [](QDialog& dialog) {
        dialog.findChild<QComboBox*>(QStringLiteral("ComboWidebandDevice"))->setCurrentIndex(0);
    };
    item->trigger();
    EXPECT_FALSE(Shown("LabelWideband"));
    QSettings again(config.filePath(QStringLiteral("Fenrola04.ini")), QSettings::IniFormat);
    EXPECT_EQ(again.value(QStringLiteral("WIDEBAND/Device")).toString(), QString());
}

TEST_F(WidebandWindow, rideLogRowsCarryTheReadingAndTheFuelsRatio) {
    Start();
    Choose(QStringLiteral("/dev/ttyACM0"), 2);  // E85
    for (int i = 0; i < 40; ++i) {
        Send("0.900\r\n");
        Tick();
    }
    form->RideLog().Drain();
    const RideLogTable log = ReadRideLog(form->RideLog().FilePath().toStdString());
    ASSERT_TRUE(log.Complete()) << log.problem;
    ASSERT_GE(log.RowCount(), 4U);
    const int lambda = log.Column("lambda_wb"), afr = log.Column("afr_wb");
    // The first row may come before the first reading.
    for (std::size_t r = 1; r < log.RowCount(); ++r) {
        EXPECT_DOUBLE_EQ(log.Number(r, lambda), 0.9) << r;
        EXPECT_NEAR(log.Number(r, afr), 0.9 * 9.8, 0.005) << r;
    }
}

}  // namespace
}  // namespace fenrola
