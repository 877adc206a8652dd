#include "history/history_server.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QUrl>

namespace fenrola {

namespace {

const QString kSchemes[] = {QStringLiteral("postgresql://"), QStringLiteral("postgres://")};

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

std::optional<HistoryServer> ParseHistoryServer(const QString& address, QString& why) {
    QString rest;
    for (const QString& scheme : kSchemes)
        if (address.startsWith(scheme, Qt::CaseInsensitive)) rest = address.mid(scheme.size());
    if (rest.isNull()) {
        why = QStringLiteral("%1 is not a postgresql:// address.").arg(address);
        return std::nullopt;
    }
    // [user[:password]@][host | [v6]][:port]/database
    static const QRegularExpression kShape(QStringLiteral(
        R"(^(?:([^@/:]*)(:[^@/]*)?@)?(\[[^\]/]*\]|[^:/@\[]*)(?::([0-9]{1,5}))?/([^/?#]+)$)"));
    const QRegularExpressionMatch match = kShape.match(rest);
    if (!match.hasMatch()) {
        why =
            QStringLiteral("%1 is not an address of the form postgresql://user@host:port/database.")
                .arg(address);
        return std::nullopt;
    }
    if (match.capturedLength(2) > 0) {
        why = QStringLiteral(
            "The address of the history server holds a password; give it in ~/.pgpass or "
            "PGPASSWORD instead, so that it is never stored with the tool's settings.");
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
            why = QStringLiteral("%1: the port %2 is not one.").arg(address, match.captured(4));
            return std::nullopt;
        }
        server.port = port;
    }
    server.database = Decoded(match.captured(5));
    return server;
}

}  // namespace fenrola
