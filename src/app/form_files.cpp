// The window's files: the parameter file commands, and the settings, snapshot and test file read
// at start-up and written at close.
#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "app/app_paths.h"
#include "app/form_hlav.h"
#include "app/ride_recording.h"
#include "app/workshop_history.h"
#include "editor/dialogs.h"
#include "editor/editor.h"
#include "editor/gauge.h"
#include "editor/message_list.h"
#include "lang/messages.h"
#include "link/qt_text.h"
#include "model/bike_types.h"
#include "model/parameter_file.h"
#include "model/private_file.h"
#include "model/settings_file.h"
#include "model/validate.h"

namespace fenrola {

namespace {

std::filesystem::path PathOf(const QString& s) {
    return std::filesystem::path(s.toStdString());
}

// The status bar's line naming the keys a file did not give, saying whether it was cut short or
// only lacks them; empty for a file with every key.
QString MissingKeysLine(int language, const ParameterFileResult& result) {
    const std::vector<std::string_view>& keys = result.missing_keys;
    if (keys.empty()) return {};
    const auto text = Pick(language, result.ended_early ? Msg::FileEndedEarly : Msg::FileLacksKeys);
    if (!text) return {};
    std::string line(*text);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (i > 0) line += ", ";
        line += keys[i];
    }
    return Q(line);
}

}  // namespace

void TFormHlav::WireFiles() {
    struct Command {
        const char* action;
        const char* button;
        void (TFormHlav::*handler)();
    };
    const Command commands[] = {{"MenuOpen", "SpeedButton5", &TFormHlav::MenuOpenClick},
                                {"MenuSave", "SpeedButton7", &TFormHlav::MenuSaveClick}};
    for (const Command& c : commands) {
        if (auto* a = findChild<QAction*>(QLatin1String(c.action)))
            connect(a, &QAction::triggered, this, c.handler);
        if (auto* b = findChild<QAbstractButton*>(QLatin1String(c.button)))
            connect(b, &QAbstractButton::clicked, this, c.handler);
    }
}

void TFormHlav::FileMessage(Msg text) {
    if (const auto t = Pick(language_, text)) {
        messages_->Add(Q(*t));
        dialogs_->Message(Q(*t));
    }
}

void TFormHlav::MenuSaveClick() {
    const QString path = dialogs_->SaveFileName(ini_dir_);
    if (path.isEmpty()) return;
    // A failed save changes nothing: the set goes back to what it was and the editor keeps what
    // was typed, to be gathered by the next command.
    const ParameterImage before = image_;
    editor_->GatherControls();
    ValidateImage(image_);
    std::ostringstream text;
    WriteParameterFile(text, image_, session_.ExtMonitor());
    // Written whole or not at all into an existing folder: a failed save leaves any earlier file
    // as it was and says so.
    if (!ReplaceFileContents(PathOf(path), text.str())) {
        image_ = before;
        FileMessage(Msg::OpenFileError);
        return;
    }
    editor_->ShowImage();
    editor_->History().Record(Msg::ChangeEdit);
    editor_->History().MarkClean();
    SetCurrentFile(path);
    ini_dir_ = path;
    history_->RecordFile(HistoryAction::Save, path, image_);
}

void TFormHlav::MenuOpenClick() {
    const QString path = dialogs_->OpenFileName(ini_dir_);
    if (!path.isEmpty()) {
        // The file's set replaces the editor's; what was typed is not taken over.
        editor_->History().RecordPending();
        std::error_code error;
        std::ifstream in;
        // A folder opens as a stream that reads nothing; it is no file to read.
        if (std::filesystem::is_regular_file(PathOf(path), error))
            in.open(PathOf(path), std::ios::binary);
        if (!in.is_open() || !in) {
            FileMessage(Msg::OpenFileError);
        } else {
            const ParameterFileResult result = ReadParameterFile(in, image_);
            if (!result.accepted) {
                FileMessage(Msg::FileVersionError);
            } else {
                if (result.ext_monitor) {
                    session_.SetExtMonitor(*result.ext_monitor);
                    ShowExtMonitor();
                }
                ApplyTypeSettings(image_);
                editor_->AfterEdit();
                ShowResult(MissingKeysLine(language_, result));
                editor_->History().Record(Msg::ChangeOpen);
                editor_->History().MarkClean();
                SetCurrentFile(path);
                ini_dir_ = path;
                history_->RecordFile(HistoryAction::Open, path, image_);
            }
        }
        // A file refused half-way may have changed part of the set: that too can be undone.
        editor_->History().Record(Msg::ChangeOpen);
    }
    LabelHlaseni->hide();
    CGaugeProgram->hide();
}

// The settings as the window holds them now: the defaults when reading, the values when writing.
Settings TFormHlav::CurrentSettings() const {
    Settings s;
    s.left = x();
    s.top = y();
    s.height = height();
    s.width = width();
    s.com_port = com_port_;
    s.language = language_;
    s.file = current_file_.toStdString();
    s.ini_dir = ini_dir_.toStdString();
    s.active_page = PageControl1->currentIndex();
    for (std::size_t i = 0; i < kSettingsCheckBoxCount; ++i) {
        auto* box = findChild<QCheckBox*>(Q(kSettingsCheckBoxNames[i]));
        s.check_boxes[i] = box && box->isChecked();
    }
    s.check_boxes[kExtMonitorCheckBox] = session_.ExtMonitor();
    return s;
}

namespace {

// The log analysis' limits in a section of their own, so that the window's keys keep their order.
SettingsSection AnalysisSection(const AnalysisLimits& l) {
    return {"ANALYSIS",
            {{"MaxChangePercent", l.maxChangePercent},
             {"MinSamples", l.minSamples},
             {"MinCoolantC", l.minCoolantC},
             {"MaxThrottleRate", l.maxThrottleRate}}};
}

// A present device chosen instead of COM n, in a section of its own: a file without it, and a
// tool that does not know it, go by ComPort.
SettingsSection PortSection(const std::string& device) {
    return {"PORT", {}, {{"Device", device}}};
}

AnalysisLimits AnalysisLimitsOf(const SettingsSection& s) {
    return Bounded({.maxChangePercent = s.values[0].second,
                    .minSamples = s.values[1].second,
                    .minCoolantC = s.values[2].second,
                    .maxThrottleRate = s.values[3].second});
}

}  // namespace

void TFormHlav::ReadSettingsAndSnapshot() {
    const std::filesystem::path dir = PathOf(config_dir_);
    const Settings s = ReadSettings(dir, CurrentSettings());
    // Stored values may be anything: keep them where rectangle arithmetic cannot overflow, and
    // never give the window more than the screen's room. A window placed on a screen that is no
    // longer there stays where it was centred.
    constexpr int kFar = 1 << 24;
    const QRect wanted(std::clamp(s.left, -kFar, kFar), std::clamp(s.top, -kFar, kFar),
                       std::clamp(s.width, 200, kFar), std::clamp(s.height, 150, kFar));
    const QScreen* screen = QGuiApplication::primaryScreen();
    const bool reachable = !screen || screen->virtualGeometry().intersects(wanted);
    PlaceOnScreen(reachable ? wanted.topLeft() : pos(), wanted.size());
    com_port_ = s.com_port;
    language_ = s.language;
    SetCurrentFile(QString::fromStdString(s.file));
    ini_dir_ = QString::fromStdString(s.ini_dir);
    if (s.active_page >= 0 && s.active_page < PageControl1->count())
        PageControl1->setCurrentIndex(s.active_page);
    for (std::size_t i = 0; i < kSettingsCheckBoxCount; ++i) {
        if (auto* box = findChild<QCheckBox*>(Q(kSettingsCheckBoxNames[i])))
            box->setChecked(s.check_boxes[i]);
    }
    session_.SetExtMonitor(s.check_boxes[kExtMonitorCheckBox]);
    ShowExtMonitor();
    recording_->SetLimits(
        AnalysisLimitsOf(ReadSettingsSection(dir, AnalysisSection(recording_->Limits()))));
    // The address was read before the history started (WireParts).
    history_->SetRestorePointOn(
        ReadSettingsSection(dir, HistorySettings(history_->RestorePointOn(), history_->Setting()))
            .values[0]
            .second != 0);
    chosen_device_ = ReadSettingsSection(dir, PortSection(chosen_device_)).texts[0].second;
    ReadSnapshot(dir, image_);
    // A run killed while it wrote its files left temporaries beside them.
    RemoveStrayConfigTemporaries(dir);
    RemoveStrayTemporaries(PathOf(PortsFilePath(config_dir_)));
    if (!s.ini_dir.empty()) RemoveStrayTemporaries(s.ini_dir);
    // Files an older version left readable by everyone are the user's alone from now on.
    for (const std::filesystem::path& file :
         {SettingsFilePath(dir), SnapshotFilePath(dir), PathOf(PortsFilePath(config_dir_))})
        NarrowToPrivate(file);
}

void TFormHlav::WriteSettingsAndSnapshot() {
    const std::filesystem::path dir = PathOf(config_dir_);
    // Failures at close are not reported; the previous files then stay whole.
    const SettingsSection more[] = {
        AnalysisSection(recording_->Limits()),
        HistorySettings(history_->RestorePointOn(), history_->Setting()),
        PortSection(chosen_device_)};
    WriteSettings(dir, CurrentSettings(), more);
    WriteSnapshot(dir, image_);
}

void TFormHlav::SetCurrentFile(const QString& path) {
    current_file_ = path;
    if (auto* label = findChild<QLabel*>(QStringLiteral("LabelFile2"))) label->setText(path);
    UpdateTitle();
}

void TFormHlav::CheckTestFile() {
    test_mode_ = TestModeFromFile(PathOf(config_dir_));
}

}  // namespace fenrola
