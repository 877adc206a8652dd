// A second process writing the history, for the tests and benchmarks that need one: opens the
// store in a folder and records events with ids PREFIX-0, PREFIX-1, ..., printing each id (flushed)
// once Record returned true, so that whoever kills this process knows what was kept.
//
//   history_child FOLDER COUNT PREFIX [--wait-go] [--file-limit BYTES] [--page-limit PAGES]
//
// FOLDER may be a server's address (postgresql://...), for the shared history; the limits are
// then not used.
//
// --wait-go      prints "ready" once the store is open and waits for a line on stdin, so that
//                several children start writing at once.
// --file-limit   no file of this process may grow beyond BYTES more than the history has now
//                (RLIMIT_FSIZE, with SIGXFSZ ignored): the disk as good as full.
// --page-limit   the store's connection may add at most PAGES pages to the file (max_page_count).
// A failed Record prints "failed FAULT REASON" and ends the process with 3; a store that does not
// open prints "unavailable REASON" and ends it with 2.

#include <sys/resource.h>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

#include "history/history_event.h"
#include "history/history_server.h"
#include "history/history_store.h"
#include "model/image_layout.h"

namespace {

using namespace fenrola;

// A set that differs with `seed` in its parameter pages; 97 distinct ones, as a workshop repeats.
ParameterImage SetOfSeed(int seed) {
    ParameterImage image;
    for (int i = 0; i < kImageSize; ++i) image[i] = static_cast<std::uint8_t>(i * 13 + seed % 97);
    const char name[] = "CHD";
    for (int i = 0; i < kIdentityNameLength; ++i) image[kIdentityName + i] = name[i];
    image[kIdentityVersion] = 7;
    image[kBike] = static_cast<std::uint8_t>(seed % 29);
    return image;
}

qint64 HistorySize(const QString& folder) {
    qint64 size = 0;
    for (const char* suffix : {"", "-wal", "-shm"})
        size += QFileInfo(QDir(folder).filePath(QString::fromLatin1(HistoryStore::kFileName) +
                                                QString::fromLatin1(suffix)))
                    .size();
    return size;
}

bool LimitFileSize(qint64 bytes) {
    std::signal(SIGXFSZ, SIG_IGN);  // a write beyond the limit fails instead of ending us
    rlimit limit{};
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    limit.rlim_max = static_cast<rlim_t>(bytes);
    return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

// The store's connection is the one this process opened; limit its growth in pages.
bool LimitPages(int pages) {
    for (const QString& name : QSqlDatabase::connectionNames()) {
        QSqlDatabase db = QSqlDatabase::database(name);
        QSqlQuery query(db);
        if (!query.exec(QStringLiteral("PRAGMA page_count")) || !query.next()) return false;
        const int now = query.value(0).toInt();
        return query.exec(QStringLiteral("PRAGMA max_page_count = %1").arg(now + pages));
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: history_child FOLDER COUNT PREFIX [--wait-go] [--file-limit BYTES] "
                     "[--page-limit PAGES]\n");
        return 1;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const int count = std::atoi(argv[2]);
    const QString prefix = QString::fromLocal8Bit(argv[3]);
    bool wait_go = false;
    qint64 file_limit = -1;
    int page_limit = -1;
    for (int i = 4; i < argc; ++i) {
        if (std::strcmp(argv[i], "--wait-go") == 0) {
            wait_go = true;
        } else if (std::strcmp(argv[i], "--file-limit") == 0 && i + 1 < argc) {
            file_limit = std::atoll(argv[++i]);
        } else if (std::strcmp(argv[i], "--page-limit") == 0 && i + 1 < argc) {
            page_limit = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "unknown argument %s\n", argv[i]);
            return 1;
        }
    }
    std::unique_ptr<HistoryStore> opened;
    if (IsHistoryServerAddress(folder)) {
        QString why;
        const std::optional<HistoryServer> server = ParseHistoryServer(folder, why);
        if (!server) {
            std::printf("unavailable %s\n", qPrintable(why));
            return 2;
        }
        opened = std::make_unique<HistoryStore>(*server);
    } else {
        opened = std::make_unique<HistoryStore>(folder);
    }
    HistoryStore& store = *opened;
    if (!store.Available()) {
        std::printf("unavailable %s\n", qPrintable(store.Reason()));
        return 2;
    }
    if (file_limit >= 0 && !LimitFileSize(HistorySize(folder) + file_limit)) return 1;
    if (page_limit >= 0 && !LimitPages(page_limit)) return 1;
    if (wait_go) {
        std::printf("ready\n");
        std::fflush(stdout);
        std::string line;
        std::getline(std::cin, line);
    }
    for (int i = 0; i < count; ++i) {
        HistoryEvent event =
            HistoryEvent::Make(i % 2 ? HistoryAction::Program : HistoryAction::Read);
        event.id = QStringLiteral("%1-%2").arg(prefix).arg(i);
        event.port = QStringLiteral("COM2");
        event.device = QStringLiteral("/dev/ttyUSB1");
        event.TakeImage(SetOfSeed(i));
        event.note = QStringLiteral("written by %1").arg(prefix);
        if (!store.Record(event)) {
            std::printf("failed %d %s\n", static_cast<int>(store.Fault()),
                        qPrintable(store.Reason()));
            return 3;
        }
        std::printf("%s\n", qPrintable(event.id));
        std::fflush(stdout);
    }
    return 0;
}
