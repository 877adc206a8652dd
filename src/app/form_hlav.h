#pragma once
// The main window: owns the program's state, runs the 55 ms tick, and applies the results of the
// link, monitor and editor logic to its controls.

#include <QHash>
#include <QMainWindow>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <memory>

#include "link/port_map.h"
#include "link/shell_state.h"
#include "link/transfer.h"
#include "link/serial_link.h"
#include "model/parameter_image.h"
#include "model/settings_file.h"
#include "monitor/live_values.h"
#include "monitor/operating_point.h"

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QTabWidget;

namespace fenrola {

class Dialogs;
class Editor;
class Gauge;

// What the window is built with; tests replace the port, the dialogs and the timer.
struct FormOptions {
    PortOpener* opener = nullptr;    // null: real serial ports
    Dialogs* dialogs = nullptr;      // null: message boxes
    QStringList arguments;           // command-line arguments after the program name
    QString config_dir;              // empty: the user's configuration directory
    bool start_timer = true;         // tests call Tick themselves
    PortMap::Environment environment;  // null: the process environment
    QString print_pdf;               // set: printing goes into this PDF file
    std::function<void(const QUrl&)> open_url;  // null: the desktop's default viewer
};


class TFormHlav : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int kDesignWidth = 976;
    static constexpr int kDesignHeight = 858;
    static constexpr int kTickMs = 55;
    static constexpr std::uint8_t kMessageLifetime = 200;
    static constexpr std::uint8_t kNoFrameLimit = 18;
    static constexpr int kMonitorEveryTicks = 6;

    explicit TFormHlav(FormOptions options = {}, QWidget* parent = nullptr);
    ~TFormHlav() override;

    // One 55 ms tick (Timer1Timer).
    void Tick();

    const ShellState& State() const { return state_; }
    ShellState& MutableState() { return state_; }
    const LiveValues& Live() const { return live_; }
    ParameterImage& Image() { return image_; }
    const PortMap& Ports() const { return ports_; }
    bool LinkOpen() const { return link_.IsOpen(); }
    Editor& EditorPart() { return *editor_; }
    OperatingPoint& Point() { return point_; }
    LiveValues& MutableLive() { return live_; }

    // The handler of the ten Com menu items.
    void MenuCom1Click(int port);
    void MenuExitClick();
    void MenuReadClick();
    void MenuVerifyClick();
    void MenuProgramClick();
    void MenuOpenClick();
    void MenuSaveClick();
    void SpeedButtonPrintClick();
    void MenuContensClick();
    void MenuAboutClick();
    // The About text of a language: title, build date and time, version, closing lines.
    static QString AboutText(int language, const QString& build_date, const QString& build_time);
    // The manual of a language to open.
    QString ManualPath(int language) const;
    // Where the last print went when it went to a file.
    const QString& LastPrint() const { return last_print_; }
    // The parameter file last opened or saved, preset in the file dialogs.
    const QString& LastFile() const { return ini_dir_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildControls();
    void BuildToolBar(QWidget* central);
    void BuildPages(QWidget* central);
    void BuildLiveColumn(QWidget* central);
    void BuildBottom(QWidget* central);
    void BuildMenu();
    void LoadPortMap();

    void FormCreate();
    void FormClose();
    void ApplyCommandLineLanguage();
    void ApplyKeptTexts();

    void OpenLink();
    void CloseLink();
    void CheckComMenu();
    void PollSerial();
    void DecodeMonitorFrame(const Frame& frame);
    void HandleTransferResponse(const Frame& frame);
    void SendMonitorRequest();
    void IdleTick();
    void ShowConnection();
    void WireTransfers();
    void WireFiles();
    void WirePrint();
    void WireLive();
    void WireHelp();
    void ApplyLanguage(int language);
    void CheckBoxExtMonitorClick();
    void RunTuningStep();
    void MarkOperatingPoint();
    void FileMessage(const Text3& text);
    Settings CurrentSettings() const;
    void ReadSettingsAndSnapshot();
    void WriteSettingsAndSnapshot();
    void CheckTestFile();
    void ApplyTransfer(const TransferEffects& fx);
    void ProgramOnChange();

    FormOptions options_;
    std::unique_ptr<PortOpener> own_opener_;
    std::unique_ptr<Dialogs> own_dialogs_;
    PortOpener* opener_ = nullptr;
    Dialogs* dialogs_ = nullptr;
    QString config_dir_;
    QString ini_dir_;
    QString last_print_;
    bool lambda_in_tolerance_ = false;
    QHash<QString, QLabel*> live_labels_;
    QHash<QString, Gauge*> live_gauges_;
    QCheckBox* ext_monitor_ = nullptr;
    QCheckBox* gas_ = nullptr;
    QWidget* servo_group_ = nullptr;

    ShellState state_;
    ParameterImage image_;
    LiveValues live_;
    OperatingPoint point_;
    std::unique_ptr<Editor> editor_;
    PortMap ports_;
    SerialLink link_;
    ProgramOnChangeWatch program_on_change_;
    bool closed_ = false;

    QString SavingText;
    QString ProgramHeaderText;
    QString VersionMismatchText;

    QTimer Timer1;
    QTabWidget* PageControl1 = nullptr;
    QLabel* LabelSpojeni = nullptr;
    QLabel* LabelVersion = nullptr;
    QLabel* LabelHlaseni = nullptr;
    QLabel* LabelEeDataErr = nullptr;
    Gauge* CGaugeProgram = nullptr;
    QCheckBox* CheckBoxLadeniOn = nullptr;
    QList<QLabel*> LabelTests;
    QList<QAction*> MenuComs;
};

}  // namespace fenrola
