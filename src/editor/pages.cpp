// The design layout of the eight editor pages. Names are the controls' identities; captions are
// the design-time texts that the language tables replace.
#include <QComboBox>

#include "editor/page_builder.h"
#include "editor/spin_button.h"
#include "editor/up_down.h"
#include "link/qt_text.h"
#include "model/fuel_maps.h"
#include "model/map_edit.h"
#include "model/parameters.h"

namespace fenrola {

namespace {

QString N(const char* prefix, int number, const QString& suffix = {}) {
    return QString::fromLatin1(prefix) + QString::number(number) + suffix;
}

constexpr int kRowHeight = 22;

}  // namespace

void BuildIgnitionPage(QWidget* sheet) {
    PageBuilder page(sheet);
    // The advance curve: speed and advance of each of the ten points.
    QGroupBox* curve =
        page.Group(QStringLiteral("GroupBox1"), QRect(8, 6, 196, 368), QStringLiteral("Curve A"));
    PageBuilder c = page.In(curve);
    const CurveDef& advance = CurveDefOf(Curve::Advance);
    QLabel* rpm = c.Label(Q(advance.speed_header), QRect(12, 20, 72, 16), QStringLiteral("[rpm]"));
    rpm->setToolTip(QStringLiteral("Round per Minute"));
    rpm->setStatusTip(QStringLiteral("Speed - Round per Minute"));
    c.Label(Q(advance.value_header), QRect(100, 20, 94, 16), QStringLiteral("Advance [°]"));
    for (int i = 0; i < 10; ++i) {
        const int y = 40 + i * 26;
        c.Number(N("UpDown", i + 1), QRect(12, y, 60, kRowHeight));
        c.Number(N("UpDown", i + 11), QRect(104, y, 48, kRowHeight));
    }
    const TableButtons buttons = ButtonsOf(EditTable::Curve);
    c.Button(Q(buttons.minus), QRect(12, 310, 44, 28), QStringLiteral("−"))
        ->setToolTip(QStringLiteral("Take off 1 degree of Advance"));
    c.Button(Q(buttons.plus), QRect(60, 310, 44, 28), QStringLiteral("+"))
        ->setToolTip(QStringLiteral("Add 1 degree of Advance"));
    c.Check(Q(buttons.all), QRect(114, 314, 70, 20), QStringLiteral("All"));

    // Motorcycle type, the unit's identity and the file. The date and the time of the unit's
    // program sit beside the type; its name, up to 30 characters of any width, has a row of its
    // own, and so has the file.
    auto* bike = new QComboBox(sheet);
    bike->setObjectName(QStringLiteral("ComboBoxBike"));
    bike->setGeometry(216, 8, 300, 24);
    bike->setMaxVisibleItems(40);
    bike->setToolTip(QStringLiteral("Motorbike Type"));
    const QRect identity[] = {QRect(216, 34, 488, 16), QRect(524, 12, 100, 16),
                              QRect(628, 12, 76, 16)};
    for (int i = 1; i <= 3; ++i) {
        QLabel* l = page.Label(N("LabelVerze", i), identity[i - 1], QString());
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    page.Label(QStringLiteral("LabelFile1"), QRect(216, 52, 64, 16), QStringLiteral("File:"));
    QLabel* file = page.Label(QStringLiteral("LabelFile2"), QRect(282, 52, 422, 16), QString());
    file->setTextInteractionFlags(Qt::TextSelectableByMouse);

    QGroupBox* other =
        page.Group(QStringLiteral("GroupBox3"), QRect(216, 74, 250, 168), QStringLiteral("Other"));
    PageBuilder o = page.In(other);
    o.LabelledNumber(QStringLiteral("LabelOmez1"), QStringLiteral("Start Limiter [rpm]"),
                     QRect(10, 24, 150, 20), QStringLiteral("UpDownOmez1"),
                     QRect(164, 22, 62, kRowHeight));
    o.LabelledNumber(QStringLiteral("LabelOmez2"), QStringLiteral("Limiter [rpm]"),
                     QRect(10, 52, 150, 20), QStringLiteral("UpDownOmez2"),
                     QRect(164, 50, 62, kRowHeight));
    o.LabelledNumber(QStringLiteral("Label10"), QStringLiteral("Gear Shift Light [rpm]"),
                     QRect(10, 80, 150, 20), QStringLiteral("UpDown46"),
                     QRect(164, 78, 62, kRowHeight));
    o.LabelledNumber(QStringLiteral("LabelClutch"), QStringLiteral("Clutch master [ms]"),
                     QRect(10, 108, 150, 20), QStringLiteral("UpDown45"),
                     QRect(164, 106, 62, kRowHeight));
    o.Check(QStringLiteral("CheckBox6"), QRect(10, 138, 220, 20), QStringLiteral("Tachometer 2x"));

    QGroupBox* activation = page.Group(QStringLiteral("GroupBox4"), QRect(476, 74, 226, 168),
                                       QStringLiteral("Activation by Switch on"));
    PageBuilder a = page.In(activation);
    const char* const switches[][2] = {{"CheckBoxAktLimiter1", "Start Limiter"},
                                       {"CheckBoxAktBlok1", "Fall sensor"},
                                       {"CheckBoxAktClutch", "Clutch master"},
                                       {"CheckBoxAktRpm", "Tacho / Lambda input"}};
    for (int i = 0; i < 4; ++i)
        a.Check(QString::fromLatin1(switches[i][0]), QRect(10, 24 + i * 24, 206, 20),
                QString::fromLatin1(switches[i][1]));
    page.Check(QStringLiteral("CheckBoxBlokEnable"), QRect(226, 252, 230, 20),
               QStringLiteral("Blocking enable"));

    QGroupBox* display = page.Group(QStringLiteral("GroupBoxDisplay"), QRect(216, 280, 250, 52),
                                    QStringLiteral("Display on Bike"));
    page.In(display).Check(QStringLiteral("CheckBoxTempDisplay"), QRect(10, 24, 230, 20),
                           QStringLiteral("Temperature instead of Speed"));
    QGroupBox* program =
        page.Group(QStringLiteral("GroupBoxProgHned"), QRect(470, 280, 236, 52), QString());
    QCheckBox* at_once =
        page.In(program).Check(QStringLiteral("CheckBoxProgHned"), QRect(8, 18, 222, 24),
                               QStringLiteral("Programming after change"));
    at_once->setAutoFillBackground(true);
}

void BuildMapPage(QWidget* sheet, FuelMap map) {
    PageBuilder page(sheet);
    // Control names and row captions come from the map's description and parameters.
    const FuelMapDef& def = MapDef(map);
    QGroupBox* box = page.Group(Q(def.group_box), QRect(4, 4, 700, 530), QString());
    PageBuilder g = page.In(box);
    const ParameterDef& cells = *ParameterOfGrid(def.cells);
    const ParameterDef& speeds = *ParameterOfGrid(def.speeds);
    const auto name = [](const std::string& n) { return QString::fromStdString(n); };
    constexpr int kLeft = 52, kColumn = 64, kCellWidth = 46;
    g.Label(Q(def.speed_header), QRect(6, 22, 44, 20), QStringLiteral("[rpm]"));
    for (int c = 0; c < kMapColumns; ++c)
        g.Number(name(ControlName(speeds, c)),
                 QRect(kLeft + c * kColumn, 20, kCellWidth, kRowHeight));
    for (int r = 0; r < kMapRows; ++r) {
        const int y = 54 + r * 27;
        QLabel* label = g.Label(name(RowLabelName(cells, r)), QRect(6, y, 40, kRowHeight),
                                name(RowCaption(map, r)));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setAutoFillBackground(true);
        for (int c = 0; c < kMapColumns; ++c)
            g.Number(name(ControlName(cells, kMapColumns * r + c)),
                     QRect(kLeft + c * kColumn, y, kCellWidth, kRowHeight));
    }
    for (int c = 0; c < kMapColumns; ++c)
        g.Spin(name(ColumnSpinName(cells, c)), QRect(kLeft + c * kColumn + 16, 330, 30, 30));
    const TableButtons buttons = ButtonsOf(TableOf(map));
    g.Button(Q(buttons.minus), QRect(kLeft, 372, 44, 28), QStringLiteral("−"))
        ->setToolTip(QStringLiteral("Injection minus 1 percent"));
    g.Button(Q(buttons.plus), QRect(kLeft + 48, 372, 44, 28), QStringLiteral("+"))
        ->setToolTip(QStringLiteral("Injection plus 1 percent"));
    g.Check(Q(buttons.all), QRect(kLeft + 104, 376, 80, 20), QStringLiteral("All"));
    if (map == FuelMap::Iap) {
        page.LabelledNumber(QStringLiteral("LabelIapToTps"), QStringLiteral("IAP -> TP [%]"),
                            QRect(420, 376, 110, 20), QStringLiteral("UpDownIapToTps"),
                            QRect(534, 374, 48, kRowHeight));
    }
}

void BuildGasPage(QWidget* sheet) {
    PageBuilder page(sheet);
    page.Check(QStringLiteral("CheckBoxGas"), QRect(12, 10, 220, 22), QStringLiteral("N2O Enable"));
    struct Field {
        const char* label;
        const char* caption;
        const char* up_down;
    };
    const Field gas[] = {{"LabelGas1", "N2O 1 [%]", "UpDownGas1"},
                         {"LabelGas2", "N2O 2 [%]", "UpDownGas2"},
                         {"LabelGasD", "Delay [ms]", "UpDownGasD"},
                         {"LabelGasT", "Build up Time [ms]", "UpDownGasT"}};
    const Field retard[] = {{"LabelRetard1", "Retard 1 [°]", "UpDownRetard1"},
                            {"LabelRetard2", "Retard 2 [°]", "UpDownRetard2"},
                            {"LabelRetardD", "Delay [ms]", "UpDownRetardD"},
                            {"LabelRetardT", "Build up Time [ms]", "UpDownRetardT"}};
    auto fill = [&](QGroupBox* box, const Field(&fields)[4]) {
        PageBuilder b = page.In(box);
        for (int i = 0; i < 4; ++i) {
            UpDown* field = b.LabelledNumber(QString::fromLatin1(fields[i].label),
                                             Q(fields[i].caption), QRect(10, 26 + i * 30, 170, 20),
                                             QString::fromLatin1(fields[i].up_down),
                                             QRect(184, 24 + i * 30, 62, kRowHeight));
            // Both groups have a delay and a build-up time: the group tells them apart.
            PageBuilder::NameBy(field, {box->objectName(), QString::fromLatin1(fields[i].label)});
        }
    };
    fill(page.Group(QStringLiteral("GroupBoxGas"), QRect(12, 42, 280, 150), QStringLiteral("N2O")),
         gas);
    fill(page.Group(QStringLiteral("GroupBoxRetard"), QRect(308, 42, 280, 150),
                    QStringLiteral("Retard")),
         retard);
}

void BuildServoPage(QWidget* sheet) {
    PageBuilder page(sheet);
    page.Check(QStringLiteral("CheckBoxPrivEnable"), QRect(12, 10, 220, 22),
               QStringLiteral("Servo Enable"));
    QGroupBox* box = page.Group(QStringLiteral("GroupBoxPrivera"), QRect(8, 40, 696, 220),
                                QStringLiteral("Servo"));
    PageBuilder g = page.In(box);
    g.LabelledNumber(QStringLiteral("LabelPrivHyster"), QStringLiteral("Hysteresis [mV]"),
                     QRect(10, 26, 120, 20), QStringLiteral("UpDownPrivHyster"),
                     QRect(134, 24, 56, kRowHeight));
    const CurveDef& servo = CurveDefOf(Curve::Servo);
    g.Label(Q(servo.speed_header), QRect(6, 70, 44, 20), QStringLiteral("[rpm]"));
    g.Label(Q(servo.value_header), QRect(6, 100, 44, 20), QStringLiteral("[mV]"));
    for (int c = 0; c < 10; ++c) {
        g.Number(N("UpDownRpmPriv", c + 1), QRect(52 + c * 64, 68, 46, kRowHeight));
        g.Number(N("UpDownNapPriv", c + 1), QRect(52 + c * 64, 98, 46, kRowHeight));
    }
    const TableButtons buttons = ButtonsOf(EditTable::Servo);
    g.Button(Q(buttons.minus), QRect(52, 140, 44, 28), QStringLiteral("−"))
        ->setToolTip(QStringLiteral("Take off 20 mV"));
    g.Button(Q(buttons.plus), QRect(100, 140, 44, 28), QStringLiteral("+"))
        ->setToolTip(QStringLiteral("Add 20 mV"));
    g.Check(Q(buttons.all), QRect(156, 144, 80, 20), QStringLiteral("All"));
}

void BuildMiscPage(QWidget* sheet) {
    PageBuilder page(sheet);
    // Throttle sensor calibration.
    QGroupBox* tps = page.Group(QStringLiteral("GroupBoxSetTps"), QRect(8, 6, 300, 100),
                                QStringLiteral("Throttle Sensor"));
    PageBuilder t = page.In(tps);
    PageBuilder::NameBy(t.LabelledNumber(QStringLiteral("LabelTps0"), QStringLiteral("0%  [mV]"),
                                         QRect(10, 26, 80, 20), QStringLiteral("UpDownTps0"),
                                         QRect(94, 24, 62, kRowHeight)),
                        {tps->objectName(), QStringLiteral("LabelTps0")});
    PageBuilder::NameBy(
        t.LabelledNumber(QStringLiteral("LabelTps100"), QStringLiteral("100%  [mv]"),
                         QRect(10, 60, 80, 20), QStringLiteral("UpDownTps100"),
                         QRect(94, 58, 62, kRowHeight)),
        {tps->objectName(), QStringLiteral("LabelTps100")});
    t.Button(QStringLiteral("BitBtnTps0"), QRect(184, 22, 100, 26), QStringLiteral("TPS 0 %"));
    t.Button(QStringLiteral("BitBtnTps100"), QRect(184, 56, 100, 26), QStringLiteral("TPS 100 %"));

    QGroupBox* accel = page.Group(QStringLiteral("GroupBoxAkcel"), QRect(318, 6, 250, 100),
                                  QStringLiteral("Acceleration Injection"));
    PageBuilder a = page.In(accel);
    a.LabelledNumber(QStringLiteral("LabelAkcelPrah"), QStringLiteral("Threshold [%/s]"),
                     QRect(10, 26, 140, 20), QStringLiteral("UpDownAkcelPrah"),
                     QRect(154, 24, 62, kRowHeight));
    a.LabelledNumber(QStringLiteral("LabelAkcelJet"), QStringLiteral("Size [us]"),
                     QRect(10, 60, 140, 20), QStringLiteral("UpDownAkcelJet"),
                     QRect(154, 58, 62, kRowHeight));

    QGroupBox* start = page.Group(QStringLiteral("GroupBoxStartJet"), QRect(578, 6, 126, 48),
                                  QStringLiteral("Start Injection"));
    // A caption of a unit alone: the group names the value.
    PageBuilder::NameBy(
        page.In(start).LabelledNumber(QStringLiteral("LabelStartJet"), QStringLiteral("[ms]"),
                                      QRect(8, 22, 36, 20), QStringLiteral("UpDownStartJet"),
                                      QRect(48, 20, 50, kRowHeight)),
        {start->objectName(), QStringLiteral("LabelStartJet")});
    QGroupBox* cooling = page.Group(QStringLiteral("GroupBoxChlazeni"), QRect(578, 58, 126, 48),
                                    QStringLiteral("Cooling"));
    PageBuilder::NameBy(
        page.In(cooling).LabelledNumber(QStringLiteral("LabelChlazeni"), QStringLiteral("[°C]"),
                                        QRect(8, 22, 36, 20), QStringLiteral("UpDownChlazeni"),
                                        QRect(48, 20, 50, kRowHeight)),
        {cooling->objectName(), QStringLiteral("LabelChlazeni")});

    // Temperature corrections at −10, 20, 50, 80 and 110 °C.
    QGroupBox* temps = page.Group(QStringLiteral("GroupBoxVodaVzduch"), QRect(8, 114, 440, 120),
                                  QStringLiteral("Temperature Corrections"));
    PageBuilder v = page.In(temps);
    const char* const points[] = {"_10", "20", "50", "80", "110"};
    const char* const captions[] = {"-10 °C", "20 °C", "50 °C", "80 °C", "110 °C"};
    v.Label(QStringLiteral("LabelVoda2"), QRect(8, 50, 90, 20), QStringLiteral("Coolant"));
    v.Label(QStringLiteral("LabelVzduch2"), QRect(8, 82, 90, 20), QStringLiteral("Inlet Air"));
    for (int i = 0; i < 5; ++i) {
        const int x = 100 + i * 66;
        const QString point = QStringLiteral("LabelTeplota") + QString::fromLatin1(points[i]);
        v.Label(point, QRect(x, 24, 62, 18), Q(captions[i]))->setAlignment(Qt::AlignCenter);
        PageBuilder::NameBy(v.Number(QStringLiteral("UpDownVoda") + QString::fromLatin1(points[i]),
                                     QRect(x, 48, 46, kRowHeight)),
                            {temps->objectName(), QStringLiteral("LabelVoda2"), point});
        PageBuilder::NameBy(
            v.Number(QStringLiteral("UpDownVzduch") + QString::fromLatin1(points[i]),
                     QRect(x, 80, 46, kRowHeight)),
            {temps->objectName(), QStringLiteral("LabelVzduch2"), point});
    }

    // Corrections after start.
    QGroupBox* choke = page.Group(QStringLiteral("GroupBoxSytic"), QRect(8, 242, 470, 120),
                                  QStringLiteral("Starting Corrections"));
    PageBuilder s = page.In(choke);
    s.Label(QStringLiteral("LabelSyticCas"), QRect(8, 34, 180, 20), QStringLiteral("Time [s]"));
    s.Label(QStringLiteral("LabelSyticKorekce"), QRect(8, 74, 180, 20),
            QStringLiteral("Corrections for -10°C [%]"));
    for (int i = 0; i < 4; ++i) {
        PageBuilder::NameBy(
            s.Number(N("UpDownSyticCas", i + 1), QRect(192 + i * 66, 32, 46, kRowHeight)),
            {choke->objectName(), QStringLiteral("LabelSyticCas")}, i + 1);
        PageBuilder::NameBy(
            s.Number(N("UpDownSyticKorekce", i), QRect(192 + i * 66, 72, 46, kRowHeight)),
            {choke->objectName(), QStringLiteral("LabelSyticKorekce")}, i + 1);
    }
    page.Check(QStringLiteral("CheckBoxExtMonitor"), QRect(490, 124, 210, 22),
               QStringLiteral("Extended Monitor"));
}

void BuildTuningPage(QWidget* sheet) {
    PageBuilder page(sheet);
    QLabel* caution = page.Label(QStringLiteral("LabelLadeni"), QRect(12, 10, 600, 22),
                                 QStringLiteral("Caution - For experienced user only!"));
    QFont bold = caution->font();
    bold.setBold(true);
    caution->setFont(bold);
    page.Check(QStringLiteral("CheckBoxLadeniPovoleno"), QRect(12, 40, 300, 22),
               QStringLiteral("Automatic tuning unlock"));
    QGroupBox* box = page.Group(QStringLiteral("GroupBoxLadeni"), QRect(8, 72, 420, 190),
                                QStringLiteral("Tuning"));
    PageBuilder b = page.In(box);
    const char* const fields[][3] = {
        {"LabelLadeniLambda", "Lambda required", "UpDownLadeniLambda"},
        {"LabelLadeniHyster", "Required accuracy of lambda", "UpDownLadeniHyster"},
        {"LabelLadeniRpm", "Max deviation RPM", "UpDownLadeniRpm"},
        {"LabelLadeniTps", "Max deviation TPS, IAP [%]", "UpDownLadeniTps"},
        {"LabelLadeniCas", "Time step [ms]", "UpDownLadeniCas"},
    };
    for (int i = 0; i < 5; ++i)
        b.LabelledNumber(QString::fromLatin1(fields[i][0]), QString::fromLatin1(fields[i][1]),
                         QRect(10, 28 + i * 30, 250, 20), QString::fromLatin1(fields[i][2]),
                         QRect(300, 26 + i * 30, 62, kRowHeight));
}

}  // namespace fenrola
