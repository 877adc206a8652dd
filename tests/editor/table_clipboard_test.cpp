// A copied table reaches a spreadsheet as cells: the tab-separated text as it was, and an HTML
// table whose number cells carry their value whatever the spreadsheet's locale.
#include "editor/table_clipboard.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <memory>

namespace fenrola {
namespace {

TEST(TableClipboard, numbersCarryTheirValueAndTextIsEscaped) {
    const struct {
        const char* name;
        const char* tsv;
        const char* html_holds;
    } cases[] = {
        {"whole numbers", "100\t121\n",
         "<tr><td sdval=\"100\" sdnum=\"1033;\" x:num=\"100\">100</td>"
         "<td sdval=\"121\" sdnum=\"1033;\" x:num=\"121\">121</td></tr>"},
        {"decimals", "0.95\t-1.5\n", "x:num=\"0.95\">0.95</td><td sdval=\"-1.5\""},
        {"rows", "1\n2\n", "<tr><td sdval=\"1\""},
        {"a text cell", "λ <rich> & \"lean\"\t3\n",
         "<td>λ &lt;rich&gt; &amp; &quot;lean&quot;</td><td sdval=\"3\""},
        {"an empty cell", "\t4\n", "<tr><td></td><td sdval=\"4\""},
        {"a comma is no decimal point", "0,95\n", "<td>0,95</td>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<QMimeData> data(TableMimeData(QString::fromUtf8(c.tsv)));
        EXPECT_EQ(data->text(), QString::fromUtf8(c.tsv));
        ASSERT_TRUE(data->hasHtml());
        EXPECT_TRUE(data->html().contains(QString::fromUtf8(c.html_holds)))
            << data->html().toStdString();
        // As many rows as the text has lines.
        EXPECT_EQ(data->html().count(QStringLiteral("<tr>")),
                  QString::fromUtf8(c.tsv).count(QLatin1Char('\n')));
    }
}

TEST(TableClipboard, theSystemClipboardGetsBoth) {
    PutTableOnClipboard(QStringLiteral("1\t2\n"));
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->text(), QStringLiteral("1\t2\n"));
    EXPECT_TRUE(data->html().contains(QStringLiteral("x:num=\"2\"")));
}

}  // namespace
}  // namespace fenrola
