// How long the History window takes to open on a history of 100,000 events from 1,000 distinct
// sets, and to list again after each kind of filter, on the offscreen platform. Each figure is
// the call and the events it leaves to be processed (the list painted). Run by hand:
//   bench_history_window [events] [sets]
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "app/form_hlav.h"
#include "app/history_list_model.h"
#include "app/history_window.h"
#include "editor/dialogs.h"
#include "history/history_store.h"
#include "link/memory_port_opener.h"
#include "model/bike_types.h"
#include "model/image_layout.h"

namespace fenrola {
namespace {

constexpr HistoryAction kActions[] = {HistoryAction::Read, HistoryAction::Verify,
                                      HistoryAction::Program, HistoryAction::Open,
                                      HistoryAction::Save};

// Events spread over a year, one set in `sets`, ten units, every tenth with a note.
double Fill(const QString& folder, int events, int sets) {
    QElapsedTimer clock;
    clock.start();
    HistoryStore store(folder);
    if (!store.Available()) {
        std::fprintf(stderr, "history unavailable: %s\n", qPrintable(store.Reason()));
        return -1;
    }
    const qint64 start = QDateTime(QDate(2026, 1, 1), QTime(8, 0)).toMSecsSinceEpoch();
    const qint64 step = 365LL * 24 * 3600 * 1000 / events;
    ParameterImage image;
    for (int i = kPageSize; i < kImageSize; ++i) image[i] = static_cast<std::uint8_t>(i * 7);
    for (int n = 0; n < events; ++n) {
        const int set = n % sets;
        image[kBike] = static_cast<std::uint8_t>(set % kBikeTypeCount);
        image[kPageSize + 50] = static_cast<std::uint8_t>(set);
        image[kPageSize + 51] = static_cast<std::uint8_t>(set >> 8);
        HistoryEvent event = HistoryEvent::Make(kActions[n % std::size(kActions)]);
        event.time_ms = start + n * step;
        event.unit = UnitIdentity{QStringLiteral("FNR"), 7, QStringLiteral(" 1. 1.2004"),
                                  QStringLiteral("10:%1").arg(n % 10, 2, 10, QLatin1Char('0')),
                                  n % 10 == 3 ? QStringLiteral("Works team") : QString()};
        event.bike_type = image[kBike];
        event.set = image;
        event.port = QStringLiteral("COM1");
        event.device = QStringLiteral("/dev/ttyUSB0");
        if (n % 10 == 0) event.note = QStringLiteral("customer %1, 4AB %2").arg(n / 10).arg(n);
        if (!store.Record(event)) {
            std::fprintf(stderr, "record failed: %s\n", qPrintable(store.Reason()));
            return -1;
        }
    }
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

// The call and what it leaves for the event loop (the list painted), in milliseconds.
double Timed(const std::function<void()>& run) {
    QElapsedTimer clock;
    clock.start();
    run();
    QCoreApplication::processEvents();
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

int Run(int events, int sets) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("history"));
    const double fill_ms = Fill(folder, events, sets);
    if (fill_ms < 0) return 1;
    const qint64 bytes =
        QFileInfo(QDir(folder).filePath(QString::fromLatin1(HistoryStore::kFileName))).size();
    std::printf("history: %d events from %d sets, %.1f MB, filled in %.1f s (%.3f ms an event)\n",
                events, sets, static_cast<double>(bytes) / 1e6, fill_ms / 1000, fill_ms / events);

    MemoryPortOpener opener;
    RecordingDialogs dialogs;
    FormOptions options;
    options.opener = &opener;
    options.dialogs = &dialogs;
    options.config_dir = dir.filePath(QStringLiteral("config"));
    options.data_dir = dir.filePath(QStringLiteral("logs"));
    options.history_dir = folder;
    options.start_timer = false;
    options.environment = [](const char*) -> const char* { return nullptr; };
    options.arguments = {QStringLiteral("ENGLISH")};
    TFormHlav form(options);
    form.show();
    QCoreApplication::processEvents();
    HistoryWindow& window = form.HistoryView();

    std::printf("%-44s %9s\n", "step", "ms");
    const auto report = [](const char* step, double ms) { std::printf("%-44s %9.1f\n", step, ms); };
    report("open, first time (store opened)", Timed([&] { window.MenuHistoryClick(); }));
    QDialog* dialog = window.Dialog();
    const auto listed = [&] { return window.List()->rowCount(); };
    dialog->hide();
    report("open again", Timed([&] { window.MenuHistoryClick(); }));

    auto* unit = dialog->findChild<QLineEdit*>(QStringLiteral("EditHistoryUnit"));
    auto* type = dialog->findChild<QComboBox*>(QStringLiteral("ComboHistoryType"));
    auto* action = dialog->findChild<QComboBox*>(QStringLiteral("ComboHistoryAction"));
    auto* from = dialog->findChild<QDateEdit*>(QStringLiteral("DateHistoryFrom"));
    auto* to = dialog->findChild<QDateEdit*>(QStringLiteral("DateHistoryTo"));
    auto* search = dialog->findChild<QLineEdit*>(QStringLiteral("EditHistorySearch"));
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
    // The machine is shared: each filter runs kRepeats times, the median and the slowest said.
    constexpr int kRepeats = 7;
    std::printf("%-44s %9s %9s\n", "filter (rows listed)", "median", "slowest");
    for (const Step& step : steps) {
        std::vector<double> times;
        int rows = 0;
        for (int i = 0; i < kRepeats; ++i) {
            times.push_back(Timed(step.set));
            rows = listed();
            step.reset();
        }
        std::sort(times.begin(), times.end());
        char name[96];
        std::snprintf(name, sizeof name, "%s (%d)", step.name, rows);
        std::printf("%-44s %9.1f %9.1f\n", name, times[kRepeats / 2], times.back());
    }
    dialog->hide();
    return 0;
}

}  // namespace
}  // namespace fenrola

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int events = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    const int sets = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1000;
    return fenrola::Run(events, sets);
}
