#pragma once
// Turns SIGTERM and SIGINT into a call on the event loop, so the window closes as Exit does.

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace fenrola {

class UnixSignals : public QObject {
    Q_OBJECT
  public:
    explicit UnixSignals(std::function<void()> on_signal, QObject* parent = nullptr);
    ~UnixSignals() override;

  private:
    std::function<void()> on_signal_;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace fenrola
