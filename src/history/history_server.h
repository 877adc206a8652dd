#pragma once
// Where a shared history lives on PostgreSQL, as one address:
//
//   postgresql://USER@HOST:PORT/DATABASE
//
// HOST is a name or an address (an IPv6 one in brackets), or a folder holding the server's Unix
// socket written with its slashes as %2F (postgresql://bench@%2Fvar%2Frun%2Fpostgresql/workshop);
// without HOST the client library's default socket is used, without PORT 5432. USER may be left
// out (the login name). The password is never part of the address: the client library reads it
// from PGPASSWORD or ~/.pgpass itself, so the tool never holds or stores it.

#include <QString>
#include <optional>

namespace fenrola {

struct HistoryServer {
    QString user;  // empty: the client library's default
    QString host;  // a name, an address or a socket folder; empty: the default socket
    int port = 5432;
    QString database;

    // The address as people read it, for messages; never with a password.
    QString Display() const;
    bool operator==(const HistoryServer&) const = default;
};

// True for a text that means a server rather than a folder.
bool IsHistoryServerAddress(const QString& text);

// The server an address names; none with `why` for an address that is not one (or carries a
// password). `why` says what is wrong in the address and never repeats it: what was typed may
// hold a password in a form this cannot tell.
std::optional<HistoryServer> ParseHistoryServer(const QString& address, QString& why);

// The text with every password in it shown as ***, whatever the address's form: the password of
// a URL's user:password@ (holding '/' or '@' too), a password=... parameter, and password=... or
// password='...' in the key=value form (host=... password=... dbname=...). For the few messages
// that must show what was typed.
QString MaskedAddress(const QString& text);

}  // namespace fenrola
