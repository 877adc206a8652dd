// The parameter sheet: values written as the editor's controls write them (hand-computed cases at
// the ranges, the digit grouping, check boxes as yes / no in each language); every parameter
// element the editor shows stands on the sheet under a caption, map cells under their row's
// caption and their column's speed, runs of values under their points; the facts (file, unit,
// type, map mode, date) in the three languages; every text escaped, the note kept as typed; and
// the sheet printed into a PDF file, one page or more as its length asks.
#include <gtest/gtest.h>
#include <QAbstractTextDocumentLayout>
#include <QDate>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QLocale>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>

#include <map>
#include <string>
#include <tuple>
#include <utility>

#include "editor/captions.h"
#include "editor/parameter_sheet.h"
#include "lang/texts.h"
#include "link/qt_text.h"
#include "model/bike_types.h"
#include "model/fuel_maps.h"
#include "model/image_layout.h"
#include "model/parameters.h"

namespace fenrola {
namespace {

class ParameterSheetTest : public ::testing::Test {
  protected:
    void SetUp() override {
        QLocale::setDefault(QLocale::c());  // "1,000" whatever the machine says
        image[kBike] = 12;
        LoadDefaults(image);
    }
    void TearDown() override { QLocale::setDefault(saved_locale_); }

    SheetInput Input(int language = kEnglish) const {
        SheetInput input;
        input.image = &image;
        input.file = QStringLiteral("/home/dilna/zakaznik/gsxr600.ign");
        input.when = QDateTime(QDate(2026, 12, 14), QTime(7, 5));
        input.note = QStringLiteral("Customer: J. Novák");
        input.language = language;
        return input;
    }
    static const ParameterDef& Def(const char* name) { return *FindParameter(name); }
    static std::string S(const QString& text) { return text.toStdString(); }

    const QLocale saved_locale_;
    ParameterImage image{};
};

TEST_F(ParameterSheetTest, shownValue_isTheControlsTextForTheStoredByte) {
    const struct {
        const char* parameter;
        int element;
        std::uint8_t byte;
        int language;
        const char* shown;
    } cases[] = {
        {"LIMITER1", 0, 150, kEnglish, "15,000"},
        {"LIMITER1", 0, 9, kEnglish, "999"},            // 900 rpm shows the up-down's minimum
        {"TPS.0", 0, 10, kEnglish, "300"},              // 100 mV: the minimum 300
        {"TPS.100", 0, 210, kEnglish, "4,600"},         // 2500 + 10 * 210
        {"TPS.100", 0, 250, kEnglish, "4,600"},         // 5000 mV held to 4600
        {"TPS.100", 0, 0, kEnglish, "2,500"},           //
        {"CHOKE.correction", 0, 150, kEnglish, "250"},  // 100 + byte
        {"NAP_PRIV", 3, 5, kEnglish, "100"},            // 20 mV a step
        {"ACCEL.size", 0, 84, kEnglish, "2,520"},       // 30 us a step
        {"RPM_ADV", 9, 205, kEnglish, "20,500"},        // the last point reaches 21000
        {"RPM_ADV", 8, 205, kEnglish, "20,100"},        // the others 20100
        {"TUNING.time", 0, 10, kEnglish, "1,000"},
        {"JET_IAP", 47, 250, kEnglish, "250"},
        {"N2O.enable", 0, 7, kEnglish, "yes"},  // any byte but 0 is on
        {"N2O.enable", 0, 0, kEnglish, "no"},
        {"RPM2", 0, 1, kCzech, "ano"},
        {"RPM2", 0, 0, kGerman, "nein"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(S(ShownValue(Def(c.parameter), c.element, c.byte, c.language)), c.shown)
            << c.parameter << "[" << c.element << "] = " << int(c.byte);
    }
}

// How often each parameter element stands on a sheet.
std::map<std::pair<const ParameterDef*, int>, int> Occurrences(const SheetContent& sheet) {
    std::map<std::pair<const ParameterDef*, int>, int> found;
    const auto note = [&](const SheetCell& cell) {
        if (cell.def) ++found[{cell.def, cell.element}];
    };
    for (const SheetSection& section : sheet.sections) {
        for (const SheetTable& table : section.tables) {
            for (const SheetCell& cell : table.header) note(cell);
            for (const auto& row : table.rows)
                for (const SheetCell& cell : row) note(cell);
        }
    }
    return found;
}

TEST_F(ParameterSheetTest, everyElementTheEditorShows_standsOnTheSheetOnceUnderACaption) {
    for (int language : {kCzech, kEnglish, kGerman}) {
        const SheetContent sheet = BuildSheet(Input(language));
        const auto occurrences = Occurrences(sheet);
        for (const ParameterDef& def : Parameters()) {
            const bool shown = InImage(def) && def.control != ControlKind::kNone;
            for (int e = 0; e < def.count; ++e) {
                const auto place = sheet.Find(def, e);
                if (!shown) {
                    EXPECT_FALSE(place) << def.name << " is not the editor's to show";
                    continue;
                }
                const auto count = occurrences.find({&def, e});
                EXPECT_EQ(count == occurrences.end() ? 0 : count->second, 1)
                    << def.name << "[" << e << "]";
                ASSERT_TRUE(place) << def.name << "[" << e << "] language " << language;
                const std::uint8_t byte = image[ElementIndex(def, e)];
                const auto& cell = place->header ? place->table->header[place->column]
                                                 : place->table->rows[place->row][place->column];
                EXPECT_EQ(cell.text, ShownValue(def, e, byte, language)) << def.name << e;
                if (!place->header) {
                    const QString caption = place->table->rows[place->row][0].text;
                    EXPECT_FALSE(caption.trimmed().isEmpty()) << def.name;
                    EXPECT_NE(caption, Q(def.name)) << def.name << " has no caption of its own";
                }
            }
        }
    }
}

TEST_F(ParameterSheetTest, mapCells_standUnderTheirRowsCaptionAndTheirColumnsSpeed) {
    const ParameterDef& cells = Def("JET_IAP");
    const ParameterDef& speeds = Def("RPM_JET_IAP");
    image[ElementIndex(speeds, 7)] = 123;  // 12,300 rpm
    image[ElementIndex(cells, 47)] = 231;  // row 4 (50 %), column 7
    const SheetContent sheet = BuildSheet(Input());
    const auto cell = sheet.Find(cells, 47);
    ASSERT_TRUE(cell);
    const SheetTable& table = *cell->table;
    EXPECT_EQ(&table, &sheet.sections[3].tables.front());
    EXPECT_EQ(S(sheet.sections[3].title), "IAP Map");
    EXPECT_EQ(S(table.rows[cell->row][0].text), "50%");
    EXPECT_EQ(S(table.rows[cell->row][cell->column].text), "231");
    EXPECT_EQ(S(table.header[cell->column].text), "12,300");
    EXPECT_EQ(S(table.header[0].text), "Intake pressure [%] \\ Speed [rpm]");
    const auto speed = sheet.Find(speeds, 7);
    ASSERT_TRUE(speed);
    EXPECT_TRUE(speed->header);
    EXPECT_EQ(speed->table, cell->table);
    EXPECT_EQ(speed->column, cell->column);
    // The throttle maps' rows, first and last.
    const auto first = sheet.Find(Def("JET_TPi"), 0);
    const auto last = sheet.Find(Def("JET_TPi"), 99);
    ASSERT_TRUE(first && last);
    EXPECT_EQ(S(first->table->rows[first->row][0].text), "0%");
    EXPECT_EQ(S(last->table->rows[last->row][0].text), "100%");
    EXPECT_EQ(last->column, 10u);
}

// The target lambdas follow the three maps, a table each under the map's own speeds and rows,
// with two decimals as the sheet's language writes them; a sheet without targets has none.
TEST_F(ParameterSheetTest, targets_followTheMapsInTheSheetsLanguageWithTwoDecimals) {
    TargetSet targets = DefaultTargets();
    targets.Of(FuelMap::Tp23).Set(9, 0, 874);  // 100 %, first speed: rounds to 0.87
    targets.Of(FuelMap::Iap).Set(0, 9, 1005);  // 10 %, last speed: rounds to 1.01
    image[ElementIndex(Def("RPM_JET_IAP"), 9)] = 140;
    SheetInput input = Input();
    const std::size_t without = BuildSheet(input).sections.size();
    input.targets = &targets;
    struct Case {
        int language;
        const char* section;
        const char* title;
        const char* rich;
        const char* lean;
        const char* stoich;
    };
    const Case cases[] = {
        {kEnglish, "Target lambda", "TP Map 23", "0.87", "1.01", "1.00"},
        {kCzech, "Cílová lambda", "TP mapa 23", "0,87", "1,01", "1,00"},
        {kGerman, "Ziel-Lambda", "TP Karte 23", "0,87", "1,01", "1,00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        input.language = c.language;
        const SheetContent sheet = BuildSheet(input);
        ASSERT_EQ(sheet.sections.size(), without + 1);
        const SheetSection& section = sheet.sections[4];
        EXPECT_EQ(S(sheet.sections[3].title), S(PageCaption(c.language, EditorPage::kIap)));
        EXPECT_EQ(S(section.title), c.section);
        ASSERT_EQ(section.tables.size(), 3u);
        const SheetTable& tp23 = section.tables[1];
        EXPECT_EQ(S(tp23.title), c.title);
        ASSERT_EQ(tp23.rows.size(), static_cast<std::size_t>(kMapRows));
        EXPECT_EQ(S(tp23.rows[9][0].text), "100%");
        EXPECT_EQ(S(tp23.rows[9][1].text), c.rich);
        EXPECT_EQ(S(tp23.rows[0][1].text), c.stoich);
        const SheetTable& iap = section.tables[2];
        EXPECT_EQ(S(iap.rows[0][0].text), "10%");
        EXPECT_EQ(S(iap.rows[0][10].text), c.lean);
        EXPECT_EQ(QString(iap.header[10].text).remove(QRegularExpression(QStringLiteral("\\D"))),
                  QStringLiteral("14000"));
        EXPECT_EQ(iap.header[10].text, sheet.Find(Def("RPM_JET_IAP"), 9)->table->header[10].text);
        // The map's speeds stay where the map shows them.
        EXPECT_EQ(sheet.Find(Def("RPM_JET_IAP"), 9)->table, &sheet.sections[3].tables.front());
    }
}

TEST_F(ParameterSheetTest, runsAndGroups_shareTheirTablesAsTheEditorGroupsThem) {
    const SheetContent sheet = BuildSheet(Input());
    const auto table_of = [&](const char* name, int element = 0) {
        const auto place = sheet.Find(Def(name), element);
        return place ? place->table : nullptr;
    };
    // The coolant and the air corrections under their temperatures.
    const SheetTable* temperatures = table_of("WATER_TEMP");
    ASSERT_NE(temperatures, nullptr);
    EXPECT_EQ(table_of("AIR_TEMP"), temperatures);
    ASSERT_EQ(temperatures->header.size(), 6u);
    EXPECT_EQ(S(temperatures->header[1].text), "-10 °C");
    EXPECT_EQ(S(temperatures->header[5].text), "110 °C");
    // The advance curve's speeds and advances under the points 1..10.
    const SheetTable* curve = table_of("RPM_ADV");
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(table_of("ADVANCE", 9), curve);
    EXPECT_EQ(S(curve->title), "Ignition curve");
    EXPECT_EQ(S(curve->header.back().text), "10");
    EXPECT_EQ(table_of("CHOKE.correction", 3), table_of("CHOKE.time"));
    // Single values with their group box's caption.
    const SheetTable* other = table_of("LIMITER1");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(S(other->title), "Other");
    EXPECT_EQ(table_of("PILOT_LIGHT"), other);
    EXPECT_EQ(S(table_of("ACT_CLUTCH")->title), "Activation by Switch on");
    EXPECT_EQ(table_of("ACT_RPM"), table_of("ACT_BLOK.fall"));
    EXPECT_NE(table_of("ACT_RPM"), other);
    // The sections follow the editor's tabs.
    ASSERT_EQ(sheet.sections.size(), 8u);
    EXPECT_EQ(S(sheet.sections[0].title), "Ignition");
    EXPECT_EQ(S(sheet.sections[2].title), "TP Map 23");
    EXPECT_EQ(S(sheet.sections[7].title), "Tuning");
}

TEST_F(ParameterSheetTest, facts_nameTheFileTheUnitTheTypeTheModeAndTheDate) {
    const auto fact = [](const SheetContent& sheet, std::size_t i) {
        return S(sheet.facts[i].second);
    };
    SheetInput input = Input();
    SheetContent sheet = BuildSheet(input);
    ASSERT_EQ(sheet.facts.size(), 5u);
    EXPECT_EQ(S(sheet.facts[0].first), "Date");
    EXPECT_NE(fact(sheet, 0).find("14 December 2026"), std::string::npos) << fact(sheet, 0);
    EXPECT_NE(fact(sheet, 0).find("07:05"), std::string::npos) << fact(sheet, 0);
    EXPECT_EQ(fact(sheet, 1), "/home/dilna/zakaznik/gsxr600.ign");
    EXPECT_EQ(fact(sheet, 2), "not read in this session");
    EXPECT_EQ(fact(sheet, 3), "Suzuki GSX-R600 01-03");
    EXPECT_EQ(fact(sheet, 4), "Coupled");
    EXPECT_NE(S(sheet.footer).find("gsxr600.ign"), std::string::npos);

    input.unit_version = QStringLiteral("FNR07");
    input.unit_date = QStringLiteral(" 7.03.2003");
    input.unit_time = QStringLiteral("09:05");
    input.file.clear();
    EXPECT_EQ(fact(BuildSheet(input), 2), "FNR07, program of 7.03.2003 09:05");
    EXPECT_EQ(fact(BuildSheet(input), 1), "the set is not from a file");

    const struct {
        std::uint8_t bike, mode;
        int language;
        const char *type, *mode_text, *date;
    } cases[] = {
        {25, 0, kCzech, "Harley", "Oddělený", "prosince 2026"},
        {40, 2, kGerman, "keiner (Code 40)", "TP14->TP23", "14. Dezember 2026"},
        {0, 3, kEnglish, "Aprilia RSV MILLE 98-", "TP23->TP14", "14 December 2026"},
        {3, 9, kEnglish, "Honda CBR 600 RR 03-", "9", "2026"},
    };
    for (const auto& c : cases) {
        image[kBike] = c.bike;
        image[kTpsMode] = c.mode;
        sheet = BuildSheet(Input(c.language));
        EXPECT_EQ(fact(sheet, 3), c.type);
        EXPECT_EQ(fact(sheet, 4), c.mode_text);
        EXPECT_NE(fact(sheet, 0).find(c.date), std::string::npos) << fact(sheet, 0);
    }
}

TEST_F(ParameterSheetTest, texts_areEscapedAndTheNoteKeepsItsLines) {
    SheetInput input = Input();
    input.note = QStringLiteral("<b>&</b> new chain\n  second line");
    input.file = QStringLiteral("/tmp/a<b>&c.ign");
    const SheetContent sheet = BuildSheet(input);
    const QString html = SheetHtml(sheet);
    EXPECT_FALSE(html.contains(QStringLiteral("<b>&</b>")));
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;b&gt;&amp;&lt;/b&gt; new chain")));
    EXPECT_TRUE(html.contains(QStringLiteral("/tmp/a&lt;b&gt;&amp;c.ign")));
    const auto document = SheetDocument(sheet);
    const QString text = document->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("<b>&</b> new chain\n  second line"))) << S(text);
    EXPECT_TRUE(text.contains(QStringLiteral("/tmp/a<b>&c.ign")));
    // Nothing of it became bold, and every value of the set is text of the document.
    EXPECT_FALSE(text.contains(QStringLiteral("&amp;")));
    for (const SheetSection& section : sheet.sections)
        for (const SheetTable& table : section.tables)
            for (const auto& row : table.rows)
                for (const SheetCell& cell : row)
                    EXPECT_TRUE(text.contains(cell.text)) << S(cell.text);
}

TEST_F(ParameterSheetTest, headingWithTooLittleRoomUnderIt_startsTheNextPage) {
    constexpr double kRoom = 40;
    const auto heading_top = [&](double room_left) {
        QTextDocument document;
        QString html;
        for (int i = 0; i < 12; ++i) html += QStringLiteral("<p>line %1</p>").arg(i);
        html += QStringLiteral("<h2>Heading</h2><p>what it heads</p>");
        document.setHtml(html);
        document.setPageSize(QSizeF(300, 100000));
        const QTextBlock heading = document.findBlockByNumber(12);
        EXPECT_EQ(heading.blockFormat().headingLevel(), 2);
        const QRectF at = document.documentLayout()->blockBoundingRect(heading);
        // A page that ends room_left below the heading.
        const double page = at.bottom() + room_left;
        document.setPageSize(QSizeF(300, page));
        const double before = document.documentLayout()->blockBoundingRect(heading).top();
        KeepTogetherOnPages(document, kRoom);
        const double after = document.documentLayout()->blockBoundingRect(heading).top();
        return std::make_tuple(before, after, page);
    };
    {
        const auto [before, after, page] = heading_top(kRoom / 2);
        EXPECT_LT(before, page);
        EXPECT_GE(after, page) << "left at the foot of the first page";
    }
    {
        const auto [before, after, page] = heading_top(kRoom * 2);
        EXPECT_EQ(after, before) << "moved though it had room";
        EXPECT_LT(after, page);
    }
}

// A short table is not torn apart at a page's foot: the advance curve's speeds on one page and
// its degrees on the next read as two tables. It moves whole to the next page, and a heading right
// before it goes along; a table taller than a page runs on as it must.
TEST_F(ParameterSheetTest, tableThatWouldRunOntoTheNextPage_startsItWithTheHeadingBeforeIt) {
    const struct {
        const char* what;
        int lines;  // before the table
        bool heading;
        int rows;
        double page_ends;  // where the page ends, in heights of the table below its top
        bool moved;
    } cases[] = {
        {"fits above the foot", 12, false, 2, 1.5, false},
        {"a two-row table split", 12, false, 2, 0.6, true},
        {"its heading goes along", 12, true, 2, 0.6, true},
        {"a long table split", 12, false, 12, 0.5, true},
        {"taller than a page", 12, false, 80, 0.5, false},
        // Heading and table do not fit on any page: the table stays under its heading.
        {"under a heading at the top of the page", 0, true, 12, 0.95, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTextDocument document;
        QString html;
        for (int i = 0; i < c.lines; ++i) html += QStringLiteral("<p>line %1</p>").arg(i);
        if (c.heading) html += QStringLiteral("<h2>Heading</h2>");
        html += QStringLiteral("<table border=\"1\">");
        for (int r = 0; r < c.rows; ++r)
            html += QStringLiteral("<tr><th>row %1</th><td>1,000</td><td>2,000</td></tr>").arg(r);
        html += QStringLiteral("</table><p>after</p>");
        document.setHtml(html);
        document.setPageSize(QSizeF(300, 100000));
        ASSERT_EQ(document.rootFrame()->childFrames().size(), 1);
        QTextFrame* table = document.rootFrame()->childFrames().front();
        QAbstractTextDocumentLayout* layout = document.documentLayout();
        const QRectF at = layout->frameBoundingRect(table);
        const double page = at.top() + c.page_ends * at.height();
        document.setPageSize(QSizeF(300, page));
        const double before = layout->frameBoundingRect(table).top();
        KeepTogetherOnPages(document, 0);
        const double after = layout->frameBoundingRect(table).top();
        if (!c.moved) {
            EXPECT_EQ(after, before);
            continue;
        }
        EXPECT_GE(after, page) << "split at the foot of the first page";
        EXPECT_LE(layout->frameBoundingRect(table).bottom(), 2 * page) << "split on the next";
        if (c.heading) {
            const QTextBlock heading = document.findBlockByNumber(c.lines);
            ASSERT_EQ(heading.blockFormat().headingLevel(), 2);
            EXPECT_GE(layout->blockBoundingRect(heading).top(), page) << "left behind";
        }
    }
}

// The foot line: the sheet's title, the file and the date at the left, the page at the right. A
// long file name is shortened in the middle rather than written over the page number.
TEST_F(ParameterSheetTest, footLine_leavesThePageNumberRoom) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(9);
    const QFontMetricsF metrics(font);
    const QString page = QStringLiteral("Page 12 of 12");
    const QString date = QStringLiteral(" – 12/14/26");
    const struct {
        const char* what;
        QString file;
        bool shortened;
    } cases[] = {
        {"a plain name", QStringLiteral("gsxr600.ign"), false},
        {"a long name", QString(150, QLatin1Char('y')) + QStringLiteral(".ign"), true},
        {"a long name with blanks and odd characters",
         QStringLiteral("Novák & syn <dílna> ").repeated(8) + QStringLiteral(".ign"), true},
    };
    constexpr double kWidth = 680;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString left = QStringLiteral("Parameter sheet – ") + c.file + date;
        const QString fitted = FootLeft(left, page, metrics, kWidth);
        EXPECT_LT(metrics.horizontalAdvance(fitted) + metrics.horizontalAdvance(page), kWidth);
        if (!c.shortened) {
            EXPECT_EQ(S(fitted), S(left));
            continue;
        }
        EXPECT_NE(S(fitted), S(left));
        EXPECT_TRUE(fitted.startsWith(QStringLiteral("Parameter sheet – "))) << S(fitted);
        EXPECT_TRUE(fitted.endsWith(date)) << S(fitted);
    }
}

// The pages of a PDF file as Qt writes it: one page object each.
int PdfPages(const QByteArray& pdf) {
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page[^s]"));
    return static_cast<int>(QString::fromLatin1(pdf).count(page));
}

TEST_F(ParameterSheetTest, print_intoAPdfFile_givesItsPagesAndMoreForALongNote) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto print = [&](const QString& note, const QString& name, int language) {
        SheetInput input = Input(language);
        input.note = note;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(name));
        const int pages = PrintSheet(BuildSheet(input), printer);
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << S(name);
        const QByteArray pdf = file.readAll();
        EXPECT_TRUE(pdf.startsWith("%PDF-")) << S(name);
        EXPECT_EQ(PdfPages(pdf), pages) << S(name);
        return pages;
    };
    int short_sheet = 0;
    for (int language : {kCzech, kEnglish, kGerman}) {
        const int pages = print(QStringLiteral("Chain and sprockets."),
                                QStringLiteral("short%1.pdf").arg(language), language);
        EXPECT_GT(pages, 0) << language;
        if (language == kEnglish) short_sheet = pages;
    }
    QString long_note;
    for (int i = 0; i < 150; ++i) long_note += QStringLiteral("Line %1 of the note\n").arg(i);
    EXPECT_GT(print(long_note, QStringLiteral("long.pdf"), kEnglish), short_sheet);
}

TEST_F(ParameterSheetTest, print_onAPrinterThatDoesNotStart_printsNothing) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QStringLiteral("/nonexistent-folder/sheet.pdf"));
    EXPECT_EQ(PrintSheet(BuildSheet(Input()), printer), 0);
}

}  // namespace
}  // namespace fenrola
