#include "app/form_hlav.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QShowEvent>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>

#include "app/announce.h"
#include "app/app_paths.h"
#include "app/com_menu.h"
#include "app/command_line.h"
#include "app/edit_menu.h"
#include "app/history_window.h"
#include "app/live_tuning_part.h"
#include "app/log.h"
#include "app/map_graphs_part.h"
#include "app/menu_keys.h"
#include "app/page_printer.h"
#include "app/ports_file.h"
#include "app/reference_part.h"
#include "app/ride_recording.h"
#include "app/ride_replay.h"
#include "app/screen_placement.h"
#include "app/set_comparer.h"
#include "app/set_files.h"
#include "app/sheet_printer.h"
#include "app/targets_part.h"
#include "app/wideband_part.h"
#include "app/workshop_history.h"
#include "editor/colours.h"
#include "editor/dialogs.h"
#include "editor/editor.h"
#include "editor/gauge.h"
#include "editor/live_column.h"
#include "editor/message_list.h"
#include "lang/messages.h"
#include "link/qt_serial_port.h"
#include "link/qt_text.h"
#include "model/bike_types.h"
#include "model/image_layout.h"
#include "model/parameters.h"
#include "model/validate.h"
#include "monitor/monitor_frame.h"
#include "session/connection_text.h"
#include "workflow/workflow.h"

namespace fenrola {

namespace {

std::unique_ptr<PortOpener> RealOpenerUnless(PortOpener* given) {
    if (given) return nullptr;
    return std::make_unique<QtSerialPortOpener>();
}

// The map whose page is in front.
std::optional<FuelMap> PageInFront(const QTabWidget* pages) {
    for (const FuelMapDef& map : kFuelMapDefs) {
        if (TabIndex(map.page) == pages->currentIndex()) return map.id;
    }
    return std::nullopt;
}

}  // namespace

TFormHlav::TFormHlav(FormOptions options, QWidget* parent)
    : QMainWindow(parent),
      options_(std::move(options)),
      own_opener_(RealOpenerUnless(options_.opener)),
      opener_(options_.opener ? options_.opener : own_opener_.get()),
      link_(*opener_, ports_) {
    // Disabled texts (the coupled TP map 23, a stale live column) in a grey that still reads: for
    // the windows made from now on, and for this one, made before.
    QApplication::setPalette(ReadablePalette(QApplication::palette()));
    setPalette(ReadablePalette(palette()));
    if (options_.dialogs) {
        dialogs_ = options_.dialogs;
    } else {
        own_dialogs_ = std::make_unique<QtDialogs>(this);
        dialogs_ = own_dialogs_.get();
    }
    config_dir_ = options_.config_dir.isEmpty() ? ConfigDir() : options_.config_dir;
    if (options_.environment) ports_.SetEnvironment(options_.environment);
    messages_ = std::make_unique<MessageList>();
    layout_ = new WindowLayout(*this);
    PageControl1 = layout_->PageControl1;
    LabelSpojeni = layout_->LabelSpojeni;
    LabelVersion = layout_->LabelVersion;
    LabelHlaseni = layout_->LabelHlaseni;
    LabelEeDataErr = layout_->LabelEeDataErr;
    CGaugeProgram = layout_->CGaugeProgram;
    CheckBoxLadeniOn = layout_->CheckBoxLadeniOn;
    placement_ = std::make_unique<ScreenPlacement>(*this, *layout_->ClientScroll);
    result_line_ = new ResultLine(*this, *messages_, &language_);
    com_menu_ = new ComMenu(*layout_->MenuCom, &language_, options_.serial_devices);
    com_menu_->PortChosen = [this](int port) { MenuCom1Click(port); };
    com_menu_->DeviceChosen = [this](const QString& device) { MenuComDeviceClick(device); };
    connect(findChild<QAction*>(QStringLiteral("MenuExit")), &QAction::triggered, this,
            &TFormHlav::MenuExitClick);
    BuildConnectionLabel();
    editor_ = std::make_unique<Editor>(this, EditorContext{image_, targets_, session_.Live(),
                                                           session_.Point(), language_, *dialogs_});
    editor_->Busy = [this] {
        return session_.Transfer().Running() || CheckBoxLadeniOn->isChecked();
    };
    editor_->CurrentFileCleared = [this] { SetCurrentFile(QString()); };
    WireTransfers();
    targets_part_ = new TargetsPart(MakePartContext(), image_, *editor_);
    page_printer_ =
        new PagePrinter(MakePartContext(), *this, *layout_, *editor_, options_.print_pdf);
    page_printer_->MessageShown = [this] { session_.RenewMessage(); };
    page_printer_->AddItems();
    WireLive();
    WireHelp();
    WireEdit();
    WireParts();
    files_ = new SetFiles(MakePartContext(), session_, image_, *editor_, *history_);
    files_->FileChanged = [this](const QString& path) { SetCurrentFile(path); };
    files_->ExtMonitorChanged = [this] { ShowExtMonitor(); };
    files_->OpenEnded = [this] {
        LabelHlaseni->hide();
        CGaugeProgram->hide();
    };
    files_->AddItems();
    result_line_->AddItems();
    edit_menu_->AddViewItems(*this);
    graphs_ = new MapGraphsPart(MakePartContext(), image_, *editor_, *PageControl1);
    graphs_->AddItems(*this);
    targets_part_->AddItems(*this);
    reference_ = new ReferencePart(MakePartContext(), session_, image_, *editor_);
    reference_->LastFile = [this] { return files_->LastFile(); };
    reference_->HistorySet = [this](auto then) {
        return history_window_->WithChosenSet(std::move(then));
    };
    reference_->ShowHistory = [this] { history_window_->MenuHistoryClick(); };
    reference_->AddItems(*this);
    SetViewShortcuts(*this);
    FormCreate();
    Timer1.setTimerType(Qt::PreciseTimer);
    Timer1.setInterval(kTickMs);
    connect(&Timer1, &QTimer::timeout, this, &TFormHlav::Tick);
    if (options_.start_timer) Timer1.start();
}

TFormHlav::~TFormHlav() = default;

void TFormHlav::FormCreate() {
    LoadPortsFile(ports_, config_dir_);
    com_menu_->ShowDevices(ports_);
    // The grid tables are built with the editor; the application hint handler is Qt's status
    // tips, shown in StatusBar1.
    image_[kBike] = 12;
    com_port_ = 1;
    LoadDefaults(image_);
    // Centre the window on the screen.
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect s = screen->availableGeometry();
        move(s.left() + (s.width() - width()) / 2, s.top() + (s.height() - height()) / 2);
    }
    // Centred or stored, the window is placed there with its frame inside the screen's room.
    ReadSettingsAndSnapshot();
    ApplyTypeSettings(image_);
    ApplyCommandLineLanguage();
    // A stored language outside the three applies no texts: the design-time texts stay, while
    // validation makes the messages English.
    const bool known_language = language_ <= kGerman;
    ValidateImage(image_, language_, com_port_);
    editor_->ShowImage();
    // The box waits for the event loop, where a stop signal can already close the window.
    // The environment names COM n's device for this run, over a device chosen before.
    if (ports_.FromEnvironment(com_port_)) chosen_device_.clear();
    OpenLink(true);
    com_menu_->Refresh();
    CheckComMenu();
    if (known_language) {
        ApplyLanguage(language_);
    } else {
        ApplyKeptTexts();
    }
    editor_->ShowTpMode();
    LabelHlaseni->hide();
    CGaugeProgram->hide();
    LabelEeDataErr->hide();
    CheckTestFile();
    for (QLabel* l : layout_->LabelTests) l->setVisible(test_mode_);
    // The set the program starts with is the one nothing is compared against yet.
    editor_->History().Start();
    UpdateTitle();
    OpenCommandLineFile();
}

void TFormHlav::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    placement_->Shown();
}

void TFormHlav::ApplyCommandLineLanguage() {
    if (const auto language = ReadStartArguments(options_.arguments).language)
        language_ = *language;
}

void TFormHlav::OpenCommandLineFile() {
    const QStringList files = ReadStartArguments(options_.arguments).files;
    if (files.isEmpty()) return;
    // Opened once the window runs, so that its messages come over the window as Open's do; a
    // file manager names one file, a name typed in a terminal is taken from where it was typed.
    const QString path = QFileInfo(files.front()).absoluteFilePath();
    QTimer::singleShot(0, this, [this, path] { files_->OpenFile(path); });
}

void TFormHlav::ApplyKeptTexts() {
    if (auto t = Pick(language_, Msg::SavingText)) SavingText = Q(*t);
    if (auto t = Pick(language_, Msg::ProgramHeaderText)) ProgramHeaderText = Q(*t);
    if (auto t = Pick(language_, Msg::VersionMismatchText)) {
        VersionMismatchText = Q(*t);
        session_.SetVersionMismatchText(std::string(*t));
    }
}

void TFormHlav::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();
}

void TFormHlav::FormClose() {
    if (closed_) return;
    closed_ = true;
    Timer1.stop();
    CloseLink();
    editor_->GatherControls();
    ValidateImage(image_, language_, com_port_);
    WriteSettingsAndSnapshot();
}

void TFormHlav::ShowResult(const QString& text) {
    result_line_->Show(text);
}

void TFormHlav::MenuExitClick() {
    close();
}

// --- Link ---------------------------------------------------------------------------------

// The device in use and how it stands, beside the hints in the status bar.
void TFormHlav::BuildConnectionLabel() {
    LabelConnection = new QLabel(this);
    LabelConnection->setObjectName(QStringLiteral("LabelConnection"));
    statusBar()->addPermanentWidget(LabelConnection);
}

void TFormHlav::ShowConnection() {
    if (replay_ && replay_->Running()) {
        const QString text = replay_->StatusText();
        if (LabelConnection->text() != text) LabelConnection->setText(text);
        return;
    }
    const QString text = Q(ConnectionText(language_, CurrentLinkStatus()));
    if (LabelConnection->text() != text) LabelConnection->setText(text);
}

void TFormHlav::OpenLink(bool at_start) {
    session_.ForgetUnitSet();  // another port may have another unit behind it
    if (history_) history_->UnitGone();
    const bool opened =
        chosen_device_.empty() ? link_.Open(com_port_) : link_.OpenDevice(chosen_device_);
    ShowConnection();
    if (opened) return;
    // The link has logged the system's words; the box shows none of them.
    if (const auto& e = link_.LastOpenError()) {
        qCDebug(lcApp).noquote() << "opening error box for" << QString::fromStdString(e->device)
                                 << "-" << KindName(e->kind);
        // The device is there but the user may not open it: say how to get the right.
        if (e->kind == OpenError::Kind::PermissionDenied) {
            LinkStatus failed = CurrentLinkStatus();
            failed.device = e->device;
            ShowResult(FilledMessage(language_, Msg::JoinDialout, Q(PortName(failed))));
        }
    }
    const QString text = Q(MessageText(Msg::ComOpeningError).en);
    if (at_start) {
        MessageLater(text);
    } else {
        dialogs_->Message(text);
    }
}

void TFormHlav::CloseLink() {
    link_.Close();
    session_.ForgetUnitSet();
    // A log runs while the port is open.
    if (recording_) recording_->LinkClosed();
    if (history_) {
        history_->UnitGone();
        WatchHistory(CheckBoxLadeniOn->isChecked() && !closed_, false);
    }
}

void TFormHlav::CheckComMenu() {
    com_menu_->Check(com_port_, chosen_device_);
}

void TFormHlav::MenuCom1Click(int port) {
    com_port_ = static_cast<std::uint8_t>(port);
    chosen_device_.clear();
    CheckComMenu();
    CloseLink();
    OpenLink();
}

// --- Tick ---------------------------------------------------------------------------------

void TFormHlav::Tick() {
    wideband_->Tick();
    if (replay_->Running()) {
        // Nothing is read while a replay runs, but a device that went away is let go, and
        // taken again when it is back.
        if (link_.CloseIfLost()) PortLost();
        if (link_.Reopen()) PortBack();
        replay_->Tick();
        return;
    }
    const bool was_running = session_.Transfer().Running();
    link_.AdvanceTick();
    // A device that went away is tried again once the transfer it broke has failed.
    if (!was_running && link_.Reopen()) PortBack();
    const std::optional<Frame> frame = link_.Poll();
    if (link_.LostOnLastPoll()) PortLost();
    const ReceiveEffects received = session_.Receive(frame);
    ApplyReceive(received);
    const TickInputs inputs = ReadTickInputs();
    const StepEffects step = session_.Step(inputs);
    // The tuning's corrections gather into one step, recorded when the run ends or the
    // technician changes the set.
    if (inputs.tuning_on && !was_running && step.step.show_image)
        editor_->History().Touch(Msg::ChangeTuning);
    ApplyStep(step);
    recording_->Record(received, frame, inputs, step, link_.IsOpen());
    live_tuning_->Tick(received, wideband_->Lambda());
    WatchHistory(inputs.tuning_on, !step.corrections.empty());
    history_->SayState();
    if (was_running && !session_.Transfer().Running()) TransferEnded();
    // Whatever answers once the connection is back may be another unit; a transfer that failed
    // on the silence has been kept with the unit that answered it.
    if (!step.connected && !session_.Transfer().Running()) history_->UnitGone();
    UpdateTitle();
}

void TFormHlav::ApplyStep(const StepEffects& fx) {
    ApplyEffects(fx.step);
    if (fx.saving_progress) {
        SetColour(LabelHlaseni, ButtonFace());
        LabelHlaseni->setText(SavingText);
        CGaugeProgram->SetProgress(*fx.saving_progress);
    } else if (fx.program_done) {
        ShowAnnounced(*LabelHlaseni, ProgramHeaderText + QStringLiteral(" OK"));
        CGaugeProgram->SetProgress(CGaugeProgram->Maximum());
    }
    if (fx.hide_message) {
        LabelHlaseni->hide();
        CGaugeProgram->hide();
    }
    LabelSpojeni->setHidden(fx.connected);
    LabelVersion->setHidden(!LabelSpojeni->isHidden());
    live_->ShowStale(!fx.connected);
    connected_ = fx.connected;
    ShowMarking(fx.marking);
    ShowConnection();
}

// Live wins: without a connection the viewer's cursor marks where its row's engine ran.
void TFormHlav::ShowMarking(const Marking& live) {
    const std::optional<Marking>& cursor = recording_->CursorMarking();
    const Marking& shown = !connected_ && cursor ? *cursor : live;
    editor_->ShowMarking(shown);
    graphs_->Follow(shown);
}

void TFormHlav::WireLive() {
    live_ = std::make_unique<LiveColumn>(*this, &language_);
    ext_monitor_ = findChild<QCheckBox*>(QStringLiteral("CheckBoxExtMonitor"));
    if (ext_monitor_)
        connect(ext_monitor_, &QCheckBox::clicked, this, &TFormHlav::CheckBoxExtMonitorClick);
}

// EXT_MON is the session's value; the check box shows it and the click changes it.
void TFormHlav::CheckBoxExtMonitorClick() {
    session_.SetExtMonitor(ext_monitor_->isChecked());
    if (QLabel* count = live_->Label(QStringLiteral("LabelPocetProgramovani")))
        count->setVisible(session_.ExtMonitor());
}

void TFormHlav::ShowExtMonitor() {
    if (ext_monitor_) ext_monitor_->setChecked(session_.ExtMonitor());
}

TickInputs TFormHlav::ReadTickInputs() const {
    return TickInputs{CheckBoxLadeniOn->isChecked(), PageInFront(PageControl1)};
}

void TFormHlav::ApplyReceive(const ReceiveEffects& fx) {
    if (fx.monitor) live_->ShowMonitor(*fx.monitor);
    ApplyEffects(fx.transfer);
}

}  // namespace fenrola
