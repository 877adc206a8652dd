// The window's settings, snapshot and test file, read at start-up and written at close.
#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTabWidget>
#include <algorithm>

#include "app/app_paths.h"
#include "app/form_hlav.h"
#include "app/ports_file.h"
#include "app/ride_recording.h"
#include "app/screen_placement.h"
#include "app/set_files.h"
#include "app/wideband_part.h"
#include "app/workshop_history.h"
#include "link/qt_text.h"
#include "model/private_file.h"
#include "model/safe_file.h"
#include "model/settings_file.h"
#include "model/target_file.h"

namespace fenrola {

namespace {

std::filesystem::path PathOf(const QString& s) {
    return std::filesystem::path(s.toStdString());
}

}  // namespace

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
    s.ini_dir = files_->LastFile().toStdString();
    s.active_page = PageControl1->currentIndex();
    for (std::size_t i = 0; i < kSettingsCheckBoxCount; ++i) {
        auto* box = findChild<QCheckBox*>(Q(kSettingsCheckBoxNames[i]));
        s.check_boxes[i] = box && box->isChecked();
    }
    s.check_boxes[kExtMonitorCheckBox] = session_.ExtMonitor();
    return s;
}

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
    placement_->Place(reachable ? wanted.topLeft() : pos(), wanted.size());
    com_port_ = s.com_port;
    language_ = s.language;
    SetCurrentFile(QString::fromStdString(s.file));
    files_->SetLastFile(QString::fromStdString(s.ini_dir));
    if (s.active_page >= 0 && s.active_page < PageControl1->count())
        PageControl1->setCurrentIndex(s.active_page);
    for (std::size_t i = 0; i < kSettingsCheckBoxCount; ++i) {
        if (auto* box = findChild<QCheckBox*>(Q(kSettingsCheckBoxNames[i])))
            box->setChecked(s.check_boxes[i]);
    }
    session_.SetExtMonitor(s.check_boxes[kExtMonitorCheckBox]);
    ShowExtMonitor();
    recording_->SetLimits(
        AnalysisLimitsOf(ReadSettingsSection(dir, AnalysisSettings(recording_->Limits()))));
    // The address was read before the history started (WireParts).
    history_->SetRestorePointOn(
        ReadSettingsSection(dir, HistorySettings(history_->RestorePointOn(), history_->Setting()))
            .values[0]
            .second != 0);
    chosen_device_ = ReadSettingsSection(dir, PortSettings(chosen_device_)).texts[0].second;
    wideband_->Load(dir);
    ReadSnapshot(dir, image_);
    // The targets of the snapshot's set, beside it as beside a parameter file; a damaged file
    // gives the defaults, as a damaged snapshot gives the image it could read.
    targets_ = ReadTargetFile(TargetFilePath(SnapshotFilePath(dir))).targets;
    // A run killed while it wrote its files left temporaries beside them.
    RemoveStrayConfigTemporaries(dir);
    RemoveStrayTemporaries(TargetFilePath(SnapshotFilePath(dir)));
    RemoveStrayTemporaries(PathOf(PortsFilePath(config_dir_)));
    if (!s.ini_dir.empty()) RemoveStrayTemporaries(s.ini_dir);
    // Files an older version left readable by everyone are the user's alone from now on.
    for (const std::filesystem::path& file :
         {SettingsFilePath(dir), SnapshotFilePath(dir), TargetFilePath(SnapshotFilePath(dir)),
          PathOf(PortsFilePath(config_dir_))})
        NarrowToPrivate(file);
}

void TFormHlav::WriteSettingsAndSnapshot() {
    const std::filesystem::path dir = PathOf(config_dir_);
    // Failures at close are not reported; the previous files then stay whole.
    const SettingsSection more[] = {
        AnalysisSettings(recording_->Limits()),
        HistorySettings(history_->RestorePointOn(), history_->Setting()),
        PortSettings(chosen_device_), wideband_->Section()};
    WriteSettings(dir, CurrentSettings(), more);
    if (WriteSnapshot(dir, image_))
        ReplacePrivateFileContents(TargetFilePath(SnapshotFilePath(dir)),
                                   FormatTargetFile(targets_));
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
