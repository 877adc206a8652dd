#pragma once
// The main window as a view: composes the controls and the parts that own the menus' jobs, runs the
// 55 ms tick through the session, and applies what the session and the editor return to its
// controls.

#include <QMainWindow>
#include <QPoint>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/result_line.h"
#include "app/window_layout.h"
#include "app/window_part.h"
#include "editor/message_list.h"
#include "history/history_event.h"
#include "lang/messages.h"
#include "link/port_map.h"
#include "link/serial_devices.h"
#include "link/serial_link.h"
#include "model/parameter_image.h"
#include "model/settings_file.h"
#include "model/target_tables.h"
#include "session/connection_text.h"
#include "session/log_replay.h"
#include "session/ride_log_writer.h"
#include "session/session.h"
#include "session/target_analysis.h"
#include "session/tick.h"

class QAction;
class QCheckBox;
class QDialog;
class QLabel;
class QMenu;
class QTabWidget;

namespace fenrola {

class ComMenu;
class Dialogs;
class EditMenu;
class Editor;
class Gauge;
class HelpPart;
class HistoryWindow;
class LiveColumn;
class LiveTuningPart;
class LogViewer;
class MapGraphWindow;
class MapGraphsPart;
class TargetsPart;
class PagePrinter;
class RideRecording;
class RideReplay;
class ReferencePart;
class SetComparer;
class ScreenPlacement;
class SetFiles;
class SheetPrinter;
class WidebandPart;
class WorkshopHistory;
class Workflow;
struct JobNote;

// What the window is built with; tests replace the port, the dialogs and the timer.
struct FormOptions {
    PortOpener* opener = nullptr;               // null: real serial ports
    Dialogs* dialogs = nullptr;                 // null: message boxes
    QStringList arguments;                      // command-line arguments after the program name
    QString config_dir;                         // empty: the user's configuration directory
    bool start_timer = true;                    // tests call Tick themselves
    PortMap::Environment environment;           // null: the process environment
    QString print_pdf;                          // set: printing goes into this PDF file
    std::function<bool(const QUrl&)> open_url;  // null: the desktop's default viewer
    QString data_dir;  // where ride logs go; empty: $FENROLA04_DATA_DIR/logs or the user's data
    LogFileOpener log_opener;  // null: new files on disk
    // Where the history of sets is kept; empty: the data folder. FENROLA04_DATABASE (read through
    // `environment`) puts it on a server instead.
    QString history_dir;
    // Set: a dialog of the window's own is shown and handed to this instead of running modally.
    std::function<void(QDialog&)> dialog_open;
    // The serial devices present, for the Com menu; null: the system's.
    std::function<std::vector<SerialDevice>()> serial_devices;
    PortOpener* wideband_opener = nullptr;  // null: real serial ports at the controller's baud
};

class TFormHlav : public QMainWindow {
    Q_OBJECT
  public:
    static constexpr int kDesignWidth = WindowLayout::kDesignWidth;
    static constexpr int kDesignHeight = WindowLayout::kDesignHeight;
    static constexpr int kTickMs = fenrola::kTickMs;

    explicit TFormHlav(FormOptions options = {}, QWidget* parent = nullptr);
    ~TFormHlav() override;

    // One 55 ms tick (Timer1Timer).
    void Tick();

    // The tick's logic, shared with everything that runs without a window.
    const Session& SessionPart() const { return session_; }
    Session& SessionPart() { return session_; }
    const LiveValues& Live() const { return session_.Live(); }
    ParameterImage& Image() { return image_; }
    // The target lambdas of the editor's set (the editor's Targets()).
    TargetSet& Targets() { return targets_; }
    const PortMap& Ports() const { return ports_; }
    bool LinkOpen() const { return link_.IsOpen(); }
    Editor& EditorPart() { return *editor_; }
    // The program's settings: 0 Czech, 1 English, 2 German; COM 1..10; the test display.
    std::uint8_t Language() const { return language_; }
    std::uint8_t ComPort() const { return com_port_; }
    bool TestMode() const { return test_mode_; }
    // The log analysis' limits as last set in its dialog; kept in the settings file.
    const TargetAnalysisLimits& AnalysisLimitsSet() const;
    // The parameter file the editor's set was last opened from or saved to; empty after New,
    // Read or a type change.
    const QString& CurrentFile() const { return current_file_; }

    // The handler of the ten Com menu items.
    void MenuCom1Click(int port);
    // A present device chosen in the Com menu instead of a COM number; kept in the settings.
    void MenuComDeviceClick(const QString& device);
    // The device chosen that way; empty while a COM number is in use.
    const std::string& ChosenDevice() const { return chosen_device_; }
    void MenuExitClick();
    void MenuReadClick();
    void MenuVerifyClick();
    void MenuProgramClick();
    // Undo and redo of the set; refused with a line in the status bar while a transfer or the
    // automatic tuning runs.
    EditMenu& Edit() { return *edit_menu_; }
    // Whether the editor's set differs from the one last read, programmed, verified, opened or
    // saved; the title then carries a mark.
    bool SetModified() const;
    // Ride logs: every connection recorded while the Log menu says so; a log played back through
    // the live display, with nothing sent to the unit.
    const RideLogWriter& RideLog() const;
    RideReplay& Replaying() { return *replay_; }
    WorkshopHistory& History() { return *history_; }
    // The jobs started on the unit, shared with the command line.
    Workflow& Jobs() { return *workflow_; }
    // File > Parameter sheet…: the editor's set on a printed sheet.
    SheetPrinter& Sheet() { return *sheet_; }
    HistoryWindow& HistoryView() { return *history_window_; }
    bool StartReplay(const QString& path);
    const LogReplay* Replay() const;
    // A log chosen for replay or analysis is being read off the window's thread.
    bool ReadingLog() const;
    void MenuReplayStepClick();
    // The viewer of ride logs, following the log being written when there is one.
    LogViewer* Viewer() const;
    // A result in the status bar: it stays until the next one, and the message list keeps it.
    void ShowResult(const QString& text);
    const QString& Result() const { return result_line_->Text(); }
    const MessageList& Messages() const { return *messages_; }
    // The list of the last results with their time (View menu).
    MessageListDialog* MessageDialog() const { return result_line_->Dialog(); }
    // The graphs of the advance curve and the fuel maps (View menu); null until first opened.
    MapGraphWindow* Graphs() const;
    // Log > Live tuning table…: fed on every tick, its window opened from the menu.
    LiveTuningPart& LiveTuningTable() { return *live_tuning_; }
    // View > Reference set and Changes since read.
    ReferencePart& ReferenceSet() { return *reference_; }
    // File > Print: the page on show.
    PagePrinter& PagePrint() { return *page_printer_; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void FormCreate();
    void FormClose();
    void ApplyCommandLineLanguage();
    // The parameter file named on the command line, opened as File > Open does.
    void OpenCommandLineFile();
    void ApplyKeptTexts();

    void OpenLink(bool at_start = false);
    void CloseLink();
    void CheckComMenu();
    // The device in use: the one chosen from the present ones, else COM n's.
    std::string CurrentDevice() const;
    LinkStatus CurrentLinkStatus() const;
    // The device of the open port went away; it came back and the port is open again.
    void PortLost();
    void PortBack();
    void ApplyReceive(const ReceiveEffects& fx);
    void ApplyStep(const StepEffects& fx);
    // The tick's marking, or the viewer's cursor's while the unit is not connected.
    void ShowMarking(const Marking& live);
    void ExplainVerifyError();
    void BuildConnectionLabel();
    void ShowConnection();
    void SetCurrentFile(const QString& path);
    void WireTransfers();
    void WireLive();
    void WireHelp();
    void WireEdit();
    void UpdateTitle();
    void TransferEnded();
    // The spans of the history the tick watches.
    void WatchHistory(bool tuning_on, bool tuning_moved);
    // A job's result text in the status bar, and in a box when it asks for one.
    void SayJobNote(const JobNote& note);
    // The parts the window owns, each with its menu items; the window keeps the tick.
    PartContext MakePartContext();
    void WireParts();
    void PlayReplayed(const std::vector<Frame>& frames);
    void ApplyLanguage(int language);
    void CheckBoxExtMonitorClick();
    void ShowExtMonitor();
    TickInputs ReadTickInputs() const;
    Settings CurrentSettings() const;
    void ReadSettingsAndSnapshot();
    void WriteSettingsAndSnapshot();
    void CheckTestFile();
    void ApplyEffects(const SessionEffects& effects);
    void MessageLater(const QString& text);

    FormOptions options_;
    std::unique_ptr<PortOpener> own_opener_;
    std::unique_ptr<Dialogs> own_dialogs_;
    PortOpener* opener_ = nullptr;
    Dialogs* dialogs_ = nullptr;
    QString config_dir_;
    QString current_file_;
    std::unique_ptr<LiveColumn> live_;
    QCheckBox* ext_monitor_ = nullptr;
    bool connected_ = true;  // as the last tick said

    std::uint8_t language_ = 0;
    std::uint8_t com_port_ = 0;
    std::string chosen_device_;  // a present device chosen instead of COM n
    bool test_mode_ = false;
    ParameterImage image_;
    TargetSet targets_ = DefaultTargets();
    Session session_{image_};
    std::unique_ptr<Editor> editor_;
    PortMap ports_;
    SerialLink link_;
    bool closed_ = false;

    QString SavingText;
    QString ProgramHeaderText;
    QString VersionMismatchText;

    QTimer Timer1;
    // The controls, built at the design size; the window applies effects to these.
    WindowLayout* layout_ = nullptr;
    std::unique_ptr<ScreenPlacement> placement_;
    QTabWidget* PageControl1 = nullptr;
    QLabel* LabelSpojeni = nullptr;
    QLabel* LabelVersion = nullptr;
    QLabel* LabelHlaseni = nullptr;
    QLabel* LabelEeDataErr = nullptr;
    QLabel* LabelConnection = nullptr;
    Gauge* CGaugeProgram = nullptr;
    QCheckBox* CheckBoxLadeniOn = nullptr;
    ComMenu* com_menu_ = nullptr;
    PagePrinter* page_printer_ = nullptr;
    HelpPart* help_ = nullptr;
    EditMenu* edit_menu_ = nullptr;
    SetFiles* files_ = nullptr;
    ResultLine* result_line_ = nullptr;
    // Gone before the session, the image and the editor they use.
    std::unique_ptr<RideRecording> recording_;
    std::unique_ptr<RideReplay> replay_;
    std::unique_ptr<SetComparer> compare_;
    std::unique_ptr<SheetPrinter> sheet_;
    std::unique_ptr<WorkshopHistory> history_;
    std::unique_ptr<Workflow> workflow_;  // the jobs, recorded in history_: gone before it
    std::unique_ptr<HistoryWindow> history_window_;  // reads history_: gone before it
    std::unique_ptr<MessageList> messages_;
    MapGraphsPart* graphs_ = nullptr;
    TargetsPart* targets_part_ = nullptr;
    WidebandPart* wideband_ = nullptr;
    LiveTuningPart* live_tuning_ = nullptr;
    ReferencePart* reference_ = nullptr;
};

}  // namespace fenrola
