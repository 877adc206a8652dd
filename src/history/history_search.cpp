#include "history/history_search.h"

#include <QStringList>
#include <vector>

namespace fenrola {

namespace {

// A searched text and the folded columns it is looked for in.
struct Searched {
    QString part;  // folded
    QStringList columns;
};

std::vector<Searched> SearchedTexts(const HistoryFilter& filter) {
    const QString label = QStringLiteral("unit_label_folded");
    const QString name = QStringLiteral("unit_name_folded");
    const QString text = QStringLiteral("unit_text_folded");
    const QString note = QStringLiteral("note_folded");
    const QString file = QStringLiteral("file_folded");
    std::vector<Searched> searched;
    if (!filter.unit.isEmpty())
        searched.push_back({FoldedForSearch(filter.unit), {label, name, text}});
    if (!filter.note.isEmpty()) searched.push_back({FoldedForSearch(filter.note), {note}});
    if (!filter.text.isEmpty())
        searched.push_back({FoldedForSearch(filter.text), {note, label, name, text, file}});
    return searched;
}

bool Indexed(const QString& part) {
    return part.toUcs4().size() >= kShortestIndexed;
}

// A LIKE pattern's text with its own % and _ taken literally.
QString LikeLiteral(const QString& part) {
    QString escaped = part;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    escaped.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return escaped;
}

// An FTS5 phrase: the text taken literally, its quotes doubled; the trigram tokenizer makes it
// the text's trigrams one after another, which is the text as a substring.
QString Phrase(const QString& part) {
    QString quoted = part;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

}  // namespace

bool SearchIndexServes(const HistoryFilter& filter) {
    for (const Searched& searched : SearchedTexts(filter))
        if (Indexed(searched.part)) return true;
    return false;
}

HistorySearchStatement SearchStatement(const HistoryFilter& filter, HistoryDialect dialect,
                                       HistorySearchPlan plan) {
    const HistoryDialectSql& sql = SqlOf(dialect);
    const QString order = QString::fromLatin1(sql.insert_order);
    const bool sqlite = dialect == HistoryDialect::Sqlite;
    QStringList where;
    QVariantList values;
    // The plain conditions first: they are cheaper than a substring test, and rule out rows.
    if (filter.bike_type) {
        where << QStringLiteral("e.bike_type = ?");
        values << *filter.bike_type;
    }
    if (filter.action) {
        where << QStringLiteral("e.action = ?");
        values << QString::fromLatin1(HistoryActionName(*filter.action));
    }
    if (filter.since_ms) {
        where << QStringLiteral("e.time_ms >= ?");
        values << *filter.since_ms;
    }
    if (filter.until_ms) {
        where << QStringLiteral("e.time_ms < ?");
        values << *filter.until_ms;
    }
    if (!filter.id_prefix.isEmpty()) {
        where << QStringLiteral("e.id %1 ? ESCAPE '\\'").arg(QString::fromLatin1(sql.like));
        values << LikeLiteral(filter.id_prefix) + QLatin1Char('%');
    }

    // The searched texts: through the index where it serves them (FTS5's MATCH on SQLite, LIKE
    // on PostgreSQL, which pg_trgm's index answers); otherwise by instr (strpos), a plain
    // substring test that takes % and _ literally without escapes.
    QStringList match;
    for (const Searched& searched : SearchedTexts(filter)) {
        QStringList any;
        if (plan == HistorySearchPlan::Index && Indexed(searched.part)) {
            if (sqlite) {
                match << QStringLiteral("({%1} : %2)")
                             .arg(searched.columns.join(QLatin1Char(' ')), Phrase(searched.part));
                continue;
            }
            for (const QString& column : searched.columns) {
                any << QStringLiteral("e.%1 LIKE ? ESCAPE '\\'").arg(column);
                values << QLatin1Char('%') + LikeLiteral(searched.part) + QLatin1Char('%');
            }
        } else {
            for (const QString& column : searched.columns) {
                any << QStringLiteral("%1(e.%2, ?) > 0").arg(QString::fromLatin1(sql.find), column);
                values << searched.part;
            }
        }
        where << QLatin1Char('(') + any.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    }
    HistorySearchStatement statement;
    if (!match.isEmpty()) {
        // The index's answers first, each looked up by its rowid.
        statement.text = QStringLiteral(
            "FROM events_search CROSS JOIN events e ON e.rowid = events_search.rowid ");
        where.prepend(QStringLiteral("events_search MATCH ?"));
        values.prepend(match.join(QStringLiteral(" AND ")));
    } else {
        statement.text = QStringLiteral("FROM events e ");
    }
    statement.text += QStringLiteral("LEFT JOIN sets s ON s.id = e.set_id ");
    if (!where.isEmpty())
        statement.text += QStringLiteral("WHERE ") + where.join(QStringLiteral(" AND "));
    statement.text += QStringLiteral(" ORDER BY e.time_ms DESC, e.%1 DESC LIMIT ?").arg(order);
    statement.values = values;
    statement.values << filter.limit;
    return statement;
}

}  // namespace fenrola
