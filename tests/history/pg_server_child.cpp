// A test process of its own with a PostgreSQL server, for the test that kills one: starts the
// process's server as the tests do (PgServer::Get), prints "folder PATH" (flushed), then waits for
// a line on stdin and stops the server as the end of a test run would.
//
//   pg_server_child
//
// Prints "missing" or "failed REASON" and ends with 2 when no server starts.

#include <QCoreApplication>
#include <cstdio>
#include <iostream>
#include <string>

#include "pg_server.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    bool missing = false;
    QString why;
    fenrola::test::PgServer* server = fenrola::test::PgServer::Get(missing, why);
    if (server == nullptr) {
        if (missing)
            std::printf("missing\n");
        else
            std::printf("failed %s\n", qPrintable(why));
        return 2;
    }
    std::printf("folder %s\n", qPrintable(server->Folder()));
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);
    fenrola::test::PgServer::Finish();
    return 0;
}
