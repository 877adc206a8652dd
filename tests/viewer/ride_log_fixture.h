#pragma once
// Small hand-written ride logs for the viewer's tests: the real header and rows whose numbers are
// easy to check, with a short frame (the reader wants hex, not a whole frame).

#include <QEvent>
#include <QProgressBar>
#include <QString>
#include <QTemporaryDir>
#include <fstream>
#include <string>
#include <string_view>

#include "session/ride_log.h"

namespace fenrola {

// One row; a field given as empty text stays empty (a failed sensor).
inline std::string LogRow(int time_ms, std::string_view rpm, std::string_view tp,
                          std::string_view lambda, std::string_view map = "TP14",
                          std::string_view cell = "3,5", std::string_view frame = "0A0B") {
    return std::to_string(time_ms) + ",2026-12-13T06:00:00.000+01:00," + std::string(rpm) + "," +
           std::string(tp) + ",35," + std::string(lambda) +
           ",80,25,98.5,13.8,10,2100,2150,8,0.0,1.5,0.0,0.0,120," + std::string(map) + "," +
           std::string(cell) + ",0," + std::string(frame) + ",,\n";
}

// Four rows a second apart; the third has no lambda reading.
inline std::string SmallLog() {
    return RideLogHeader() + LogRow(0, "1200", "0", "450", "IAP", "2,3") +
           LogRow(1000, "3400", "12", "520") + LogRow(2000, "5600", "40", "") +
           LogRow(3000, "4100", "25", "610");
}

// `rows` rows a third of a second apart, for reads long enough to report their progress.
inline std::string ManyRows(int rows) {
    std::string text = RideLogHeader();
    for (int i = 0; i < rows; ++i)
        text += LogRow(i * 330, std::to_string(1000 + i % 5000), std::to_string(i % 100), "520");
    return text;
}

// Counts how often a widget was shown, and what a progress bar showed then.
class ShowWatch : public QObject {
  public:
    explicit ShowWatch(QProgressBar* bar) : bar_(bar) { bar->installEventFilter(this); }
    int shown = 0;
    int last_value = -1;  // at the last show

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == bar_ && event->type() == QEvent::Show) {
            ++shown;
            last_value = bar_->value();
        }
        return false;
    }

  private:
    QProgressBar* bar_;
};

// A file in a temporary folder, written whole.
inline QString WriteFile(const QTemporaryDir& dir, const char* name, const std::string& text) {
    const QString path = dir.filePath(QString::fromLatin1(name));
    std::ofstream(path.toStdString(), std::ios::binary) << text;
    return path;
}

// Appends text to a file, as the writer does.
inline void AppendFile(const QString& path, const std::string& text) {
    std::ofstream(path.toStdString(), std::ios::binary | std::ios::app) << text;
}

}  // namespace fenrola
