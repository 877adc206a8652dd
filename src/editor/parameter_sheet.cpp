#include "editor/parameter_sheet.h"

#include <QAbstractTextDocumentLayout>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QPrinter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <algorithm>
#include <cmath>
#include <string_view>

#include "editor/captions.h"
#include "editor/language.h"
#include "editor/up_down.h"
#include "lang/messages.h"
#include "link/qt_text.h"
#include "model/bike_types.h"
#include "model/fuel_maps.h"
#include "model/image_layout.h"

namespace fenrola {

namespace {

// A caption: a text the language tables give a control or menu item, or else a message.
struct Caption {
    std::string_view control{};
    std::optional<Msg> message{};
};

constexpr Caption Ui(std::string_view control) {
    return {control, std::nullopt};
}
constexpr Caption Text(Msg message) {
    return {{}, message};
}

// How the sheet names each parameter it lists: the table it stands in (a group of the editor page,
// or a curve) and its own caption, the window's where the window has one in every language. Maps
// are named by their description; BIKE and TPS_MODE stand among the sheet's facts.
struct ParameterCaption {
    std::string_view parameter;
    Caption group;
    Caption label;
};

// clang-format off
constexpr ParameterCaption kCaptions[] = {
    {"RPM_ADV", Text(Msg::TableCurve), Text(Msg::SheetSpeed)},
    {"ADVANCE", Text(Msg::TableCurve), Ui("Label2")},
    {"LIMITER1", Ui("GroupBox3"), Ui("LabelOmez1")},
    {"LIMITER2", Ui("GroupBox3"), Ui("LabelOmez2")},
    {"CLUTCH", Ui("GroupBox3"), Text(Msg::SheetClutchTime)},
    {"PILOT_LIGHT", Ui("GroupBox3"), Ui("Label10")},
    {"RPM2", Ui("GroupBox3"), Ui("CheckBox6")},
    {"ACT_LIM1", Ui("GroupBox4"), Ui("CheckBoxAktLimiter1")},
    {"ACT_BLOK.fall", Ui("GroupBox4"), Ui("CheckBoxAktBlok1")},
    {"ACT_CLUTCH", Ui("GroupBox4"), Text(Msg::SheetClutchInput)},
    {"ACT_RPM", Ui("GroupBox4"), Text(Msg::SheetTachoLambda)},
    {"ACT_BLOK.blocking", {}, Ui("CheckBoxBlokEnable")},
    {"TEMP_DISPLAY", Ui("GroupBoxDisplay"), Ui("CheckBoxTempDisplay")},
    {"IAP_TO_TPS", {}, Text(Msg::SheetIapToTps)},
    {"N2O.enable", {}, Ui("CheckBoxGas")},
    {"N2O.gas1", Ui("GroupBoxGas"), Ui("LabelGas1")},
    {"N2O.gas2", Ui("GroupBoxGas"), Ui("LabelGas2")},
    {"N2O.delay", Ui("GroupBoxGas"), Ui("LabelGasD")},
    {"N2O.buildup", Ui("GroupBoxGas"), Ui("LabelGasT")},
    {"RETARD.retard1", Ui("GroupBoxRetard"), Ui("LabelRetard1")},
    {"RETARD.retard2", Ui("GroupBoxRetard"), Ui("LabelRetard2")},
    {"RETARD.delay", Ui("GroupBoxRetard"), Ui("LabelRetardD")},
    {"RETARD.buildup", Ui("GroupBoxRetard"), Ui("LabelRetardT")},
    {"TPS.0", Text(Msg::SheetThrottleSensor), Text(Msg::SheetTps0)},
    {"TPS.100", Text(Msg::SheetThrottleSensor), Text(Msg::SheetTps100)},
    {"ACCEL.threshold", Ui("GroupBoxAkcel"), Ui("LabelAkcelPrah")},
    {"ACCEL.size", Ui("GroupBoxAkcel"), Ui("LabelAkcelJet")},
    {"START_JET", Ui("GroupBoxStartJet"), Text(Msg::SheetStartTime)},
    {"COOLING", Ui("GroupBoxChlazeni"), Text(Msg::SheetCoolingTemperature)},
    {"WATER_TEMP", Ui("GroupBoxVodaVzduch"), Ui("LabelVoda2")},
    {"AIR_TEMP", Ui("GroupBoxVodaVzduch"), Ui("LabelVzduch2")},
    {"CHOKE.time", Ui("GroupBoxSytic"), Ui("LabelSyticCas")},
    {"CHOKE.correction", Ui("GroupBoxSytic"), Ui("LabelSyticKorekce")},
    {"PRIV_ENABLE", {}, Ui("CheckBoxPrivEnable")},
    {"PRIV_HYSTER", {}, Ui("LabelPrivHyster")},
    {"RPM_PRIV", Text(Msg::TableServo), Text(Msg::SheetSpeed)},
    {"NAP_PRIV", Text(Msg::TableServo), Text(Msg::SheetVoltage)},
    {"TUNING.lambda", {}, Ui("LabelLadeniLambda")},
    {"TUNING.accuracy", {}, Ui("LabelLadeniHyster")},
    {"TUNING.rpm", {}, Ui("LabelLadeniRpm")},
    {"TUNING.tps", {}, Ui("LabelLadeniTps")},
    {"TUNING.time", {}, Ui("LabelLadeniCas")},
};
// clang-format on

// The items of the TP map mode menu by TPS_MODE; the last two read the same in every language.
constexpr std::string_view kTpModeItems[] = {"MenuTpNormal", "MenuTpConnected"};
constexpr std::string_view kTpModeTexts[] = {"TP14->TP23", "TP23->TP14"};

QString CaptionText(const Caption& caption, int language) {
    if (caption.message) return Said(language, *caption.message);
    return caption.control.empty() ? QString() : ControlCaption(language, caption.control);
}

const ParameterCaption* CaptionOf(const ParameterDef& def) {
    for (const ParameterCaption& c : kCaptions)
        if (c.parameter == def.name) return &c;
    return nullptr;
}

// Formats values as the editor's controls do, with one control for the whole sheet.
class Values {
  public:
    // Grouped as the window's fields group in that language.
    explicit Values(int language) : language_(language) {
        control_.SetGroupSeparator(LanguageLocale(language).groupSeparator());
    }

    QString Of(const ParameterDef& def, int element, std::uint8_t byte) {
        if (def.kind != ValueKind::kNumber)
            return Said(language_, byte != 0 ? Msg::SheetYes : Msg::SheetNo);
        return control_.Format(ClampToRange(def, element, ToShown(def, byte)));
    }

    SheetCell Cell(const ParameterDef& def, int element, const ParameterImage& image) {
        return {Of(def, element, image[ElementIndex(def, element)]), &def, element};
    }

  private:
    int language_;
    UpDown control_;
};

// The map whose speeds or cells form a grid.
std::optional<FuelMap> MapOf(Grid grid) {
    for (const FuelMapDef& m : kFuelMapDefs)
        if (m.speeds == grid || m.cells == grid) return m.id;
    return std::nullopt;
}

SheetCell Plain(const QString& text) {
    return {text, nullptr, 0};
}

// Builds the sections page by page, walking the parameter description in its order.
class SheetBuilder {
  public:
    SheetBuilder(const ParameterImage& image, int language)
        : image_(image), language_(language), values_(language) {}

    SheetSection Section(EditorPage page) {
        SheetSection section{PageCaption(language_, page), {}};
        std::vector<const ParameterDef*> done;
        std::size_t maps = 0;
        for (const ParameterDef& def : Parameters()) {
            if (def.page != page || !InImage(def) || def.control == ControlKind::kNone) continue;
            if (std::find(done.begin(), done.end(), &def) != done.end()) continue;
            if (const auto map = MapOf(def.grid)) {
                // A map stands first on its page, its speeds with its cells.
                section.tables.insert(section.tables.begin() + static_cast<std::ptrdiff_t>(maps++),
                                      MapTable(*map));
                done.push_back(ParameterOfGrid(MapDef(*map).speeds));
                done.push_back(ParameterOfGrid(MapDef(*map).cells));
                continue;
            }
            const ParameterCaption* caption = CaptionOf(def);
            const QString group = caption ? CaptionText(caption->group, language_) : QString();
            const QString label = caption ? CaptionText(caption->label, language_) : Q(def.name);
            const bool series = def.count > 1;
            SheetTable& table = TableFor(section, group, series, def);
            if (series) {
                std::vector<SheetCell> row{Plain(label)};
                for (int e = 0; e < def.count; ++e) row.push_back(values_.Cell(def, e, image_));
                table.rows.push_back(std::move(row));
            } else {
                table.rows.push_back({Plain(label), values_.Cell(def, 0, image_)});
            }
        }
        return section;
    }

  private:
    // The table of a group, made on the group's first parameter: single values in two columns, runs
    // of values under numbered points (temperatures for the temperature corrections).
    SheetTable& TableFor(SheetSection& section, const QString& group, bool series,
                         const ParameterDef& def) {
        const auto key = std::make_pair(section.title + QLatin1Char('\n') + group, series);
        for (const auto& [known, index] : keys_)
            if (known == key) return section.tables[index];
        SheetTable table{group, {}, {}, {}};
        if (series) {
            const bool temperatures = KindOf(def.grid) == GridKind::kTemperaturePoint;
            table.header.push_back(
                Plain(temperatures ? QString() : Said(language_, Msg::SheetPoint)));
            for (int e = 0; e < def.count; ++e) {
                table.header.push_back(
                    Plain(temperatures ? QStringLiteral("%1 °C").arg(
                                             kTemperaturePoints[static_cast<std::size_t>(e)])
                                       : QString::number(e + 1)));
            }
        }
        section.tables.push_back(std::move(table));
        keys_.emplace_back(key, section.tables.size() - 1);
        return section.tables.back();
    }

    SheetTable MapTable(FuelMap map) {
        const FuelMapDef& m = MapDef(map);
        const ParameterDef& speeds = *ParameterOfGrid(m.speeds);
        const ParameterDef& cells = *ParameterOfGrid(m.cells);
        SheetTable table;
        table.remark = Said(language_, Msg::SheetCellsPercent);
        const Msg rows =
            m.load == MapLoad::Throttle ? Msg::SheetThrottleRows : Msg::SheetPressureRows;
        table.header.push_back(Plain(Said(language_, rows) + QStringLiteral(" \\ ") +
                                     Said(language_, Msg::SheetSpeed)));
        for (int c = 0; c < kMapColumns; ++c)
            table.header.push_back(values_.Cell(speeds, c, image_));
        for (int r = 0; r < kMapRows; ++r) {
            std::vector<SheetCell> row{Plain(Q(RowCaption(map, r)))};
            for (int c = 0; c < kMapColumns; ++c)
                row.push_back(values_.Cell(cells, kMapColumns * r + c, image_));
            table.rows.push_back(std::move(row));
        }
        return table;
    }

    const ParameterImage& image_;
    int language_;
    Values values_;
    // Tables made so far: section and group, single or series, and the table's index.
    std::vector<std::pair<std::pair<QString, bool>, std::size_t>> keys_;
};

// A lambda in thousandths with two decimals, half a hundredth up: 1.005 in binary is a shade
// below, and would print as 1.00.
QString Hundredths(const QLocale& locale, int milli) {
    const int hundredths = (milli + 5) / 10;
    return locale.toString(hundredths / 100.0, 'f', 2);
}

// The target lambdas of the three maps, each a table as its map with two decimals a cell, under
// the same speeds.
SheetSection TargetSection(const TargetSet& targets, const ParameterImage& image, int language) {
    SheetSection section{Said(language, Msg::SheetTargets), {}};
    const QLocale locale = LanguageLocale(language);
    Values values(language);
    for (const FuelMap map : kFuelMaps) {
        const FuelMapDef& m = MapDef(map);
        SheetTable table;
        table.title = Said(language, m.title);
        table.remark = Said(language, Msg::SheetTargetsRemark);
        const Msg rows =
            m.load == MapLoad::Throttle ? Msg::SheetThrottleRows : Msg::SheetPressureRows;
        table.header.push_back(
            Plain(Said(language, rows) + QStringLiteral(" \\ ") + Said(language, Msg::SheetSpeed)));
        const ParameterDef& speeds = *ParameterOfGrid(m.speeds);
        // The speeds are the map's own: their places on the sheet stay with the map's table.
        for (int c = 0; c < kMapColumns; ++c)
            table.header.push_back(Plain(values.Cell(speeds, c, image).text));
        for (int r = 0; r < kMapRows; ++r) {
            std::vector<SheetCell> row{Plain(Q(RowCaption(map, r)))};
            for (int c = 0; c < kMapColumns; ++c)
                row.push_back(Plain(Hundredths(locale, targets.Of(map).At(r, c))));
            table.rows.push_back(std::move(row));
        }
        section.tables.push_back(std::move(table));
    }
    return section;
}

QString TypeText(const ParameterImage& image, int language) {
    const int code = image[kBike];
    const int item = ItemOfBikeCode(code);
    if (item == kNoBikeItem) return Said(language, Msg::SheetNoType).arg(code);
    return Q(BikeItemText(item)).simplified();
}

QString TpModeText(const ParameterImage& image, int language) {
    const std::size_t mode = image[kTpsMode];
    if (mode < std::size(kTpModeItems)) return ControlCaption(language, kTpModeItems[mode]);
    const std::size_t fixed = mode - std::size(kTpModeItems);
    if (fixed < std::size(kTpModeTexts)) return Q(kTpModeTexts[fixed]);
    return QString::number(image[kTpsMode]);
}

QString Escaped(const QString& text) {
    return text.toHtmlEscaped();
}

// The title stands in the table's head, so that it never stays behind at the foot of a page and
// a table running onto the next page is named there again.
void AppendTable(QString& html, const SheetTable& table) {
    std::size_t columns = table.header.size();
    for (const auto& row : table.rows) columns = std::max(columns, row.size());
    html += QStringLiteral(
        "<table class=\"values\" border=\"1\" cellspacing=\"0\" cellpadding=\"3\">\n");
    html += QStringLiteral("<thead>");
    if (!table.title.isEmpty() || !table.remark.isEmpty()) {
        html +=
            QStringLiteral("<tr><th class=\"title\" align=\"left\" colspan=\"%1\">").arg(columns);
        if (!table.title.isEmpty())
            html += QStringLiteral("<b>") + Escaped(table.title) + QStringLiteral("</b>");
        if (!table.title.isEmpty() && !table.remark.isEmpty()) html += QStringLiteral(" &nbsp; ");
        html += Escaped(table.remark) + QStringLiteral("</th></tr>");
    }
    if (!table.header.empty()) {
        html += QStringLiteral("<tr>");
        for (const SheetCell& cell : table.header)
            html += QStringLiteral("<th>") + Escaped(cell.text) + QStringLiteral("</th>");
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</thead>\n");
    for (const auto& row : table.rows) {
        html += QStringLiteral("<tr>");
        for (std::size_t i = 0; i < row.size(); ++i) {
            html += i == 0 ? QStringLiteral("<th align=\"left\">")
                           : QStringLiteral("<td align=\"right\">");
            html += Escaped(row[i].text);
            html += i == 0 ? QStringLiteral("</th>") : QStringLiteral("</td>");
        }
        html += QStringLiteral("</tr>\n");
    }
    html += QStringLiteral("</table>\n<p class=\"gap\"></p>\n");
}

// Lays the document out at a fixed 96 dots per inch, whatever the screen, so that the page breaks
// and the widths of lines and paddings do not depend on the machine.
constexpr double kLayoutDpi = 96.0;

}  // namespace

std::optional<SheetPlace> SheetContent::Find(const ParameterDef& def, int element) const {
    for (const SheetSection& section : sections) {
        for (const SheetTable& table : section.tables) {
            for (std::size_t c = 0; c < table.header.size(); ++c)
                if (table.header[c].def == &def && table.header[c].element == element)
                    return SheetPlace{&table, true, 0, c};
            for (std::size_t r = 0; r < table.rows.size(); ++r) {
                for (std::size_t c = 0; c < table.rows[r].size(); ++c) {
                    const SheetCell& cell = table.rows[r][c];
                    if (cell.def == &def && cell.element == element)
                        return SheetPlace{&table, false, r, c};
                }
            }
        }
    }
    return std::nullopt;
}

QString ShownValue(const ParameterDef& def, int element, std::uint8_t byte, int language) {
    Values values(language);
    return values.Of(def, element, byte);
}

SheetContent BuildSheet(const SheetInput& input) {
    const int language = input.language;
    const ParameterImage& image = *input.image;
    SheetContent content;
    content.title = Said(language, Msg::SheetTitle);
    const QLocale locale = LanguageLocale(language);
    const QString when = locale.toString(input.when.date(), QLocale::LongFormat) +
                         QStringLiteral("  ") + input.when.time().toString(QStringLiteral("HH:mm"));
    content.facts.emplace_back(Said(language, Msg::SheetDate), when);
    content.facts.emplace_back(
        Said(language, Msg::SheetFile),
        input.file.isEmpty() ? Said(language, Msg::SheetNoFile) : input.file);
    content.facts.emplace_back(
        Said(language, Msg::SheetUnit),
        input.unit_version.trimmed().isEmpty()
            ? Said(language, Msg::SheetUnitNotRead)
            : Said(language, Msg::SheetUnitText)
                  .arg(input.unit_version.trimmed(), input.unit_date.trimmed(),
                       input.unit_time.trimmed()));
    content.facts.emplace_back(Said(language, Msg::SheetType), TypeText(image, language));
    content.facts.emplace_back(ControlCaption(language, "MenuTPmode"), TpModeText(image, language));
    content.note_caption = Said(language, Msg::SheetNote);
    content.note = input.note;
    SheetBuilder builder(image, language);
    for (const EditorPage page :
         {EditorPage::kIgnition, EditorPage::kTp14, EditorPage::kTp23, EditorPage::kIap,
          EditorPage::kGas, EditorPage::kServo, EditorPage::kMisc, EditorPage::kTuning}) {
        SheetSection section = builder.Section(page);
        if (!section.tables.empty()) content.sections.push_back(std::move(section));
        if (page == EditorPage::kIap && input.targets)
            content.sections.push_back(TargetSection(*input.targets, image, language));
    }
    content.footer = content.title;
    if (!input.file.isEmpty())
        content.footer += QStringLiteral(" – ") + QFileInfo(input.file).fileName();
    content.footer +=
        QStringLiteral(" – ") + locale.toString(input.when.date(), QLocale::ShortFormat);
    content.page_of = Said(language, Msg::SheetPageOf);
    return content;
}

QString SheetHtml(const SheetContent& content) {
    QString html = QStringLiteral(
        "<html><head><style>"
        "h1 { font-size: 15pt; margin-bottom: 4px; }"
        "h2 { font-size: 11.5pt; margin-top: 12px; margin-bottom: 2px; }"
        "p.gap { margin: 0px; font-size: 4pt; }"
        "th.title { background-color: #ffffff; border-color: #ffffff; }"
        "table.values { border-collapse: collapse; border-color: #808080; }"
        "th { font-weight: normal; background-color: #eeeeee; }"
        "td.fact { padding-right: 12px; }"
        "p.note { white-space: pre-wrap; }"
        "</style></head><body>\n");
    html += QStringLiteral("<h1>") + Escaped(content.title) + QStringLiteral("</h1>\n");
    html += QStringLiteral("<table cellspacing=\"0\" cellpadding=\"2\">\n");
    for (const auto& [caption, text] : content.facts) {
        html += QStringLiteral("<tr><td class=\"fact\"><b>") + Escaped(caption) +
                QStringLiteral("</b></td><td>") + Escaped(text) + QStringLiteral("</td></tr>\n");
    }
    html += QStringLiteral("</table>\n");
    if (!content.note.trimmed().isEmpty()) {
        html += QStringLiteral("<h2>") + Escaped(content.note_caption) + QStringLiteral("</h2>\n");
        html +=
            QStringLiteral("<p class=\"note\">") + Escaped(content.note) + QStringLiteral("</p>\n");
    }
    for (const SheetSection& section : content.sections) {
        html += QStringLiteral("<h2>") + Escaped(section.title) + QStringLiteral("</h2>\n");
        for (const SheetTable& table : section.tables) AppendTable(html, table);
    }
    html += QStringLiteral("</body></html>\n");
    return html;
}

std::unique_ptr<QTextDocument> SheetDocument(const SheetContent& content) {
    auto document = std::make_unique<QTextDocument>();
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(8.5);
    document->setDefaultFont(font);
    document->setDocumentMargin(0);
    document->setHtml(SheetHtml(content));
    return document;
}

void KeepTogetherOnPages(QTextDocument& document, double room) {
    const double page = document.pageSize().height();
    if (page <= 0) return;
    QAbstractTextDocumentLayout* layout = document.documentLayout();
    const auto page_end = [page](double top) { return (std::floor(top / page) + 1) * page; };
    // Already at the top of a page, a break would only add an empty page.
    const auto at_page_top = [page, &page_end](double top) {
        return page_end(top) - top >= page - 1;
    };
    const auto break_before = [](const QTextBlock& block) {
        QTextBlockFormat format = block.blockFormat();
        format.setPageBreakPolicy(format.pageBreakPolicy() | QTextFormat::PageBreak_AlwaysBefore);
        QTextCursor(block).setBlockFormat(format);
    };
    QTextBlock heading;  // the heading right before what comes next, if it is one
    for (auto it = document.rootFrame()->begin(); !it.atEnd(); ++it) {
        if (QTextFrame* table = it.currentFrame()) {
            // The layout changes with every break set: each place is measured afresh.
            const QRectF where = layout->frameBoundingRect(table);
            const bool split = where.bottom() > page_end(where.top()) + 0.5;
            if (split && where.height() <= page) {
                // Under a heading the break goes before the heading, never between the two.
                if (heading.isValid()) {
                    if (!at_page_top(layout->blockBoundingRect(heading).top()))
                        break_before(heading);
                } else if (!at_page_top(where.top())) {
                    QTextFrameFormat format = table->frameFormat();
                    format.setPageBreakPolicy(format.pageBreakPolicy() |
                                              QTextFormat::PageBreak_AlwaysBefore);
                    table->setFrameFormat(format);
                }
            }
            heading = QTextBlock();
            continue;
        }
        const QTextBlock block = it.currentBlock();
        if (block.blockFormat().headingLevel() == 0) {
            // The empty block the document keeps between a heading and a table does not count.
            if (!block.text().isEmpty()) heading = QTextBlock();
            continue;
        }
        heading = block;
        const QRectF where = layout->blockBoundingRect(block);
        if (where.bottom() + room <= page_end(where.top())) continue;
        break_before(block);
    }
}

QString FootLeft(const QString& left, const QString& right, const QFontMetricsF& metrics,
                 double width) {
    // Two average letters keep the texts apart.
    const double room = width - metrics.horizontalAdvance(right) - 2 * metrics.averageCharWidth();
    return metrics.elidedText(left, Qt::ElideMiddle, std::max(0.0, room));
}

int PrintSheet(const SheetContent& content, QPrinter& printer) {
    QPainter painter;
    if (!painter.begin(&printer)) return 0;
    const std::unique_ptr<QTextDocument> document = SheetDocument(content);
    QImage measure(1, 1, QImage::Format_RGB32);
    const int dots_per_metre = qRound(kLayoutDpi / 0.0254);
    measure.setDotsPerMeterX(dots_per_metre);
    measure.setDotsPerMeterY(dots_per_metre);
    document->documentLayout()->setPaintDevice(&measure);

    const double scale = printer.resolution() / kLayoutDpi;
    const QRectF paper = printer.pageLayout().paintRectPixels(printer.resolution());
    const QSizeF page(paper.width() / scale, paper.height() / scale);
    // In pixels of the layout: the painter's scale takes them to the printer.
    QFont foot_font = document->defaultFont();
    foot_font.setPixelSize(qRound(7 * kLayoutDpi / 72));
    const QFontMetricsF foot_metrics(foot_font, &measure);
    const double foot_height = foot_metrics.height();
    const QSizeF body(page.width(), page.height() - 2 * foot_height);
    document->setPageSize(body);
    // A heading with less than a few lines of room under it starts the next page.
    KeepTogetherOnPages(*document,
                        4 * QFontMetricsF(document->defaultFont(), &measure).lineSpacing());
    const int pages = document->pageCount();
    for (int i = 0; i < pages; ++i) {
        if (i > 0) printer.newPage();
        painter.save();
        painter.scale(scale, scale);
        painter.save();
        painter.translate(0, -i * body.height());
        document->drawContents(&painter, QRectF(0, i * body.height(), body.width(), body.height()));
        painter.restore();
        painter.setFont(foot_font);
        const QRectF foot(0, page.height() - foot_height, page.width(), foot_height);
        const QString page_of = content.page_of.arg(i + 1).arg(pages);
        painter.drawText(foot, Qt::AlignLeft | Qt::AlignVCenter,
                         FootLeft(content.footer, page_of, foot_metrics, page.width()));
        painter.drawText(foot, Qt::AlignRight | Qt::AlignVCenter, page_of);
        painter.restore();
    }
    painter.end();
    return pages;
}

}  // namespace fenrola
