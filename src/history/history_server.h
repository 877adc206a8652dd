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
// password).
std::optional<HistoryServer> ParseHistoryServer(const QString& address, QString& why);

}  // namespace fenrola
