// How long the History window takes to open on a history of 100,000 events from 1,000 distinct
// sets, and to list again after each kind of filter, on the offscreen platform: on the local file,
// and on a PostgreSQL server of its own (the tests' server, when the package is installed). The
// window reads off its thread: each figure runs from the call until the list shows the answer
// (the events it leaves processed, the list painted), the median and the slowest of several runs.
// Run by hand:
//   bench_history_window [events] [sets] [local|server] [bulk]
// With "bulk" the same events are written in one transaction through a connection of the
// bench's own, as Record stores them: a million events one transaction at a time take hours on a
// shared machine.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "app/form_hlav.h"
#include "app/history_list_model.h"
#include "app/history_window.h"
#include "app/workshop_history.h"
#include "editor/dialogs.h"
#include "history/history_place.h"
#include "history/history_schema.h"
#include "history/history_store.h"
#include "link/memory_port_opener.h"
#include "model/bike_types.h"
#include "model/image_layout.h"
#include "pg_server.h"

namespace fenrola {
namespace {

// Event n takes kActions[n % 5], so event 7 is a Program and event 10 a Read.
constexpr HistoryAction kActions[] = {HistoryAction::Read, HistoryAction::Verify,
                                      HistoryAction::Program, HistoryAction::Open,
                                      HistoryAction::Save};

// Events spread over a year, one set in `sets`, ten units, every tenth with a note.
double Fill(HistoryStore& store, int events, int sets) {
    // Times the whole fill, including the check below. Returns -1 when the store is unavailable or
    // a Record fails.
    QElapsedTimer clock;
    clock.start();
    if (!store.Available()) {
        std::fprintf(stderr, "history unavailable: %s\n", qPrintable(store.Reason()));
        return -1;
    }
    // Spreads the events evenly over a year from 1 January 2026, 08:00. For 100,000 events, step =
    // 31,536,000,000 / 100,000 = 315,360 ms, about 5.3 minutes.
    const qint64 start = QDateTime(QDate(2026, 1, 1), QTime(8, 0)).toMSecsSinceEpoch();
    const qint64 step = 365LL * 24 * 3600 * 1000 / events;
    ParameterImage image;
    // A fixed base image from kPageSize on; bytes below kPageSize keep their default.
    for (int i = kPageSize; i < kImageSize; ++i) image[i] = static_cast<std::uint8_t>(i * 7);
    for (int n = 0; n < events; ++n) {
        // Bytes 50 and 51 of the second page hold the set number's low and high byte, so up to
        // 65,536 sets differ. Set 300 gives 44 and 1; its bike type is set % kBikeTypeCount.
        const int set = n % sets;
        image[kBike] = static_cast<std::uint8_t>(set % kBikeTypeCount);
        image[kPageSize + 50] = static_cast<std::uint8_t>(set);
        image[kPageSize + 51] = static_cast<std::uint8_t>(set >> 8);
        HistoryEvent event = HistoryEvent::Make(kActions[n % std::size(kActions)]);
        event.time_ms = start + n * step;
        // The unit time runs 10:00 to 10:09 with n % 10. The text "Works team" goes only to events
        // with n % 10 == 3, so the unit filter "works" should match about a tenth.
        event.unit = UnitIdentity{QStringLiteral("FNR"), 7, QStringLiteral(" 1. 1.2004"),
                                  QStringLiteral("10:%1").arg(n % 10, 2, 10, QLatin1Char('0')),
                                  n % 10 == 3 ? QStringLiteral("Works team") : QString()};
        event.bike_type = image[kBike];
        event.set = image;
        event.port = QStringLiteral("COM1");
        event.device = QStringLiteral("/dev/ttyUSB0");
        // Every tenth event gets a note. Event 77770 gets "customer 7777, 4AB 77770", the note the
        // "search, one note" step looks for, so that step only finds it with more than 77,770
        // events.
        if (n % 10 == 0) event.note = QStringLiteral("customer %1, 4AB %2").arg(n / 10).arg(n);
        if (!store.Record(event)) {
            std::fprintf(stderr, "record failed: %s\n", qPrintable(store.Reason()));
            return -1;
        }
    }
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

// The unit's label as Record keeps it: its identification text, or its name and version.
QString Label(const UnitIdentity& unit) {
    // Version 7 gives "FNR07" when the text is empty; otherwise the text, here "Works team", is
    // the label.
    if (!unit.text.isEmpty()) return unit.text;
    return unit.name + QStringLiteral("%1").arg(unit.version % 100, 2, 10, QLatin1Char('0'));
}

// Fill's events written in one transaction on `db`, once the store made the schema: the rows
// Record would store, each set once.
double FillInBulk(HistoryStore& store, QSqlDatabase db, int events, int sets) {
    QElapsedTimer clock;
    clock.start();
    // The store was opened first, which made the schema; the rows below go through db, a separate
    // connection to the same history.
    if (!store.Available() || !db.isOpen()) {
        std::fprintf(stderr, "history unavailable: %s\n", qPrintable(store.Reason()));
        return -1;
    }
    const auto failed = [](const QSqlQuery& query) {
        std::fprintf(stderr, "bulk fill failed: %s\n", qPrintable(query.lastError().text()));
        return -1.0;
    };
    QSqlQuery query(db);
    // Everything from here to the COMMIT is one transaction; any failure returns -1 at once.
    if (!query.exec(QStringLiteral("BEGIN"))) return failed(query);
    const qint64 start = QDateTime(QDate(2026, 1, 1), QTime(8, 0)).toMSecsSinceEpoch();
    const qint64 step = 365LL * 24 * 3600 * 1000 / events;
    ParameterImage image;
    for (int i = kPageSize; i < kImageSize; ++i) image[i] = static_cast<std::uint8_t>(i * 7);
    std::vector<qint64> set_ids;
    // One sets row per set, never more than there are events. The stored bytes are the five pages
    // after the first, and the row's id is read back by its SHA-256 hex hash.
    for (int set = 0; set < std::min(sets, events); ++set) {
        image[kBike] = static_cast<std::uint8_t>(set % kBikeTypeCount);
        image[kPageSize + 50] = static_cast<std::uint8_t>(set);
        image[kPageSize + 51] = static_cast<std::uint8_t>(set >> 8);
        const QByteArray bytes(reinterpret_cast<const char*>(image.bytes.data()) + kPageSize,
                               kPageSize * 5);
        const QString hash = QString::fromLatin1(
            QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
        query.prepare(QStringLiteral("INSERT INTO sets (hash, bytes) VALUES (?, ?)"));
        query.addBindValue(hash);
        query.addBindValue(bytes);
        if (!query.exec()) return failed(query);
        query.prepare(QStringLiteral("SELECT id FROM sets WHERE hash = ?"));
        query.addBindValue(hash);
        if (!query.exec() || !query.next()) return failed(query);
        set_ids.push_back(query.value(0).toLongLong());
    }
    // Prepared once and executed for every event. Sixteen placeholders, matched by the sixteen
    // binds in the loop; result_code, result, port, device, file, the span and file_folded are
    // constants.
    query.prepare(QStringLiteral(
        "INSERT INTO events (id, time_ms, action, result_code, result, port, device, unit_label, "
        "unit_name, unit_version, unit_date, unit_time, unit_text, bike_type, set_id, file, "
        "span_start_ms, span_length_ms, note, unit_label_folded, unit_name_folded, "
        "unit_text_folded, file_folded, note_folded) "
        "VALUES (?, ?, ?, 0, '', 'COM1', '/dev/ttyUSB0', ?, ?, ?, ?, ?, ?, ?, ?, '', NULL, NULL, "
        "?, ?, ?, ?, '', ?)"));
    for (int n = 0; n < events; ++n) {
        const int set = n % sets;
        // The event is made only for a fresh id and its action name; its time is bound directly.
        HistoryEvent event = HistoryEvent::Make(kActions[n % std::size(kActions)]);
        const UnitIdentity unit{QStringLiteral("FNR"), 7, QStringLiteral(" 1. 1.2004"),
                                QStringLiteral("10:%1").arg(n % 10, 2, 10, QLatin1Char('0')),
                                n % 10 == 3 ? QStringLiteral("Works team") : QStringLiteral("")};
        const QString note =
            n % 10 == 0 ? QStringLiteral("customer %1, 4AB %2").arg(n / 10).arg(n) : QString("");
        query.addBindValue(event.id);
        query.addBindValue(start + n * step);
        query.addBindValue(QString::fromLatin1(HistoryActionName(event.action)));
        query.addBindValue(Label(unit));
        query.addBindValue(unit.name);
        query.addBindValue(unit.version);
        query.addBindValue(unit.date);
        query.addBindValue(unit.time);
        query.addBindValue(unit.text);
        // Matches the bike byte written into this set's image, and set_ids is indexed by the set
        // number, as filled above.
        query.addBindValue(set % kBikeTypeCount);
        query.addBindValue(set_ids[static_cast<std::size_t>(set)]);
        query.addBindValue(note);
        query.addBindValue(FoldedForSearch(Label(unit)));
        query.addBindValue(FoldedForSearch(unit.name));
        query.addBindValue(FoldedForSearch(unit.text));
        query.addBindValue(FoldedForSearch(note));
        if (!query.exec()) return failed(query);
    }
    if (!query.exec(QStringLiteral("COMMIT"))) return failed(query);
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

// The call, until the window has its answer and the events it leaves are processed, in ms.
double Timed(HistoryWindow& window, const std::function<void()>& run) {
    // Runs the call, then processes events in 1 ms slices while the window is still reading. A
    // last full pass handles what the reader left, such as painting the list. The figure covers
    // all of it.
    QElapsedTimer clock;
    clock.start();
    run();
    while (window.Reading()) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    QCoreApplication::processEvents();
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

struct Figure {
    double median = 0;
    double slowest = 0;
};

// Expects at least one time; with kRepeats = 7 the median is index 3 of the sorted list.
Figure Of(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.back()};
}

// The machine is shared: each step runs kRepeats times, the median and the slowest said.
constexpr int kRepeats = 7;

// A main window on the history in `folder`, or on the server `address` names.
std::unique_ptr<TFormHlav> MakeForm(QTemporaryDir& dir, const QString& folder,
                                    const QByteArray& address, MemoryPortOpener& opener,
                                    RecordingDialogs& dialogs) {
    // The environment answers only HistoryPlace::kVariable, and only when address is not empty. A
    // local run therefore gets nullptr and the history folder. The lambda keeps its own copy of
    // address, so the returned pointer lives as long as options.environment.
    FormOptions options;
    options.opener = &opener;
    options.dialogs = &dialogs;
    options.config_dir = dir.filePath(QStringLiteral("config"));
    options.data_dir = dir.filePath(QStringLiteral("logs"));
    options.history_dir = folder;
    options.start_timer = false;
    options.environment = [address](const char* name) -> const char* {
        if (!address.isEmpty() && std::strcmp(name, HistoryPlace::kVariable) == 0)
            return address.constData();
        return nullptr;
    };
    options.arguments = {QStringLiteral("ENGLISH")};
    auto form = std::make_unique<TFormHlav>(options);
    // Shown, flushed and given an event pass, so the form's own startup writes are done before any
    // timing.
    form->show();
    form->History().Writer().Flush();
    QCoreApplication::processEvents();
    return form;
}

int Measure(QTemporaryDir& dir, const QString& folder, const QByteArray& address) {
    MemoryPortOpener opener;
    RecordingDialogs dialogs;
    const auto report = [](const char* step, const Figure& f) {
        std::printf("%-44s %9.1f %9.1f\n", step, f.median, f.slowest);
    };
    std::printf("%-44s %9s %9s\n", "step (rows listed)", "median", "slowest");
    // A new window each time: its reader opens the store and reads the first list.
    std::vector<double> first;
    // A new form for each repeat, destroyed at the end of the iteration, so each first open
    // includes opening the store.
    for (int i = 0; i < kRepeats; ++i) {
        auto form = MakeForm(dir, folder, address, opener, dialogs);
        first.push_back(
            Timed(form->HistoryView(), [&] { form->HistoryView().MenuHistoryClick(); }));
    }
    report("open, first time (store opened)", Of(first));

    auto form = MakeForm(dir, folder, address, opener, dialogs);
    HistoryWindow& window = form->HistoryView();
    // The first open is not timed; the repeats that follow each hide the dialog and reopen it with
    // the store already open.
    Timed(window, [&] { window.MenuHistoryClick(); });
    QDialog* dialog = window.Dialog();
    const auto listed = [&] { return window.List()->rowCount(); };
    std::vector<double> again;
    for (int i = 0; i < kRepeats; ++i) {
        dialog->hide();
        again.push_back(Timed(window, [&] { window.MenuHistoryClick(); }));
    }
    report("open again", Of(again));
    auto* unit = dialog->findChild<QLineEdit*>(QStringLiteral("EditHistoryUnit"));
    auto* type = dialog->findChild<QComboBox*>(QStringLiteral("ComboHistoryType"));
    auto* action = dialog->findChild<QComboBox*>(QStringLiteral("ComboHistoryAction"));
    auto* from = dialog->findChild<QDateEdit*>(QStringLiteral("DateHistoryFrom"));
    auto* to = dialog->findChild<QDateEdit*>(QStringLiteral("DateHistoryTo"));
    auto* search = dialog->findChild<QLineEdit*>(QStringLiteral("EditHistorySearch"));
    // The From edit's starting date; the date step's reset puts both edits back to it.
    const QDate any = from->date();
    struct Step {
        const char* name;
        std::function<void()> set;
        std::function<void()> reset;
    };
    const Step steps[] = {
        {"unit \"works\"", [&] { unit->setText(QStringLiteral("works")); }, [&] { unit->clear(); }},
        {"motorcycle type", [&] { type->setCurrentIndex(5); }, [&] { type->setCurrentIndex(0); }},
        {"action Program", [&] { action->setCurrentIndex(3); },
         [&] { action->setCurrentIndex(0); }},
        {"one month (two edits)",
         [&] {
             // Both dates are set inside one timed call, so the figure covers whatever reads the
             // two edits start together.
             from->setDate(QDate(2026, 6, 1));
             to->setDate(QDate(2026, 6, 30));
         },
         [&] {
             from->setDate(any);
             to->setDate(any);
         }},
        {"search, one note", [&] { search->setText(QStringLiteral("4AB 77770")); },
         [&] { search->clear(); }},
        {"search, no match", [&] { search->setText(QStringLiteral("snow")); },
         [&] { search->clear(); }},
    };
    // Only the set call is timed. The row count is read after it, and the reset runs through Timed
    // too, so its reads finish before the next repeat. The rows of the last repeat go into the
    // step's name.
    for (const Step& step : steps) {
        std::vector<double> times;
        int rows = 0;
        for (int i = 0; i < kRepeats; ++i) {
            times.push_back(Timed(window, step.set));
            rows = listed();
            Timed(window, step.reset);
        }
        char name[96];
        // snprintf truncates a name longer than 95 characters.
        std::snprintf(name, sizeof name, "%s (%d)", step.name, rows);
        report(name, Of(times));
    }
    dialog->hide();
    return 0;
}

// The store opens the folder first, making the file and schema, and is closed before Measure, so
// the window opens the history on its own.
int RunLocal(int events, int sets, bool bulk) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("history"));
    double fill_ms = 0;
    {
        HistoryStore store(folder);
        if (bulk) {
            const QString connection = QStringLiteral("bench_bulk");
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
                db.setDatabaseName(QDir(folder).filePath(HistoryStore::kFileName));
                // The open result is not checked here; FillInBulk reports a closed connection.
                db.open();
                fill_ms = FillInBulk(store, db, events, sets);
                db.close();
            }
            // Removed after the scope holding db has ended, so the connection is no longer in use.
            QSqlDatabase::removeDatabase(connection);
        } else {
            fill_ms = Fill(store, events, sets);
        }
    }
    if (fill_ms < 0) return 1;
    // The file size is read after the store has closed.
    const qint64 bytes =
        QFileInfo(QDir(folder).filePath(QString::fromLatin1(HistoryStore::kFileName))).size();
    std::printf("local file: %d events from %d sets, %.1f MB, filled%s in %.1f s\n", events, sets,
                static_cast<double>(bytes) / 1e6, bulk ? " in bulk" : "", fill_ms / 1000);
    return Measure(dir, folder, {});
}

int RunServer(int events, int sets, bool bulk) {
    bool missing = false;
    QString why;
    test::PgServer* server = test::PgServer::Get(missing, why);
    // A server that is not installed skips this part with result 0; any other failure gives 1.
    if (server == nullptr) {
        std::printf("server: skipped, %s\n", missing ? test::PgServer::kMissing : qPrintable(why));
        return missing ? 0 : 1;
    }
    int result = 1;
    {
        QTemporaryDir dir;
        const HistoryServer address = server->NewDatabase();
        double fill_ms = 0;
        {
            HistoryStore store(address);
            if (bulk) {
                // The bulk connection's name is removed below, after both db and the store's scope
                // have ended.
                QSqlDatabase db = server->Connect(QStringLiteral("bench_bulk"), address.database);
                fill_ms = FillInBulk(store, db, events, sets);
                db.close();
            } else {
                fill_ms = Fill(store, events, sets);
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("bench_bulk"));
        if (fill_ms >= 0) {
            {
                QSqlDatabase db =
                    server->Connect(QStringLiteral("bench_analyze"), address.database);
                // The PostgreSQL ANALYZE refreshes the planner's statistics for the filled tables
                // before timing; its result is ignored.
                QSqlQuery(db).exec(QStringLiteral("ANALYZE events, sets"));
            }
            QSqlDatabase::removeDatabase(QStringLiteral("bench_analyze"));
            std::printf("server %s: %d events from %d sets, filled%s in %.1f s\n",
                        qPrintable(address.Display()), events, sets, bulk ? " in bulk" : "",
                        fill_ms / 1000);
            // The form gets both a folder under dir and the server address; the address reaches it
            // only through the environment lambda.
            result =
                Measure(dir, dir.filePath(QStringLiteral("history")), address.Display().toUtf8());
        }
    }
    // No test environment here stops it.
    server->Stop();
    // The server's folder is deleted once it has stopped.
    QDir(server->Folder()).removeRecursively();
    return result;
}

}  // namespace
}  // namespace fenrola

int main(int argc, char** argv) {
    // The offscreen platform is set only when none is chosen, so a platform set by hand is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Events and sets are at least 1, which keeps the year's step and n % sets from dividing by
    // zero.
    const int events = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    const int sets = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1000;
    const char* which = argc > 3 ? argv[3] : "";
    int result = 0;
    const bool bulk = argc > 4 && std::strcmp(argv[4], "bulk") == 0;
    // Any third argument other than "server" or "local", including none, runs both parts; their
    // results are OR'd into the exit code.
    if (std::strcmp(which, "server") != 0) result |= fenrola::RunLocal(events, sets, bulk);
    if (std::strcmp(which, "local") != 0) result |= fenrola::RunServer(events, sets, bulk);
    return result;
}
