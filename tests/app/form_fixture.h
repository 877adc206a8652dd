#pragma once
// A main window wired to an in-process simulated unit on a clock the test advances per tick,
// with recorded dialogs and a private configuration directory.

#include <gtest/gtest.h>
#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "app/form_hlav.h"
#include "app/history_window.h"
#include "app/workshop_history.h"
#include "editor/dialogs.h"
#include "link/memory_port_opener.h"
#include "sim/simulated_port.h"

namespace fenrola::testing {

class FormFixture : public ::testing::Test {
  protected:
    // Creates the window; call after setting up the unit, the opener and the arguments.
    void Create(QStringList arguments = {}) {
        if (!use_memory_port)
            opener.make = [this](const std::string& device) -> std::unique_ptr<Port> {
                auto port = std::make_unique<sim::SimulatedPort>(unit, [this] { return now_ms; });
                sim_port = port.get();
                devices << QString::fromStdString(device);
                return port;
            };
        FormOptions options;
        options.opener = &opener;
        options.dialogs = &dialogs;
        options.arguments = std::move(arguments);
        options.config_dir = config.path();
        options.start_timer = start_timer;
        // Only what the test sets: the user's own FENROLA04_DATABASE never reaches a test.
        options.environment = [this](const char* name) -> const char* {
            if (!history_address.isNull() && qstrcmp(name, "FENROLA04_DATABASE") == 0)
                return history_address.constData();
            if (auto it = environment.find(QByteArray(name)); it != environment.end())
                return it->second.constData();
            return nullptr;
        };
        options.serial_devices = serial_devices;
        options.wideband_opener = &wideband;
        options.print_pdf = print_pdf;
        options.data_dir = config.filePath(QStringLiteral("logs"));
        options.history_dir = config.filePath(QStringLiteral("history"));
        options.dialog_open = dialog_open;
        options.log_opener = log_opener;
        options.open_url = [this](const QUrl& url) {
            opened_urls << url;
            return url_opens;
        };
        form = std::make_unique<TFormHlav>(options);
    }
    // One tick, 55 ms later than the previous.
    void Tick(int count = 1) {
        for (int i = 0; i < count; ++i) {
            now_ms += TFormHlav::kTickMs;
            form->Tick();
        }
    }
    template <typename T>
    T* Control(const char* name) {
        if (form->objectName() == QLatin1String(name)) return qobject_cast<T*>(form.get());
        T* c = form->findChild<T*>(QLatin1String(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    // Whether a control would be visible with the window shown (offscreen windows are not shown).
    bool Shown(const char* name) {
        QWidget* w = Control<QWidget>(name);
        return w && w->isVisibleTo(form.get());
    }
    // Read run to its end, and what it kept written by the history's writer.
    void ReadAndKeep() {
        Control<QAction>("MenuRead")->trigger();
        for (int i = 0; i < 200 && form->SessionPart().Transfer().Running(); ++i) Tick();
        form->History().Writer().Flush();
        Tick();
    }
    // The History window's reads are answered through the event loop: processes events until
    // none is outstanding, within a generous bound.
    void SettleHistory() {
        QElapsedTimer clock;
        clock.start();
        while (form->HistoryView().Reading() && clock.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_FALSE(form->HistoryView().Reading()) << "the history's reader did not answer";
    }
    // Program as specified, without reading the unit for a restore point first.
    void RestorePointOff() { Control<QAction>("MenuRestorePoint")->setChecked(false); }
    std::uint32_t MonitorRequests() const { return unit.counters().requests[0x30]; }

    // The window's own 55 ms timer runs the ticks instead of Tick().
    bool start_timer = false;
    // Documents the window asked the desktop to open.
    QList<QUrl> opened_urls;
    // Whether a viewer opens them.
    bool url_opens = true;
    // Printing goes into this PDF file when set.
    QString print_pdf;
    // Answers the window's own dialogs (the log analysis) while they are shown.
    std::function<void(QDialog&)> dialog_open;
    LogFileOpener log_opener;
    // FENROLA04_DATABASE as the window sees it; null: not set.
    QByteArray history_address;
    // Other variables the window sees (FENROLA04_COM<n>); none by default.
    std::map<QByteArray, QByteArray> environment;
    // The serial devices the Com menu finds present; null: none, whatever the machine has.
    std::function<std::vector<SerialDevice>()> serial_devices = [] {
        return std::vector<SerialDevice>{};
    };
    // Feeds frames by hand through opener.last instead of the simulated unit.
    bool use_memory_port = false;
    MemoryPort* Memory() { return opener.last; }

    sim::SimUnit unit;
    std::int64_t now_ms = 0;
    MemoryPortOpener opener;
    MemoryPortOpener wideband;  // the wideband controller's ports
    sim::SimulatedPort* sim_port = nullptr;
    QStringList devices;
    RecordingDialogs dialogs;
    QTemporaryDir config;
    std::unique_ptr<TFormHlav> form;
};

}  // namespace fenrola::testing
