// The parts the window owns and the little it tells them: ride recording and its viewer and
// analysis, replay, comparison and the history of sets, each wired to its own menu items. The
// window keeps the tick and applies what they ask for.
#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <algorithm>

#include "app/form_hlav.h"
#include "app/history_window.h"
#include "app/live_tuning_part.h"
#include "app/log_read_progress.h"
#include "app/map_graphs_part.h"
#include "app/ride_recording.h"
#include "app/ride_replay.h"
#include "app/set_comparer.h"
#include "app/set_files.h"
#include "app/sheet_printer.h"
#include "app/targets_part.h"
#include "app/wideband_part.h"
#include "app/workshop_history.h"
#include "editor/dialogs.h"
#include "editor/editor.h"
#include "editor/message_list.h"
#include "session/ride_log_writer.h"
#include "workflow/workflow.h"

namespace fenrola {

PartContext TFormHlav::MakePartContext() {
    PartContext context;
    context.window = this;
    context.language = &language_;
    context.dialogs = dialogs_;
    context.data_dir = options_.data_dir;
    context.show_result = [this](const QString& text) { ShowResult(text); };
    context.tell = [this](const QString& text) {
        messages_->Add(text);
        dialogs_->Message(text);
    };
    context.dialog_open = options_.dialog_open;
    return context;
}

void TFormHlav::WireParts() {
    // The history's place: FENROLA04_DATABASE from the environment the window was given, else
    // the window's setting, else the local file.
    QString variable = qEnvironmentVariable(HistoryPlace::kVariable);
    if (options_.environment) {
        const char* address = options_.environment(HistoryPlace::kVariable);
        variable = address ? QString::fromLocal8Bit(address) : QString();
    }
    const QString setting = HistoryAddressSetting(config_dir_);
    history_ = std::make_unique<WorkshopHistory>(
        MakePartContext(), HistoryPlace::Chosen({}, variable, setting, options_.history_dir));
    history_->SetAddresses(variable, setting);
    // Logs a killed window left without their events get them now, before a new log begins.
    history_->RecordLeftRideLogs(options_.data_dir.isEmpty() ? RideLogDirectory()
                                                             : options_.data_dir);
    history_->Port = [this] {
        return chosen_device_.empty() ? QStringLiteral("COM%1").arg(com_port_)
                                      : QString::fromStdString(chosen_device_);
    };
    history_->Device = [this] { return QString::fromStdString(CurrentDevice()); };
    history_->Targets = [this] { return targets_; };
    history_->Busy = [this] {
        return session_.Transfer().Running() || CheckBoxLadeniOn->isChecked();
    };
    // Kept at once, so that the command line finds the address while the window runs.
    history_->SettingChanged = [this] { WriteSettingsAndSnapshot(); };
    recording_ =
        std::make_unique<RideRecording>(MakePartContext(), image_, *editor_, options_.log_opener);
    connect(recording_.get(), &RideRecording::CursorMarkingChanged, this, [this] {
        if (!connected_) ShowMarking(NoMarking());
    });
    recording_->Wideband = [this] {
        return RideLogWideband{wideband_->Lambda(), wideband_->Settings().Stoich()};
    };
    replay_ = std::make_unique<RideReplay>(MakePartContext(), session_, recording_->Writer());
    replay_->StatusChanged = [this] { ShowConnection(); };
    replay_->Play = [this](const std::vector<Frame>& frames) { PlayReplayed(frames); };
    auto* progress = new LogReadProgress(*statusBar(), [this] { return ReadingLog(); });
    progress->Follow(recording_->Loader());
    progress->Follow(replay_->Loader());
    wideband_ = new WidebandPart(MakePartContext(), *centralWidget(), options_.wideband_opener,
                                 options_.serial_devices);
    wideband_->AddItem(*layout_->MenuCom);
    wideband_->SettingChanged = [this] {
        WriteSettingsAndSnapshot();
        targets_part_->StoichChanged();
    };
    targets_part_->Stoich = [this] { return wideband_->Settings().Stoich(); };
    live_tuning_ = new LiveTuningPart(MakePartContext(), image_, *editor_);
    live_tuning_->Limits = [this] { return recording_->Limits(); };
    workflow_ = std::make_unique<Workflow>(session_, image_, *history_);
    workflow_->Settle = [this] { editor_->Settle(); };
    workflow_->Apply = [this](const SessionEffects& fx) { ApplyEffects(fx); };
    workflow_->Say = [this](const JobNote& note) { SayJobNote(note); };
    // Each change of the editor's set; the next change after a replay programs what changed.
    editor_->ProgramOnChange = [this] {
        if (replay_->Running()) return;
        auto* box = findChild<QCheckBox*>(QStringLiteral("CheckBoxProgHned"));
        workflow_->ProgramOnChange(box && box->isChecked());
    };
    compare_ =
        std::make_unique<SetComparer>(MakePartContext(), session_, *workflow_, image_, *editor_);
    compare_->Refused = [this] { return replay_->Refuses(); };
    compare_->LastFile = [this] { return files_->LastFile(); };
    compare_->PortText = [this] {
        if (!chosen_device_.empty()) return QString::fromStdString(chosen_device_);
        return QStringLiteral("COM%1 (%2)")
            .arg(com_port_)
            .arg(QString::fromStdString(ports_.Device(com_port_)));
    };

    auto* log = new QMenu(this);
    log->setObjectName(QStringLiteral("MenuLog"));
    log->menuAction()->setObjectName(QStringLiteral("MenuLog"));
    log->setTitle(EnglishMenuCaption("MenuLog"));
    // Before Language, beside the other things done with the unit.
    QAction* before = nullptr;
    for (QAction* a : menuBar()->actions())
        if (a->objectName() == QLatin1String("MenuLanguage")) before = a;
    menuBar()->insertMenu(before, log);
    recording_->AddItems(*log);
    live_tuning_->AddItem(*log);
    log->addSeparator();
    replay_->AddItems(*log);
    compare_->AddItems();
    sheet_ =
        std::make_unique<SheetPrinter>(MakePartContext(), image_, *editor_, options_.print_pdf);
    sheet_->Busy = [this] { return session_.Transfer().Running(); };
    sheet_->CurrentFile = [this] { return current_file_; };
    sheet_->AddItems();
    history_->AddItems();

    history_window_ =
        std::make_unique<HistoryWindow>(MakePartContext(), *history_, session_, image_, *editor_);
    history_window_->Busy = [this] {
        return session_.Transfer().Running() || CheckBoxLadeniOn->isChecked();
    };
    history_window_->Refused = [this] { return replay_->Refuses(); };
    history_window_->Program = [this] { MenuProgramClick(); };
    history_window_->LastFile = [this] { return files_->LastFile(); };
    history_window_->FileCleared = [this] { SetCurrentFile(QString()); };
    history_window_->AddItems();
    // A history moved by its setting is read where it now is.
    connect(history_.get(), &WorkshopHistory::PlaceChanged, history_window_.get(),
            &HistoryWindow::PlaceChanged);
    history_->AddPlaceItem();
}

// A replay's frames go through the session as if they had come over the link; nothing goes out
// and the tuning stays off.
void TFormHlav::PlayReplayed(const std::vector<Frame>& frames) {
    for (const Frame& f : frames) ApplyReceive(session_.Receive(f));
    TickInputs inputs = ReadTickInputs();
    inputs.tuning_on = false;
    ApplyStep(session_.Step(inputs));
}

const TargetAnalysisLimits& TFormHlav::AnalysisLimitsSet() const {
    return recording_->Limits();
}

const RideLogWriter& TFormHlav::RideLog() const {
    return recording_->Writer();
}

MapGraphWindow* TFormHlav::Graphs() const {
    return graphs_->Window();
}

LogViewer* TFormHlav::Viewer() const {
    return recording_->Viewer();
}

bool TFormHlav::StartReplay(const QString& path) {
    return replay_->Start(path);
}

bool TFormHlav::ReadingLog() const {
    return recording_->ReadingLog() || replay_->ReadingLog();
}

const LogReplay* TFormHlav::Replay() const {
    return replay_->Current();
}

void TFormHlav::MenuReplayStepClick() {
    replay_->MenuReplayStepClick();
}

}  // namespace fenrola
