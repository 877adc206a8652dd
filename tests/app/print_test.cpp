// Printing: the print mode hides exactly the editing and live controls and all tabs but the
// active one, and shows them again; a print goes into a PDF file when asked (or when there is no
// printer) with the date-and-time header in the message area, and afterwards the TP map 23
// adjusters stay hidden in coupled mode; every up-down of the description and the hand-listed
// controls go while printing, the settings' check boxes and the values stay. The printed picture
// is the window as it shows at the design size, also when the window is smaller and scrolls.
#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>

#include "app/page_printer.h"
#include "editor/colours.h"
#include "editor/editor.h"
#include "editor/printing.h"
#include "editor/up_down.h"
#include "form_fixture.h"
#include "model/image_layout.h"
#include "model/parameters.h"

namespace fenrola {
namespace {

class Printing : public testing::FormFixture {
  protected:
    bool VisibleIn(const char* name, const char* ancestor) {
        return Control<QWidget>(name)->isVisibleTo(Control<QWidget>(ancestor));
    }
    WindowPicture Picture() {
        return WindowPicture{form.get(), Control<QScrollArea>("ScrollBoxClient"),
                             QSize(TFormHlav::kDesignWidth, TFormHlav::kDesignHeight),
                             Control<QWidget>("ToolBarStrip")};
    }
    // What a print draws, on an image of the picture's size.
    QImage Drawn() {
        const WindowPicture picture = Picture();
        QImage image(picture.Size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        picture.Render(painter);
        return image;
    }
    // The window's own picture, as printing drew it when the window was never smaller.
    QImage Rendered() {
        QImage image(form->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        form->render(&image);
        return image;
    }
};

TEST_F(Printing, picture_atTheDesignSize_isTheWindowItself) {
    Create();
    form->show();
    QCoreApplication::processEvents();
    ASSERT_EQ(form->size(), QSize(TFormHlav::kDesignWidth, TFormHlav::kDesignHeight));
    // With the editing controls shown, and stripped for printing.
    for (const bool editing : {true, false}) {
        ApplyPrintMode(form.get(), editing);
        const QImage drawn = Drawn();
        EXPECT_EQ(drawn.size(), form->size());
        EXPECT_TRUE(drawn == Rendered()) << "editing controls " << editing;
    }
}

TEST_F(Printing, picture_ofAWindowLowerThanTheDesign_holdsTheWholeClient) {
    Create();
    form->show();
    QCoreApplication::processEvents();
    ApplyPrintMode(form.get(), false);
    const QImage design = Drawn();
    form->resize(TFormHlav::kDesignWidth, 560);
    QCoreApplication::processEvents();
    auto* scroll = Control<QScrollArea>("ScrollBoxClient");
    ASSERT_TRUE(scroll->verticalScrollBar()->isVisible());
    // Scrolled down a little, as a technician leaves it.
    scroll->verticalScrollBar()->setValue(40);
    const QImage small = Drawn();
    EXPECT_EQ(small.size(), QSize(TFormHlav::kDesignWidth, TFormHlav::kDesignHeight));
    EXPECT_TRUE(small == design);
    // The bottom rows lie below the shrunk window yet inside the picture.
    auto* bottom = Control<QWidget>("LabelPriveraMer");
    EXPECT_GT(bottom->mapTo(form.get(), QPoint()).y(), form->height());
    ApplyPrintMode(form.get(), true);
}

TEST_F(Printing, printMode_hidesEditingControlsAndOtherTabsThenShowsThemAgain) {
    Create();
    auto* pages = Control<QTabWidget>("PageControl1");
    pages->setCurrentIndex(3);
    struct Where {
        const char* name;
        const char* ancestor;
    };
    const Where hidden[] = {
        {"GroupBoxToolBar", "FormHlav"},       {"CGaugeRpm", "FormHlav"},
        {"LabelSpojeni", "FormHlav"},          {"ImageLogo", "FormHlav"},
        {"UpDown160", "TabSheet_Iap"},         {"CSpinButton11", "TabSheet_Iap"},
        {"UpDownIapToTps", "TabSheet_Iap"},    {"BitBtnJetIapPlus", "TabSheet_Iap"},
        {"UpDownOmez1", "TabSheet_Ign"},       {"CheckBoxExtMonitor", "TabSheet5"},
        {"UpDownLadeniCas", "GroupBoxLadeni"}, {"UpDownRpmPriv3", "GroupBoxPrivera"}};
    const Where kept[] = {{"Edit160", "TabSheet_Iap"},
                          {"EditOmez1", "TabSheet_Ign"},
                          {"LabelIap1", "TabSheet_Iap"},
                          {"LabelRpm", "FormHlav"}};
    ApplyPrintMode(form.get(), false);
    for (const Where& w : hidden) {
        if (QLatin1String(w.name) == QLatin1String("LabelSpojeni"))
            continue;  // shown or not by the tick
        EXPECT_FALSE(VisibleIn(w.name, w.ancestor)) << w.name;
    }
    EXPECT_TRUE(Control<QWidget>("LabelSpojeni")->isHidden());
    for (const Where& w : kept) EXPECT_TRUE(VisibleIn(w.name, w.ancestor)) << w.name;
    for (int i = 0; i < pages->count(); ++i) EXPECT_EQ(pages->isTabVisible(i), i == 3) << i;
    for (QLabel* l : form->EditorPart().GridLabels()) EXPECT_EQ(Colour(l), kWhite);
    ApplyPrintMode(form.get(), true);
    for (const Where& w : hidden) EXPECT_TRUE(VisibleIn(w.name, w.ancestor)) << w.name;
    for (int i = 0; i < pages->count(); ++i) EXPECT_TRUE(pages->isTabVisible(i)) << i;
}

QStringList Numbered(const char* prefix, int first, int last, const char* suffix = "") {
    QStringList names;
    for (int k = first; k <= last; ++k)
        names << QLatin1String(prefix) + QString::number(k) + QLatin1String(suffix);
    return names;
}

// Every up-down of the description, the controls listed by hand that must go (the grid up-downs,
// the spin buttons, the extended-monitor box and the adjusting buttons among them) are hidden
// while printing and shown afterwards; the setting check boxes, edit boxes and row captions stay.
TEST_F(Printing, printMode_hidesEveryUpDownAndTheListedControls_keepsSettingsAndValues) {
    Create();
    QStringList hidden;
    QStringList kept;
    for (const ParameterDef& def : Parameters()) {
        for (int e = 0; e < def.count && def.control == ControlKind::kUpDown; ++e) {
            hidden << QString::fromStdString(ControlName(def, e));
            kept << QString::fromStdString(EditName(def, e));
        }
    }
    hidden << Numbered("UpDown", 1, 20) << Numbered("UpDownRpmTps", 1, 10)
           << Numbered("UpDownRpmTps", 1, 10, "i") << Numbered("UpDownRpmIap", 1, 10)
           << Numbered("UpDown", 50, 149) << Numbered("UpDown", 50, 149, "i")
           << Numbered("UpDown", 160, 259) << Numbered("UpDownRpmPriv", 1, 10)
           << Numbered("UpDownNapPriv", 1, 10) << Numbered("CSpinButton", 1, 20)
           << Numbered("CSpinButton", 1, 10, "i")
           << QStringList{"UpDownLadeniCas",   "UpDownVoda_10",    "UpDownSyticKorekce0",
                          "UpDownOmez1",       "UpDownIapToTps",   "CheckBoxExtMonitor",
                          "BitBtnIgnPlus",     "CheckBoxIgnAll",   "BitBtnJetTpsMinusi",
                          "CheckBoxJetIapAll", "BitBtnServoMinus", "CheckBoxPrivAll",
                          "BitBtnTps0",        "BitBtnTps100",     "CGaugeDuty",
                          "StatusBar1",        "ImageLogo",        "LabelBarGraf3"};
    kept << Numbered("LabelTps", 1, 10) << Numbered("LabelTps", 1, 10, "i")
         << Numbered("LabelIap", 1, 10)
         << QStringList{"CheckBox6",          "CheckBoxGas",        "CheckBoxAktBlok1",
                        "CheckBoxBlokEnable", "CheckBoxAktClutch",  "CheckBoxAktLimiter1",
                        "CheckBoxAktRpm",     "CheckBoxPrivEnable", "CheckBoxTempDisplay",
                        "ComboBoxBike",       "CheckBoxProgHned"};
    auto control = [&](const QString& name) {
        QWidget* w = form->findChild<QWidget*>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    };
    for (const bool print_mode : {false, true}) {
        ApplyPrintMode(form.get(), print_mode);
        for (const QString& name : hidden) {
            if (QWidget* w = control(name)) {
                EXPECT_EQ(w->isHidden(), !print_mode) << name.toStdString();
            }
        }
        for (const QString& name : kept) {
            if (QWidget* w = control(name)) {
                EXPECT_FALSE(w->isHidden()) << name.toStdString();
            }
        }
    }
}

// The hand list names controls that exist, each once: a misspelt name would leave its control on
// the printed page unnoticed.
TEST_F(Printing, everyNameHiddenWhilePrinting_namesOneControlOfTheWindow) {
    Create();
    const QStringList names = HiddenWhilePrinting();
    const QStringList by_hand = {
        "StatusBar1",         "ImageLogo",         "GroupBoxToolBar",    "LabelSpojeni",
        "LabelBarGraf1",      "LabelBarGraf2",     "LabelBarGraf3",      "CGaugeRpm",
        "CGaugeTps",          "CGaugeLambda",      "CGaugeVoda",         "CGaugeDuty",
        "BitBtnIgnMinus",     "BitBtnIgnPlus",     "CheckBoxIgnAll",     "BitBtnJetTpsMinus",
        "BitBtnJetTpsPlus",   "CheckBoxJetTpsAll", "BitBtnJetTpsMinusi", "BitBtnJetTpsPlusi",
        "CheckBoxJetTpsAlli", "BitBtnJetIapMinus", "BitBtnJetIapPlus",   "CheckBoxJetIapAll",
        "BitBtnServoMinus",   "BitBtnServoPlus",   "CheckBoxPrivAll",    "BitBtnTps0",
        "BitBtnTps100"};
    for (const QString& name : by_hand) EXPECT_TRUE(names.contains(name)) << name.toStdString();
    for (const QString& name : names) {
        EXPECT_EQ(form->findChildren<QWidget*>(name).size(), 1) << name.toStdString();
    }
}

TEST_F(Printing, print_toPdfWithHeaderAndCoupledAdjustersHiddenAfterwards) {
    struct Case {
        const char* language;
        const char* header;
    };
    const Case cases[] = {{"CESKY", "Datum a čas tisku:  "},
                          {"ENGLISH", "Date and Time of printing:  "},
                          {"DEUTSCH", "Date and Time of printing:  "}};
    for (const Case& c : cases) {
        const QString pdf = config.filePath(QStringLiteral("print-%1.pdf").arg(c.language));
        print_pdf = pdf;
        Create({c.language});
        ASSERT_EQ(form->Image()[kTpsMode], 1);  // the defaults couple the maps
        Control<QTabWidget>("PageControl1")->setCurrentIndex(2);
        Control<QLabel>("LabelHlaseni")->setText("Verify OK");
        form->findChild<QAction*>("MenuPrint")->trigger();
        QFile file(pdf);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.language;
        EXPECT_TRUE(file.read(5) == "%PDF-");
        EXPECT_GT(file.size(), 10000);
        EXPECT_TRUE(
            Control<QLabel>("LabelHlaseni")->text().startsWith(QString::fromUtf8(c.header)));
        EXPECT_TRUE(Shown("LabelHlaseni"));
        EXPECT_FALSE(Shown("CGaugeProgram"));
        EXPECT_EQ(form->SessionPart().MessageLifetime(), 200);
        EXPECT_EQ(form->PagePrint().LastPrint(), pdf);
        EXPECT_TRUE(Control<QLabel>("LabelHlaseni")->text().endsWith("PDF: " + pdf));  // says where
        EXPECT_FALSE(VisibleIn("UpDown50i", "GroupBoxTpsi"));
        EXPECT_FALSE(VisibleIn("CSpinButton1i", "GroupBoxTpsi"));
        EXPECT_TRUE(VisibleIn("UpDown50", "GroupBoxTps"));
        EXPECT_TRUE(VisibleIn("GroupBoxToolBar", "FormHlav"));
        for (int i = 0; i < 8; ++i)
            EXPECT_TRUE(Control<QTabWidget>("PageControl1")->isTabVisible(i));
    }
}

}  // namespace
}  // namespace fenrola
