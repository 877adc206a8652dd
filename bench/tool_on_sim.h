#pragma once
// The simulated unit started as its own process on a pseudo-terminal, and a window with its COM 1
// on that terminal, for the benchmarks that time or soak the real link.

#include <QByteArray>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <string_view>

#include "app/form_hlav.h"
#include "editor/dialogs.h"

namespace fenrola {

class ToolOnSim {
  public:
    explicit ToolOnSim(const QStringList& sim_args) {
        sim_.start(QStringLiteral(FENROLA_SIM_EXE), sim_args);
        if (!sim_.waitForStarted(5000) || !sim_.waitForReadyRead(5000)) return;
        device_ = sim_.readLine().trimmed();
        FormOptions options;
        options.dialogs = &dialogs_;
        options.config_dir = config_.path();
        options.data_dir = config_.filePath(QStringLiteral("logs"));
        // Never the user's history: a benchmark's events are not a workshop's.
        options.history_dir = config_.filePath(QStringLiteral("history"));
        options.arguments = {"ENGLISH"};
        options.environment = [this](const char* name) -> const char* {
            return std::string_view(name) == "FENROLA04_COM1" ? device_.constData() : nullptr;
        };
        form_ = std::make_unique<TFormHlav>(options);
    }
    ~ToolOnSim() {
        form_.reset();
        sim_.terminate();
        sim_.waitForFinished(3000);
    }
    // False when the simulated unit did not start.
    bool Started() const { return form_ != nullptr; }
    TFormHlav& Form() { return *form_; }

  private:
    QProcess sim_;
    QByteArray device_;
    QTemporaryDir config_;
    RecordingDialogs dialogs_;
    std::unique_ptr<TFormHlav> form_;
};

}  // namespace fenrola
