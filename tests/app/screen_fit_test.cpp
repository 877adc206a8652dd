// The window on the screen it starts on: where the design size fits, the window keeps it and
// shows no scroll bar; on a smaller screen (run with FENROLA_TEST_SCREEN, see CMakeLists.txt) the
// frame lies inside the available area, the menu and the Read, Verify and Program buttons show,
// and every control can be scrolled into view. Stored geometry larger than the screen is placed
// inside it.
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <memory>

#include <string>
#include <string_view>
#include <vector>

#include "../session/analysis_log_fixture.h"
#include "../session/target_log_fixture.h"
#include "app/history_place_dialog.h"
#include "editor/analysis_dialog.h"
#include "editor/compare_dialog.h"
#include "editor/message_list.h"
#include "form_fixture.h"
#include "model/bike_types.h"
#include "model/image_layout.h"
#include "model/set_compare.h"
#include "viewer/log_viewer.h"

namespace fenrola {
namespace {

class ScreenFit : public testing::FormFixture {
  protected:
    void SetUp() override {
        // The test display adds the lowest row of controls.
        QFile f(config.filePath("test_ruvado.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("LLTC_KKRSUO");
    }
    void Show() {
        Create();
        form->show();
        QCoreApplication::processEvents();
        scroll = Control<QScrollArea>("ScrollBoxClient");
        client = Control<QWidget>("FormHlavClient");
        ASSERT_NE(scroll, nullptr);
        ASSERT_EQ(scroll->widget(), client);
    }
    static QRect Available() { return QGuiApplication::primaryScreen()->availableGeometry(); }
    // Whether a window at the design size, frame included, fits on the screen.
    bool DesignFits() const {
        const QSize frame = form->frameGeometry().size() - form->geometry().size();
        const QSize design(TFormHlav::kDesignWidth, TFormHlav::kDesignHeight);
        return Available().width() >= design.width() + frame.width() &&
               Available().height() >= design.height() + frame.height();
    }
    // Whether the whole control shows on the window: none of its ancestors (the scroll area's
    // viewport above all) cuts it.
    bool WholeInSight(const QWidget* w) const {
        if (!w->isVisibleTo(form.get())) return false;
        const QRect whole(w->mapTo(form.get(), QPoint()), w->size());
        QRect shown = whole;
        for (const QWidget* a = w->parentWidget(); a && a != form.get(); a = a->parentWidget())
            shown &= QRect(a->mapTo(form.get(), QPoint()), a->size());
        return form->rect().contains(shown) && shown == whole;
    }
    // The control's rectangle on the viewport.
    QRect OnViewport(const QWidget* w) const {
        return QRect(w->mapTo(scroll->viewport(), QPoint()), w->size());
    }

    QScrollArea* scroll = nullptr;
    QWidget* client = nullptr;
};

TEST_F(ScreenFit, screen_isTheOneAsked) {
#ifdef FENROLA_SMALL_SCREENS
    // The small-screen build runs only on the screens it is asked for, all below the design.
    ASSERT_TRUE(qEnvironmentVariableIsSet("FENROLA_TEST_SCREEN"));
    EXPECT_LT(Available().height(), TFormHlav::kDesignHeight);
#endif
    const QStringList asked = qEnvironmentVariable("FENROLA_TEST_SCREEN").split(QLatin1Char('x'));
    const QSize size =
        asked.size() == 2 ? QSize(asked[0].toInt(), asked[1].toInt()) : QSize(1920, 1080);
    EXPECT_EQ(QGuiApplication::primaryScreen()->geometry().size(), size);
}

TEST_F(ScreenFit, designFits_windowAtDesignSizeWithoutScrollBars) {
    Show();
    if (!DesignFits()) GTEST_SKIP() << "the screen is smaller than the design";
    EXPECT_EQ(form->size(), QSize(TFormHlav::kDesignWidth, TFormHlav::kDesignHeight));
    EXPECT_TRUE(Available().contains(form->frameGeometry()));
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
    EXPECT_EQ(client->size(), scroll->viewport()->size());
    EXPECT_EQ(client->width(), TFormHlav::kDesignWidth);
    // Every control shows where the design puts it, relative to the window's client area; the
    // message line under the page control.
    auto* result = Control<QWidget>("LabelHlaseni");
    EXPECT_EQ(result->parentWidget(), client);
    EXPECT_EQ(result->y(), Control<QWidget>("PageControl1")->geometry().bottom() + 7);
    EXPECT_FALSE(Shown("ResultStrip"));
    auto* lowest = Control<QWidget>("LabelTest8");
    EXPECT_TRUE(lowest->isVisible());
    EXPECT_TRUE(scroll->viewport()->rect().contains(OnViewport(lowest)));
}

TEST_F(ScreenFit, smallScreen_frameInsideAndMenuAndTransferButtonsShow) {
    Show();
    if (DesignFits()) GTEST_SKIP() << "the design fits this screen";
    const QRect frame = form->frameGeometry();
    EXPECT_TRUE(Available().contains(frame))
        << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    auto* menu = Control<QMenuBar>("MainMenu1");
    EXPECT_TRUE(menu->isVisible());
    EXPECT_TRUE(form->rect().contains(menu->geometry()));
    for (const char* name : {"Button1", "BitBtn2", "BitBtn1"}) {
        auto* button = Control<QWidget>(name);
        EXPECT_TRUE(button->isVisible()) << name;
        EXPECT_TRUE(WholeInSight(button)) << name;
    }
    // The client is cut, so it scrolls up and down; there is room for its scroll bar beside it.
    EXPECT_TRUE(scroll->verticalScrollBar()->isVisible());
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(form->rect().contains(QRect(scroll->mapTo(form.get(), QPoint()), scroll->size())));
}

// F7 on a netbook: the result of the transfer and the buttons that start one stay in sight
// wherever the pages are scrolled to.
TEST_F(ScreenFit, smallScreen_resultLineAndToolBarStayInSightWhileThePagesScroll) {
    Show();
    if (DesignFits()) GTEST_SKIP() << "the design fits this screen";
    ReadAndKeep();
    auto* result = Control<QLabel>("LabelHlaseni");
    ASSERT_EQ(result->text(), "Verifikace OK");
    QScrollBar* bar = scroll->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    for (const int at : {bar->minimum(), bar->maximum() / 2, bar->maximum()}) {
        SCOPED_TRACE(at);
        bar->setValue(at);
        QCoreApplication::processEvents();
        for (const char* name :
             {"LabelHlaseni", "CGaugeProgram", "Button1", "BitBtn2", "BitBtn1", "SpeedButton7"})
            EXPECT_TRUE(WholeInSight(Control<QWidget>(name))) << name;
    }
    // The client's controls still all show somewhere, the tuning switch beside the line among
    // them; nothing lies under the pinned line.
    EXPECT_TRUE(WholeInSight(scroll));
    EXPECT_FALSE(QRect(scroll->mapTo(form.get(), QPoint()), scroll->size())
                     .intersects(QRect(result->mapTo(form.get(), QPoint()), result->size())));
}

// A control larger than the viewport shows as much of itself as the viewport holds.
TEST_F(ScreenFit, everyControlOnEveryPage_canBeScrolledIntoView) {
    Show();
    auto* pages = Control<QTabWidget>("PageControl1");
    const QRect viewport = scroll->viewport()->rect();
    int checked = 0;
    for (int page = 0; page < pages->count(); ++page) {
        pages->setCurrentIndex(page);
        QCoreApplication::processEvents();
        for (QWidget* w : client->findChildren<QWidget*>()) {
            if (w->objectName().isEmpty() || !w->isVisibleTo(client)) continue;
            scroll->ensureWidgetVisible(w, 0, 0);
            const QRect r = OnViewport(w);
            EXPECT_EQ(r.intersected(viewport).size(), r.size().boundedTo(viewport.size()))
                << pages->widget(page)->objectName().toStdString() << " "
                << w->objectName().toStdString() << " at " << r.x() << "," << r.y() << " "
                << r.width() << "x" << r.height();
            ++checked;
        }
    }
    // The test display's row is among them.
    EXPECT_TRUE(Control<QWidget>("LabelTest8")->isVisibleTo(client));
    EXPECT_GT(checked, 0);
}

TEST_F(ScreenFit, storedGeometryLargerThanTheScreen_placedInsideIt) {
    struct Case {
        const char* what;
        QRect stored;
    };
    const Case cases[] = {
        {"a desktop's design-size window", QRect(300, 150, 976, 858)},
        {"a maximised desktop window", QRect(0, 0, 1920, 1150)},
        {"a window on the far side of a wide desktop", QRect(1200, 500, 1280, 1024)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile f(config.filePath("Fenrola04.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[FORM_HLAV]\nLeft=%1\nTop=%2\nWidth=%3\nHeight=%4\n")
                    .arg(c.stored.x())
                    .arg(c.stored.y())
                    .arg(c.stored.width())
                    .arg(c.stored.height())
                    .toUtf8());
        f.close();
        Show();
        const QRect frame = form->frameGeometry();
        EXPECT_TRUE(Available().contains(frame))
            << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
        // What fits stays as stored.
        const QSize margins = frame.size() - form->size();
        if (Available().contains(QRect(c.stored.topLeft(), c.stored.size() + margins))) {
            EXPECT_EQ(form->pos(), c.stored.topLeft());
            EXPECT_EQ(form->size(), c.stored.size());
        }
        form.reset();
    }
}

// The top of the Ignition page in the tool's own font: the unit's name (30 characters, as wide as
// they come), its date and time, the file caption in each language, each whole in its label, and
// no two of these controls overlapping.
TEST_F(ScreenFit, ignitionPageTop_identityAndFileCaptionWholeInEveryLanguage) {
    const QFont before = QApplication::font();
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 8));
    const char* const top[] = {"ComboBoxBike", "LabelVerze1", "LabelVerze2",
                               "LabelVerze3",  "LabelFile1",  "LabelFile2"};
    const auto whole = [](const QLabel* label) {
        const QRect room = label->contentsRect();
        const QRect needed =
            label->fontMetrics().boundingRect(room, int(label->alignment()), label->text());
        EXPECT_TRUE(room.contains(needed))
            << label->objectName().toStdString() << " '" << label->text().toStdString() << "' "
            << needed.width() << "x" << needed.height() << " in " << room.width() << "x"
            << room.height();
    };
    for (char wide : {'W', 'M', '@'}) {
        for (const char* language : {"CESKY", "ENGLISH", "DEUTSCH"}) {
            SCOPED_TRACE(std::string(language) + " " + wide);
            for (int i = 0; i < 30; ++i) unit.memory()[16 + i] = static_cast<std::uint8_t>(wide);
            unit.memory()[4] = 28;  // two-digit day, month and hour: the widest date and time
            unit.memory()[5] = 51;
            unit.memory()[7] = 20;
            Create({QString::fromLatin1(language)});
            form->findChild<QAction*>(QStringLiteral("MenuRead"))->trigger();
            Tick(30);
            ASSERT_EQ(Control<QLabel>("LabelVerze1")->text(), QString(30, QLatin1Char(wide)));
            ASSERT_EQ(Control<QLabel>("LabelVerze2")->text().size(), 10);
            for (const char* name : {"LabelVerze1", "LabelVerze2", "LabelVerze3", "LabelFile1"})
                whole(Control<QLabel>(name));
            for (const char* a : top) {
                for (const char* b : top) {
                    if (std::string_view(a) >= std::string_view(b)) continue;
                    EXPECT_FALSE(
                        Control<QWidget>(a)->geometry().intersects(Control<QWidget>(b)->geometry()))
                        << a << " overlaps " << b;
                }
            }
            form.reset();
        }
    }
    QApplication::setFont(before);
}

// The log analysis of a controller's log: inside the screen, every caption and the limits' boxes
// whole, the wrapped texts given their height, and each line of every table cell within its
// column and its row (the table scrolls rather than cut them).
TEST_F(ScreenFit, analysisDialog_insideTheScreenWithCaptionsAndCellTextsWhole) {
    const ParameterImage image = analysis_fixture::MixedRideImage();
    // A cell limited far from its target and a cell of few samples: the longest texts, and
    // the cells around estimated from them.
    target_fixture::Row limited;
    limited.lambdaWb = 1.4;
    std::vector<target_fixture::Row> rows = target_fixture::Held(limited, 100);
    target_fixture::Row few = limited;
    few.rpm = 5000;
    target_fixture::Hold(rows, few, 10000, 5);
    const auto log =
        std::make_shared<const RideLogTable>(ReadRideLogText(target_fixture::TargetLog(rows)));
    for (int language : {kCzech, kEnglish, kGerman}) {
        SCOPED_TRACE(language);
        AnalysisDialog dialog(language, log, image, DefaultTargets());
        dialog.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.Analysing(); }, 10000));
        QCoreApplication::processEvents();
        EXPECT_TRUE(Available().contains(dialog.frameGeometry()))
            << dialog.frameGeometry().width() << "x" << dialog.frameGeometry().height();
        for (const QLabel* label : dialog.findChildren<QLabel*>()) {
            const std::string text = label->text().toStdString();
            if (label->wordWrap()) {
                EXPECT_GE(label->height(), label->heightForWidth(label->width())) << text;
            } else {
                EXPECT_GE(label->width(), label->sizeHint().width()) << text;
            }
        }
        for (const QWidget* w : dialog.findChildren<QWidget*>()) {
            if (!qobject_cast<const QAbstractButton*>(w) && !qobject_cast<const QSpinBox*>(w))
                continue;
            EXPECT_GE(w->width(), w->minimumSizeHint().width()) << w->objectName().toStdString();
            EXPECT_TRUE(dialog.rect().contains(QRect(w->mapTo(&dialog, QPoint()), w->size())))
                << w->objectName().toStdString();
        }
        auto* table = dialog.findChild<QTableWidget*>(QStringLiteral("TableAnalysis"));
        ASSERT_NE(table, nullptr);
        const QFontMetrics metrics(table->font());
        int filled = 0;
        for (int r = 0; r < table->rowCount(); ++r) {
            for (int c = 0; c < table->columnCount(); ++c) {
                const QStringList lines = table->item(r, c)->text().split(QLatin1Char('\n'));
                if (lines.join(QString()).isEmpty()) continue;
                ++filled;
                EXPECT_GE(table->rowHeight(r), lines.size() * metrics.lineSpacing());
                for (const QString& line : lines)
                    EXPECT_LE(metrics.horizontalAdvance(line) + 6, table->columnWidth(c))
                        << line.toStdString();
            }
        }
        // Every cell the analysis says something of shows it.
        int told = 0;
        for (const TargetCell& cell : dialog.Analysis().cells)
            if (cell.verdict != TargetVerdict::Unvisited) ++told;
        EXPECT_GT(told, 2);
        EXPECT_EQ(filled, told);
    }
}

// Every dialog of the window on the screen it is asked on: inside the available area, not squeezed
// below its layout's minimum, and each button outside a scrolling list whole in sight, in each
// language; with lists long enough to need more room than a netbook has.
TEST_F(ScreenFit, everyDialog_insideTheScreenWithItsButtonsInSight) {
    const auto fits = [this](QWidget& dialog) {
        SCOPED_TRACE(dialog.objectName().toStdString());
        dialog.show();
        QCoreApplication::processEvents();
        const QRect frame = dialog.frameGeometry();
        EXPECT_TRUE(Available().contains(frame))
            << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
        EXPECT_GE(dialog.width(), dialog.minimumSizeHint().width());
        EXPECT_GE(dialog.height(), dialog.minimumSizeHint().height());
        int buttons = 0;
        for (const QAbstractButton* b : dialog.findChildren<QAbstractButton*>()) {
            if (!b->isVisibleTo(&dialog)) continue;
            bool in_list = false;
            for (const QWidget* a = b->parentWidget(); a && a != &dialog; a = a->parentWidget())
                in_list = in_list || qobject_cast<const QAbstractScrollArea*>(a);
            if (in_list) continue;
            const QRect whole(b->mapTo(&dialog, QPoint()), b->size());
            QRect shown = whole;
            for (const QWidget* a = b->parentWidget(); a && a != &dialog; a = a->parentWidget())
                shown &= QRect(a->mapTo(&dialog, QPoint()), a->size());
            EXPECT_TRUE(dialog.rect().contains(shown) && shown == whole)
                << b->objectName().toStdString() << " '" << b->text().toStdString() << "'";
            ++buttons;
        }
        EXPECT_GT(buttons, 0) << dialog.objectName().toStdString();
    };
    ParameterImage a{};
    a[kBike] = 12;
    LoadDefaults(a);
    ParameterImage b{};
    b[kBike] = 3;
    LoadDefaults(b);
    for (int i = 0; i < kMapColumns * kMapRows; ++i) b[kJetTp + i] = static_cast<std::uint8_t>(i);
    MessageList messages;
    for (std::size_t i = 0; i < MessageList::kLimit; ++i)
        messages.Add(QStringLiteral("Chyba čtení! COM 1 /dev/ttyUSB0 – ") + QString(60, 'W'));
    for (int language : {kCzech, kEnglish, kGerman}) {
        SCOPED_TRACE(language);
        CompareDialog compare(language, CompareSets(a, b), QStringLiteral("workshop-set.ign"),
                              QStringLiteral("unit.ign"), dialogs);
        fits(compare);
        MessageListDialog list(language, messages);
        fits(list);
        HistoryPlaceDialog place(language,
                                 QStringLiteral("postgresql://workshop@history.example:5432/"
                                                "fenrola04_sets_of_every_bench"),
                                 QString(), config.path());
        fits(place);
        Create();
        ReadAndKeep();  // a history with an event in it, kept before the window reads it
        ASSERT_TRUE(form->findChild<QAction*>(QStringLiteral("MenuHistory")));
        form->findChild<QAction*>(QStringLiteral("MenuHistory"))->trigger();
        ASSERT_NE(form->HistoryView().Dialog(), nullptr);
        SettleHistory();
        fits(*form->HistoryView().Dialog());
        form.reset();
    }
}

// The log viewer too: inside the screen, and every channel's caption whole in each language.
TEST_F(ScreenFit, logViewer_insideTheScreenWithEveryChannelCaptionWhole) {
    for (int language : {kCzech, kEnglish, kGerman}) {
        SCOPED_TRACE(language);
        LogViewer viewer(language);
        viewer.show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(Available().contains(viewer.frameGeometry()))
            << viewer.frameGeometry().width() << "x" << viewer.frameGeometry().height();
        auto* channels = viewer.findChild<QListWidget*>(QStringLiteral("Channels"));
        ASSERT_NE(channels, nullptr);
        EXPECT_FALSE(channels->horizontalScrollBar()->isVisible());
        for (int i = 0; i < channels->count(); ++i) {
            const QRect shown = channels->visualItemRect(channels->item(i));
            EXPECT_LE(shown.left() + channels->sizeHintForColumn(0), channels->viewport()->width())
                << channels->item(i)->text().toStdString();
        }
    }
}

}  // namespace
}  // namespace fenrola
