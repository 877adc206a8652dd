/*
 * Builds clipboard data from one tab-separated table, holding the text itself and an HTML table
 * made from it. Each cell that reads as a C-locale number gets its shortest value in the number
 * attributes, while its shown text stays as written.
 */
#include "editor/table_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLocale>
#include <QMimeData>
#include <QStringList>

namespace fenrola {

namespace {

// A cell that reads as a plain number with a decimal point.
bool IsNumber(const QString& text, double& value) {
    bool ok = false;
    // The trimmed text is read twice, and a text that is empty after trimming is never a number.
    value = text.trimmed().toDouble(&ok);  // the C locale: a point, no grouping
    return ok && !text.trimmed().isEmpty();
}

}  // namespace

// Returns a new QMimeData that the caller must hand on or delete. QClipboard::setMimeData takes
// ownership of it.
QMimeData* TableMimeData(const QString& tab_separated) {
    auto* data = new QMimeData;
    data->setText(tab_separated);
    QString html = QStringLiteral(
        "<html xmlns:x=\"urn:schemas-microsoft-com:office:excel\"><head><meta "
        "charset=\"utf-8\"></head><body><table>");
    QStringList rows = tab_separated.split(QLatin1Char('\n'));
    // The newline after the last row leaves an empty last element, which would otherwise become an
    // empty row.
    if (!rows.isEmpty() && rows.back().isEmpty()) rows.removeLast();
    for (const QString& row : rows) {
        html += QStringLiteral("<tr>");
        for (const QString& cell : row.split(QLatin1Char('\t'))) {
            double value = 0;
            if (IsNumber(cell, value)) {
                // Uses the shortest text that reads back as the same double. For example, " 0.950
                // " puts "0.95" in the attributes and shows "0.950".
                const QString number = QString::number(value, 'g', QLocale::FloatingPointShortest);
                html += QStringLiteral("<td sdval=\"%1\" sdnum=\"1033;\" x:num=\"%1\">%2</td>")
                            .arg(number, cell.trimmed().toHtmlEscaped());
            } else {
                // Text cells are escaped but not trimmed.
                html += QStringLiteral("<td>%1</td>").arg(cell.toHtmlEscaped());
            }
        }
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table></body></html>");
    data->setHtml(html);
    return data;
}

void PutTableOnClipboard(const QString& tab_separated) {
    QGuiApplication::clipboard()->setMimeData(TableMimeData(tab_separated));
}

}  // namespace fenrola
