/*
 * Shows a hidden progress bar at the right of the status bar. Follow ties it to a loader: each
 * progress report shows the bar, and each end of a read hides it unless the reading callback says
 * another log is still being read.
 */
#include "app/log_read_progress.h"

#include <QStatusBar>
#include <algorithm>

#include "viewer/log_loader.h"

namespace fenrola {

LogReadProgress::LogReadProgress(QStatusBar& bar, std::function<bool()> reading)
    : QProgressBar(&bar), reading_(std::move(reading)) {
    setObjectName(QStringLiteral("LogReadProgress"));
    setRange(0, 1000);
    setTextVisible(false);
    setMaximumWidth(160);
    hide();
    bar.addPermanentWidget(this);
}

void LogReadProgress::Follow(LogLoader& loader) {
    connect(&loader, &LogLoader::Progressed, this, [this](double share) {
        // The share is clamped before scaling to the 0–1000 range, so 0.42 gives 420 and 1.3 gives
        // 1000.
        setValue(static_cast<int>(std::clamp(share, 0.0, 1.0) * 1000));
        show();
    });
    // Before the dialog or the replay that the read log starts.
    connect(&loader, &LogLoader::Ended, this, [this] {
        if (!reading_()) hide();
    });
}

}  // namespace fenrola
