#pragma once
// The main window: owns the program's state, runs the 55 ms tick through the session, and applies
// what the session and the editor logic return to its controls.

#include <QHash>
#include <QMainWindow>
#include <QPoint>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/window_part.h"
#include "editor/message_list.h"
#include "history/history_event.h"
#include "lang/messages.h"
#include "link/port_map.h"
#include "link/serial_devices.h"
#include "link/serial_link.h"
#include "model/parameter_image.h"
#include "model/settings_file.h"
#include "monitor/status_colour.h"
#include "session/connection_text.h"
#include "session/log_analysis.h"
#include "session/log_replay.h"
#include "session/ride_log_writer.h"
#include "session/session.h"
#include "session/tick.h"

class QAction;
class QCheckBox;
class QDialog;
class QLabel;
class QMenu;
class QScrollArea;
class QTabWidget;

namespace fenrola {

class Dialogs;
class Editor;
class Gauge;
class HistoryWindow;
class LogViewer;
class MapGraphWindow;
class RideRecording;
class RideReplay;
class SetComparer;
class SheetPrinter;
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
};

class TFormHlav : public QMainWindow {
    Q_OBJECT
  public:
    static constexpr int kDesignWidth = 976;
    static constexpr int kDesignHeight = 858;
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
    const PortMap& Ports() const { return ports_; }
    bool LinkOpen() const { return link_.IsOpen(); }
    Editor& EditorPart() { return *editor_; }
    // The program's settings: 0 Czech, 1 English, 2 German; COM 1..10; the test display.
    std::uint8_t Language() const { return language_; }
    std::uint8_t ComPort() const { return com_port_; }
    bool TestMode() const { return test_mode_; }
    // The log analysis' limits as last set in its dialog; kept in the settings file.
    const AnalysisLimits& AnalysisLimitsSet() const;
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
    void MenuOpenClick();
    void MenuSaveClick();
    void SpeedButtonPrintClick();
    void MenuContensClick();
    // Undo and redo of the set; refused with a line in the status bar while a transfer or the
    // automatic tuning runs.
    void MenuUndoClick();
    void MenuRedoClick();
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
    void MenuAboutClick();
    // A result in the status bar: it stays until the next one, and the message list keeps it.
    void ShowResult(const QString& text);
    const QString& Result() const { return result_; }
    const MessageList& Messages() const { return *messages_; }
    // The list of the last results with their time (View menu).
    void MenuMessagesClick();
    MessageListDialog* MessageDialog() const { return message_dialog_; }
    // The graphs of the advance curve and the fuel maps (View menu); null until first opened.
    void MenuMapGraphsClick();
    MapGraphWindow* Graphs() const;
    // Where a window that wants this position and size goes on a screen's available area: no
    // larger than the area and no smaller than a usable minimum, its top-left inside the area so
    // that the title bar and the menu stay within reach.
    static QRect Placement(const QRect& available, QPoint position, QSize size);
    static constexpr int kMinWidth = 200;
    static constexpr int kMinHeight = 150;
    // The About text of a language: title, build date and time, version, closing lines.
    static QString AboutText(int language, const QString& build_date, const QString& build_time);
    // The manual of a language to open.
    QString ManualPath(int language) const;
    // Where the last print went when it went to a file.
    const QString& LastPrint() const { return last_print_; }
    // The parameter file last opened or saved, preset in the file dialogs.
    const QString& LastFile() const { return ini_dir_; }

  protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void BuildControls();
    void BuildToolBar(QWidget* central);
    void BuildPages(QWidget* central);
    void BuildLiveColumn(QWidget* central);
    void BuildBottom(QWidget* central);
    void BuildMenu();
    // Pins the message line under the scroll area while the client does not show whole.
    void UpdateResultPin();
    void PinResultLine(bool pinned);
    void LoadPortMap();
    // Puts the window's frame at this position with this client size, or as near as the screen's
    // available area allows.
    void PlaceOnScreen(QPoint position, QSize size);

    void FormCreate();
    void FormClose();
    void ApplyCommandLineLanguage();
    void ApplyKeptTexts();

    void OpenLink(bool at_start = false);
    void CloseLink();
    void CheckComMenu();
    // The present devices listed under the numbered ports, read again whenever the menu opens.
    void RefreshComDevices();
    // The device in use: the one chosen from the present ones, else COM n's.
    std::string CurrentDevice() const;
    LinkStatus CurrentLinkStatus() const;
    // The device of the open port went away; it came back and the port is open again.
    void PortLost();
    void PortBack();
    void ApplyReceive(const ReceiveEffects& fx);
    void ApplyStep(const StepEffects& fx);
    void ShowMonitor(const MonitorDisplay& shown);
    void ShowAdvanceSource(QLabel* label, bool guessed);
    void ShowLiveStale(bool stale);
    void ExplainVerifyError();
    void BuildConnectionLabel();
    void ShowConnection();
    void SetCurrentFile(const QString& path);
    void WireTransfers();
    void WireFiles();
    void WirePrint();
    void WireLive();
    void WireHelp();
    void WireEdit();
    void UpdateEditMenu();
    void UpdateTitle();
    bool UndoRefused();
    void TransferEnded();
    // The spans of the history the tick watches.
    void WatchHistory(bool tuning_on, bool tuning_moved);
    // A job's result text in the status bar, and in a box when it asks for one.
    void SayJobNote(const JobNote& note);
    // The parts the window owns, each with its menu items; the window keeps the tick.
    PartContext MakePartContext();
    void WireParts();
    void PlayReplayed(const std::vector<Frame>& frames);
    void WireMessages();
    void WireGraphs();
    void ApplyLanguage(int language);
    void CheckBoxExtMonitorClick();
    void ShowExtMonitor();
    TickInputs ReadTickInputs() const;
    void FileMessage(Msg text);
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
    QString ini_dir_;
    QString last_print_;
    QString current_file_;
    QHash<QString, QLabel*> live_labels_;
    QHash<QString, Gauge*> live_gauges_;
    // What the tick last put on a live control: most frames repeat most values, and a control
    // showing what the frame says is left alone.
    struct LiveSlot {
        QLabel* label = nullptr;
        Gauge* gauge = nullptr;
        std::optional<std::string> text;  // as the frame gave it
        QString shown;                    // what went on the label for it
        bool guessed = false;             // the advance marked as the editor's
        std::uint8_t language = 0;
        std::optional<StatusColour> colour;
    };
    struct NameHash {
        using is_transparent = void;  // NOLINT(readability-identifier-naming): the library's name
        std::size_t operator()(std::string_view name) const {
            return std::hash<std::string_view>{}(name);
        }
    };
    std::unordered_map<std::string, LiveSlot, NameHash, std::equal_to<>> live_slots_;
    LiveSlot& LiveSlotOf(std::string_view name);
    QObject* palette_watch_ = nullptr;  // forgets a slot's colour when its palette changes
    QCheckBox* ext_monitor_ = nullptr;
    bool live_stale_ = false;  // the live column greyed
    bool connected_ = true;    // as the last tick said

    std::uint8_t language_ = 0;
    std::uint8_t com_port_ = 0;
    std::string chosen_device_;  // a present device chosen instead of COM n
    bool test_mode_ = false;
    ParameterImage image_;
    Session session_{image_};
    std::unique_ptr<Editor> editor_;
    PortMap ports_;
    SerialLink link_;
    bool closed_ = false;
    bool frame_known_ = false;

    QString SavingText;
    QString ProgramHeaderText;
    QString VersionMismatchText;

    QTimer Timer1;
    // The window's client: the scroll area and, inside it, the widget that holds the controls;
    // the tool bar's strip above it and the strip under it that holds the pinned message line.
    QScrollArea* ClientScroll = nullptr;
    QWidget* FormHlavClient = nullptr;
    QWidget* ToolBarStrip = nullptr;
    QWidget* ResultStrip = nullptr;
    std::array<QPoint, 2> result_line_at_;  // the message line and its gauge in the client
    static constexpr int kToolBarHeight = 48;
    static constexpr int kResultStripHeight = 28;
    QTabWidget* PageControl1 = nullptr;
    QLabel* LabelSpojeni = nullptr;
    QLabel* LabelVersion = nullptr;
    QLabel* LabelHlaseni = nullptr;
    QLabel* LabelEeDataErr = nullptr;
    QLabel* LabelConnection = nullptr;
    Gauge* CGaugeProgram = nullptr;
    QCheckBox* CheckBoxLadeniOn = nullptr;
    QList<QLabel*> LabelTests;
    QList<QAction*> MenuComs;
    QList<QAction*> MenuComDevices;  // the present devices and the separator before them
    QAction* MenuUndo = nullptr;
    QAction* MenuRedo = nullptr;
    // Gone before the session, the image and the editor they use.
    std::unique_ptr<RideRecording> recording_;
    std::unique_ptr<RideReplay> replay_;
    std::unique_ptr<SetComparer> compare_;
    std::unique_ptr<SheetPrinter> sheet_;
    std::unique_ptr<WorkshopHistory> history_;
    std::unique_ptr<Workflow> workflow_;  // the jobs, recorded in history_: gone before it
    std::unique_ptr<HistoryWindow> history_window_;  // reads history_: gone before it
    std::unique_ptr<MessageList> messages_;
    QString result_;  // the result the status bar shows when no hint covers it
    QPointer<MessageListDialog> message_dialog_;
    QPointer<MapGraphWindow> graphs_;
};

}  // namespace fenrola
