#include "history/history_server.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QUrl>
#include <algorithm>
#include <vector>

namespace fenrola {

namespace {

const QString kSchemes[] = {QStringLiteral("postgresql://"), QStringLiteral("postgres://")};

QString PasswordRefused() {
    return QStringLiteral(
        "The address of the history server holds a password; give it in ~/.pgpass or "
        "PGPASSWORD instead, so that it is never stored with the tool's settings.");
}

QString Decoded(const QString& part) {
    return QUrl::fromPercentEncoding(part.toUtf8());
}

}  // namespace

QString HistoryServer::Display() const {
    QString host_part = host;
    if (host.startsWith(QLatin1Char('/')))
        host_part = QString::fromLatin1(QUrl::toPercentEncoding(host));
    else if (host.contains(QLatin1Char(':')))
        host_part = QStringLiteral("[%1]").arg(host);
    QString text = QStringLiteral("postgresql://");
    if (!user.isEmpty()) text += user + QLatin1Char('@');
    // Joined, not arg()'d: a socket folder's %2F would be taken for a place marker.
    return text + host_part + QLatin1Char(':') + QString::number(port) + QLatin1Char('/') +
           database;
}

bool IsHistoryServerAddress(const QString& text) {
    for (const QString& scheme : kSchemes)
        if (text.startsWith(scheme, Qt::CaseInsensitive)) return true;
    return false;
}

QString MaskedAddress(const QString& text) {
    const qsizetype size = text.size();
    std::vector<bool> hidden(static_cast<std::size_t>(size), false);
    const auto hide = [&hidden](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i) hidden[static_cast<std::size_t>(i)] = true;
    };
    // A URL's user:password@: up to the last '@', where the host begins even when the password
    // holds an '@' or a '/'.
    const qsizetype scheme = text.indexOf(QLatin1String("://"));
    if (scheme >= 0) {
        qsizetype colon = scheme + 3;
        while (colon < size && !QStringLiteral(":/?#@").contains(text[colon])) ++colon;
        const qsizetype at = text.lastIndexOf(QLatin1Char('@'));
        if (colon < size && text[colon] == QLatin1Char(':') && at > colon) hide(colon + 1, at);
    }
    // password=: in a URL's parameters to its end (an '&' may belong to the password), in the
    // key=value form a quoted value or one word.
    static const QRegularExpression kPassword(
        QStringLiteral(R"((?:^|[\s?&;])(?:ssl)?password\s*=\s*)"),
        QRegularExpression::CaseInsensitiveOption);
    for (auto it = kPassword.globalMatch(text); it.hasNext();) {
        const qsizetype start = it.next().capturedEnd();
        qsizetype end = start;
        if (scheme >= 0 && scheme < start) {
            end = size;
        } else if (start < size && text[start] == QLatin1Char('\'')) {
            for (end = start + 1; end < size && text[end] != QLatin1Char('\''); ++end)
                if (text[end] == QLatin1Char('\\')) ++end;
            end = std::min(end + 1, size);
        } else {
            while (end < size && !text[end].isSpace()) ++end;
        }
        hide(start, end);
    }
    QString shown;
    for (qsizetype i = 0; i < size; ++i) {
        if (!hidden[static_cast<std::size_t>(i)]) {
            shown += text[i];
        } else if (i == 0 || !hidden[static_cast<std::size_t>(i - 1)]) {
            shown += QLatin1String("***");
        }
    }
    return shown;
}

std::optional<HistoryServer> ParseHistoryServer(const QString& address, QString& why) {
    // What is wrong is said in words: the address itself may hold a password in a form not seen.
    const QString form = QStringLiteral("postgresql://user@host:port/database");
    const bool password = MaskedAddress(address) != address;
    QString rest;
    for (const QString& scheme : kSchemes)
        if (address.startsWith(scheme, Qt::CaseInsensitive)) rest = address.mid(scheme.size());
    if (rest.isNull()) {
        static const QRegularExpression kKeyValue(QStringLiteral(R"(^\s*[A-Za-z_]+\s*=)"));
        if (kKeyValue.match(address).hasMatch()) {
            why = QStringLiteral(
                      "The address of the history server is in the key=value form (host=... "
                      "dbname=...), which the tool does not take; write it as %1%2.")
                      .arg(form, password ? QStringLiteral(", and the password in ~/.pgpass or "
                                                           "PGPASSWORD")
                                          : QString());
        } else {
            why = QStringLiteral(
                      "The address of the history server is not a postgresql:// address; write "
                      "it as %1.")
                      .arg(form);
        }
        return std::nullopt;
    }
    if (password) {
        why = PasswordRefused();
        return std::nullopt;
    }
    // [user[:password]@][host | [v6]][:port]/database
    static const QRegularExpression kShape(QStringLiteral(
        R"(^(?:([^@/:]*)(:[^@/]*)?@)?(\[[^\]/]*\]|[^:/@\[]*)(?::([0-9]{1,5}))?/([^/?#]+)$)"));
    const QRegularExpressionMatch match = kShape.match(rest);
    if (!match.hasMatch()) {
        QString what = QStringLiteral("is not of the form");
        if (rest.contains(QLatin1Char('?')) || rest.contains(QLatin1Char('#')))
            what = QStringLiteral(
                "holds parameters after '?' or '#', which the tool does not "
                "take; write it in the form");
        else if (!rest.contains(QLatin1Char('/')) || rest.endsWith(QLatin1Char('/')))
            what = QStringLiteral("names no database; write it in the form");
        why = QStringLiteral("The address of the history server %1 %2.").arg(what, form);
        return std::nullopt;
    }
    if (match.capturedLength(2) > 0) {
        why = PasswordRefused();
        return std::nullopt;
    }
    HistoryServer server;
    server.user = Decoded(match.captured(1));
    server.host = Decoded(match.captured(3));
    if (server.host.startsWith(QLatin1Char('[')))
        server.host = server.host.mid(1, server.host.size() - 2);
    if (match.capturedLength(4) > 0) {
        const int port = match.captured(4).toInt();
        if (port < 1 || port > 65535) {
            why = QStringLiteral(
                      "The address of the history server names the port %1, which is not one "
                      "(1 to 65535).")
                      .arg(match.captured(4));
            return std::nullopt;
        }
        server.port = port;
    }
    server.database = Decoded(match.captured(5));
    return server;
}

}  // namespace fenrola
