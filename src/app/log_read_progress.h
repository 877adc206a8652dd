#pragma once
// How far a long ride log read for the replay or the analysis is, in the status bar while it is
// read.

#include <QProgressBar>
#include <functional>

class QStatusBar;

namespace fenrola {

class LogLoader;

class LogReadProgress : public QProgressBar {
  public:
    // reading: whether any log is still being read; the bar hides when none is.
    LogReadProgress(QStatusBar& bar, std::function<bool()> reading);

    // Shows the loader's progress; hidden when its read ends and no other runs.
    void Follow(LogLoader& loader);

  private:
    std::function<bool()> reading_;
};

}  // namespace fenrola
