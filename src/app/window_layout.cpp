#include "app/window_layout.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>
#include <iterator>

#include "editor/colours.h"
#include "editor/gauge.h"
#include "editor/hints.h"
#include "editor/page_builder.h"

namespace fenrola {

namespace {

// Room kept below the lowest control of the client.
constexpr int kClientMargin = 4;

// Calls back when the watched widget changes its size.
class ResizeWatch : public QObject {
  public:
    ResizeWatch(QObject* parent, std::function<void()> resized)
        : QObject(parent), resized_(std::move(resized)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) resized_();
        return QObject::eventFilter(watched, event);
    }

  private:
    std::function<void()> resized_;
};

template <typename T>
T* Make(QWidget* parent, const char* name, QRect geometry) {
    T* w = new T(parent);
    w->setObjectName(QLatin1String(name));
    w->setGeometry(geometry);
    return w;
}

QLabel* MakeLabel(QWidget* parent, const char* name, QRect geometry, const QString& text) {
    QLabel* l = Make<QLabel>(parent, name, geometry);
    l->setText(text);
    return l;
}

Gauge* MakeGauge(QWidget* parent, const char* name, QRect geometry, int max, const QColor& bar) {
    Gauge* g = Make<Gauge>(parent, name, geometry);
    g->SetRange(0, max);
    g->SetForeColour(bar);
    return g;
}

QPixmap Logo(QSize size) {
    QPixmap pixmap(size);
    pixmap.fill(QColor(20, 30, 60));
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 140, 0), 3));
    p.drawArc(QRect(10, 10, size.height() - 20, size.height() - 20), 30 * 16, 300 * 16);
    QFont f = p.font();
    f.setBold(true);
    f.setPointSize(18);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(size.height() - 4, 0, size.width() - size.height(), size.height() / 2 + 10),
               Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("Fenrola 04"));
    f.setBold(false);
    f.setPointSize(8);
    p.setFont(f);
    p.setPen(QColor(255, 140, 0));
    p.drawText(QRect(size.height() - 2, size.height() / 2 + 12, size.width(), 20),
               Qt::AlignLeft | Qt::AlignTop, QStringLiteral("ignition & injection"));
    return pixmap;
}

// Design-time menu: menu name and caption, then its items.
struct MenuItemDef {
    const char* name;
    const char* caption;
    const char* key;
    const char* hint;
    bool checkable;
};
struct MenuDef {
    const char* name;
    const char* caption;
    const char* hint;
    std::initializer_list<MenuItemDef> items;
    bool separators;
};

const MenuDef kMenus[] = {
    {"MenuFile",
     "&File",
     "",
     {{"MenuNew", "&New", "Ctrl+N", "New|Set default parametrs", false},
      {"MenuOpen", "&Open", "F3", "Open|Open file with parametrs", false},
      {"MenuSave", "&Save", "F2", "Save|Save parametrs to file", false},
      {"MenuPrint", "&Print", "Ctrl+P", "Print|Print parametrs", false},
      {"MenuExit", "E&xit", "", "Exit|End of program", false}},
     true},
    {"MenuCom", "&Com", "Com|Set number of com", {}, false},  // items built from the port map
    {"MenuDevice",
     "&Device",
     "",
     {{"MenuRead", "&Read", "F7", "Reading parameters from unit", false},
      {"MenuVerify", "&Verify", "F8", "Compare set parameters  with parameters of unit", false},
      {"MenuProgram", "&Program", "F9", "Programing  set parameters to unit", false}},
     false},
    {"MenuTPmode",
     "TP mode",
     "",
     {{"MenuTpNormal", "Normal", "", "", true},
      {"MenuTpConnected", "Connected", "", "", true},
      {"MenuTP14", "TP14->TP23", "", "", true},
      {"MenuTP23", "TP23->TP14", "", "", true}},
     false},
    {"MenuTools",
     "Tools",
     "",
     {{"MenuToolsMinus", "Minus ", "F4", "", false}, {"MenuToolsPlus", "Plus", "F5", "", false}},
     false},
    {"MenuLanguage",
     "&Language",
     "Language|Set English or Czech or German",
     {{"MenuEnglish", "&English", "", "Set Englich menu", true},
      {"MenuCzech", "&Czech", "", "Nastavit české menu", true},
      {"MenuGerman", "&German", "", "Deutche Menü", true}},
     false},
    {"MenuHelp",
     "&Help",
     "Not available jet",
     {{"MenuContens", "&Contens", "F1", "", false}, {"MenuAbout", "&About...", "", "", false}},
     false},
};

const char* const kPages[][2] = {
    {"TabSheet_Ign", "Ignition"},       {"TabSheet_Tp14", "TP Map 14"},
    {"TabSheet_Tp23", "TP Map 23"},     {"TabSheet_Iap", "IAP Map"},
    {"TabSheet_Gas", "N2O Controller"}, {"TabSheet_Servo", "Servo"},
    {"TabSheet5", "Miscellaneous"},     {"TabSheetLadeni", "Tuning"},
};

}  // namespace

WindowLayout::WindowLayout(QMainWindow& window) : QObject(&window), window_(window) {
    window_.setObjectName(QStringLiteral("FormHlav"));
    window_.setWindowTitle(QStringLiteral("Programming of Fenrola 04 unit"));
    window_.resize(kDesignWidth, kDesignHeight);
    // The tool bar stands above the client, which scrolls on a screen lower or narrower than the
    // design instead of being cut off; under it the message line is pinned while the client is
    // cut, so that a transfer's result stays in sight (see UpdateResultPin).
    auto* frame = new QWidget;
    frame->setObjectName(QStringLiteral("FormHlavFrame"));
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    ToolBarStrip = new QWidget(frame);
    ToolBarStrip->setObjectName(QStringLiteral("ToolBarStrip"));
    ToolBarStrip->setFixedHeight(kToolBarHeight);
    ClientScroll = new QScrollArea(frame);
    ClientScroll->setObjectName(QStringLiteral("ScrollBoxClient"));
    ClientScroll->setFrameShape(QFrame::NoFrame);
    ClientScroll->setWidgetResizable(true);
    ResultStrip = new QWidget(frame);
    ResultStrip->setObjectName(QStringLiteral("ResultStrip"));
    ResultStrip->setFixedHeight(kResultStripHeight);
    ResultStrip->hide();
    column->addWidget(ToolBarStrip);
    column->addWidget(ClientScroll, 1);
    column->addWidget(ResultStrip);
    window_.setCentralWidget(frame);
    auto* central = new QWidget;
    central->setObjectName(QStringLiteral("FormHlavClient"));
    ClientScroll->setWidget(central);
    FormHlavClient = central;
    window_.statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    BuildToolBar(ToolBarStrip);
    BuildPages(central);
    BuildLiveColumn(central);
    BuildBottom(central);
    // Built at the window's design positions; the client begins under the tool bar.
    QRect extent;
    for (QWidget* w : central->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        w->move(w->x(), w->y() - kToolBarHeight);
        extent |= w->geometry();
    }
    central->setMinimumSize(extent.right() + 1, extent.bottom() + 1 + kClientMargin);
    result_line_at_ = {LabelHlaseni->pos(), CGaugeProgram->pos()};
    frame->installEventFilter(new ResizeWatch(this, [this] { UpdateResultPin(); }));
    BuildMenu();
}

void WindowLayout::UpdateResultPin() {
    const int room = window_.centralWidget()->height() - ToolBarStrip->height();
    const bool cut = room < FormHlavClient->minimumHeight();
    if (cut != ResultStrip->isVisible()) PinResultLine(cut);
}

// The message line and its gauge move between the client, where the design puts them, and the
// strip under the scroll area; each keeps being shown or hidden as it was.
void WindowLayout::PinResultLine(bool pinned) {
    QWidget* const parts[] = {LabelHlaseni, CGaugeProgram};
    const int top = (kResultStripHeight - LabelHlaseni->height()) / 2;
    for (std::size_t i = 0; i < std::size(parts); ++i) {
        QWidget* w = parts[i];
        const bool hidden = w->isHidden();
        const QPoint at = result_line_at_[i];
        w->setParent(pinned ? ResultStrip : FormHlavClient);
        w->move(pinned ? QPoint(at.x(), top + at.y() - result_line_at_[0].y()) : at);
        w->setVisible(!hidden);
    }
    ResultStrip->setVisible(pinned);
}

void WindowLayout::BuildToolBar(QWidget* central) {
    auto* bar = Make<QGroupBox>(central, "GroupBoxToolBar", QRect(0, 0, kDesignWidth, 44));
    struct IconButton {
        const char* name;
        QStyle::StandardPixmap icon;
        const char* hint;
        int x;
    };
    const IconButton icons[] = {
        {"SpeedButton6", QStyle::SP_FileIcon, "New|Set default parametrs", 6},
        {"SpeedButton5", QStyle::SP_DialogOpenButton, "Open|Open file with parametrs", 40},
        {"SpeedButton7", QStyle::SP_DialogSaveButton, "Save|Save parametrs to file", 74},
        {"SpeedButtonPrint", QStyle::SP_FileDialogDetailedView, "Print|Print parametrs", 108},
    };
    for (const IconButton& b : icons) {
        auto* button = Make<QToolButton>(bar, b.name, QRect(b.x, 7, 32, 30));
        button->setIcon(window_.style()->standardIcon(b.icon));
        button->setAutoRaise(true);
        SetHint(button, QString::fromUtf8(b.hint));
    }
    struct TextButton {
        const char* name;
        const char* caption;
        const char* hint;
        int x;
    };
    const TextButton texts[] = {
        {"Button1", "&Read", "Read|Reading parametrs from ignition", 156},
        {"BitBtn2", "Verify", "Verify|Compare set parametrs  with parametrs of ignition", 262},
        {"BitBtn1", "Program", "Program|Programing  set parametrs to ignition", 368},
    };
    for (const TextButton& b : texts) {
        auto* button = Make<QPushButton>(bar, b.name, QRect(b.x, 7, 100, 30));
        button->setText(QString::fromUtf8(b.caption));
        SetHint(button, QString::fromUtf8(b.hint));
    }
    LabelSpojeni =
        MakeLabel(bar, "LabelSpojeni", QRect(490, 9, 150, 26), QStringLiteral("No Connection"));
    QFont bold = LabelSpojeni->font();
    bold.setBold(true);
    LabelSpojeni->setFont(bold);
    LabelSpojeni->setAlignment(Qt::AlignCenter);
    SetColour(LabelSpojeni, kRed);
}

void WindowLayout::BuildPages(QWidget* central) {
    PageControl1 = Make<QTabWidget>(central, "PageControl1", QRect(4, 48, 716, 566));
    QList<QWidget*> sheets;
    for (const auto& page : kPages) {
        auto* sheet = new QWidget(PageControl1);
        sheet->setObjectName(QLatin1String(page[0]));
        PageControl1->addTab(sheet, QString::fromUtf8(page[1]));
        sheets << sheet;
    }
    BuildIgnitionPage(sheets[0]);
    for (const FuelMapDef& map : kFuelMapDefs) BuildMapPage(sheets[TabIndex(map.page)], map.id);
    BuildGasPage(sheets[4]);
    BuildServoPage(sheets[5]);
    BuildMiscPage(sheets[6]);
    BuildTuningPage(sheets[7]);
}

void WindowLayout::BuildLiveColumn(QWidget* central) {
    const int x = 728, w = 244;
    struct Row {
        const char* name;
        const char* text;
        int y;
    };
    // Design-time texts until the first monitor frame arrives.
    const Row labels[] = {
        {"LabelRpm", "RPM = ---", 52},
        {"LabelTpsMon", "TP= --- [%]", 94},
        {"LabelLambda", "LAMBDA= --- [mV]", 136},
        {"LabelVoda", "TW= --- [°C]", 178},
        {"LabelVzduch", "AT= --- [°]", 220},
        {"LabelPodtlak", "IAP= --- [%] ", 240},
        {"LabelTlak", "AP= --- [kPa]", 260},
        {"LabelNapeti", "U = ---[V]", 280},
        {"LabelAdvance", "Advance= --- [°]", 300},
        {"LabelCasJet14", "Inj. Time14 = --- [us]", 320},
        {"LabelCasJet23", "Inj. Time23 = --- [us]", 340},
        {"LabelCasJet14H", "Inj. Time14H = --- [us]", 360},
        {"LabelCasJet23H", "Inj. Time23H = --- [us]", 380},
        {"LabelMaxInjProcent", "Max Inj.= -- [%]", 400},
        {"LabelKorVoda", "TW correction= --- %", 462},
        {"LabelKorVzduch", "AT correction= --- %", 482},
        {"LabelKorTlak", "AP correction= --- %", 502},
        {"LabelKorSytic", "Starting corr.= --- %", 522},
        {"LabelKorNapeti", "U correction= --- us", 542},
        {"LabelPocetProgramovani", "Number of Programing: -----", 566},
    };
    for (const Row& r : labels) {
        QLabel* l = MakeLabel(central, r.name, QRect(x, r.y, w, 18), QString::fromUtf8(r.text));
        SetColour(l, ButtonFace());
    }
    central->findChild<QLabel*>(QStringLiteral("LabelPocetProgramovani"))->hide();
    struct GaugeRow {
        const char* name;
        int y;
        QColor bar;
    };
    const GaugeRow gauges[] = {
        {"CGaugeRpm", 72, kAqua},   {"CGaugeTps", 114, kAqua},  {"CGaugeLambda", 156, kAqua},
        {"CGaugeVoda", 198, kAqua}, {"CGaugeDuty", 420, kAqua},
    };
    for (const GaugeRow& g : gauges) MakeGauge(central, g.name, QRect(x, g.y, w, 16), 100, g.bar);
    // Scale under the duty gauge.
    MakeLabel(central, "LabelBarGraf1", QRect(x, 438, 40, 16), QStringLiteral("0 %"));
    auto* mid = MakeLabel(central, "LabelBarGraf2", QRect(x + w / 2 - 20, 438, 40, 16),
                          QStringLiteral("50 %"));
    mid->setAlignment(Qt::AlignHCenter);
    auto* end = MakeLabel(central, "LabelBarGraf3", QRect(x + w - 44, 438, 44, 16),
                          QStringLiteral("100 %"));
    end->setAlignment(Qt::AlignRight);
}

void WindowLayout::BuildBottom(QWidget* central) {
    LabelHlaseni = MakeLabel(central, "LabelHlaseni", QRect(4, 620, 356, 24), QString());
    QFont bold = LabelHlaseni->font();
    bold.setBold(true);
    LabelHlaseni->setFont(bold);
    SetColour(LabelHlaseni, ButtonFace());
    CGaugeProgram = MakeGauge(central, "CGaugeProgram", QRect(366, 622, 200, 20), 5, kAqua);
    CheckBoxLadeniOn = Make<QCheckBox>(central, "CheckBoxLadeniOn", QRect(576, 620, 140, 24));
    CheckBoxLadeniOn->setText(QStringLiteral("Tuning On"));
    CheckBoxLadeniOn->setAutoFillBackground(true);

    struct Row {
        const char* name;
        const char* text;
        int x, y, w;
    };
    const Row rows[] = {
        {"LabelBlocking1", "Fall sensor = ---", 4, 652, 190},
        {"LabelBlocking2", "Blocking = ---", 4, 672, 190},
        {"LabelClutchMon", "Clutch master = ---", 4, 692, 190},
        {"LabelLimiter1", "Start limiter = ---", 4, 712, 190},
        {"LabelTacho_Lambda", "Tacho/Lambda = ---", 200, 652, 200},
        {"LabelN2oEnable", "N2O = ---", 200, 672, 200},
        {"LabelSnimacCkps", "Pick-up (CKPS) - ---", 200, 692, 200},
        {"LabelSnimacCmps", "Pick-up (CMPS) - ---", 200, 712, 200},
        {"LabelPriveraPoz", "Servo desired= --- [mV]", 406, 652, 210},
        {"LabelPriveraMer", "Servo measured= --- [mV]", 406, 672, 210},
    };
    for (const Row& r : rows) {
        QLabel* l = MakeLabel(central, r.name, QRect(r.x, r.y, r.w, 18), QString::fromUtf8(r.text));
        SetColour(l, ButtonFace());
    }
    // Wide enough for the longest mismatch text with both numbers, under the lowered logo.
    LabelVersion = MakeLabel(central, "LabelVersion", QRect(406, 696, 566, 18), QString());
    LabelVersion->setFont(bold);
    LabelEeDataErr = MakeLabel(central, "LabelEeDataErr", QRect(406, 716, 310, 18),
                               QStringLiteral("Programmed data error!"));
    LabelEeDataErr->setFont(bold);
    SetColour(LabelEeDataErr, kRed);

    auto* logo = Make<QLabel>(central, "ImageLogo", QRect(728, 620, 244, 72));
    logo->setPixmap(Logo(logo->size()));

    for (int i = 1; i <= 8; ++i) {
        const QString name = QStringLiteral("LabelTest%1").arg(i);
        QLabel* l =
            MakeLabel(central, name.toLatin1().constData(), QRect(4 + (i - 1) * 121, 744, 118, 18),
                      QStringLiteral("Test%1 = ").arg(i));
        LabelTests << l;
    }
}

void WindowLayout::BuildMenu() {
    QMenuBar* bar = window_.menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    for (const MenuDef& m : kMenus) {
        QMenu* menu = bar->addMenu(QString::fromUtf8(m.caption));
        menu->setObjectName(QLatin1String(m.name));
        menu->menuAction()->setObjectName(QLatin1String(m.name));
        if (*m.hint) SetHint(menu->menuAction(), QString::fromUtf8(m.hint));
        bool first = true;
        for (const MenuItemDef& item : m.items) {
            if (m.separators && !first) menu->addSeparator();
            first = false;
            QAction* a = menu->addAction(QString::fromUtf8(item.caption));
            a->setObjectName(QLatin1String(item.name));
            if (*item.key) a->setShortcut(QKeySequence(QString::fromLatin1(item.key)));
            if (*item.hint) SetHint(a, QString::fromUtf8(item.hint));
            a->setCheckable(item.checkable);
        }
        if (QLatin1String(m.name) == QLatin1String("MenuCom")) MenuCom = menu;
    }
    bar->findChild<QAction*>(QStringLiteral("MenuTpNormal"))->setChecked(true);
}

}  // namespace fenrola
