#pragma once
// The live column and the other live controls: a decoded monitor frame onto the labels and gauges
// named in it, only what changed, and the controls greyed while no frames come.

#include <QHash>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "monitor/monitor_display.h"
#include "monitor/status_colour.h"

class QLabel;
class QObject;
class QWidget;

namespace fenrola {

class Gauge;

class LiveColumn {
  public:
    // The labels and gauges under `root` now, by name; language: the window's, as it changes.
    LiveColumn(QWidget& root, const std::uint8_t* language);
    ~LiveColumn();
    LiveColumn(const LiveColumn&) = delete;
    LiveColumn& operator=(const LiveColumn&) = delete;

    void ShowMonitor(const MonitorDisplay& shown);
    // Greyed, still readable, while "No Connection" shows.
    void ShowStale(bool stale);
    bool Stale() const { return stale_; }
    QLabel* Label(const QString& name) const { return labels_.value(name); }

  private:
    // What the last frame put on a live control: most frames repeat most values, and a control
    // showing what the frame says is left alone.
    struct Slot {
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
    Slot& SlotOf(std::string_view name);
    void ShowAdvanceSource(QLabel* label, bool guessed);

    QWidget& root_;
    const std::uint8_t* language_;
    QHash<QString, QLabel*> labels_;
    QHash<QString, Gauge*> gauges_;
    std::unordered_map<std::string, Slot, NameHash, std::equal_to<>> slots_;
    QObject* palette_watch_ = nullptr;  // forgets a slot's colour when its palette changes
    bool stale_ = false;
};

}  // namespace fenrola
