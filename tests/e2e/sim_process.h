#pragma once
// Starts the simulated unit executable and reads the pseudo-terminal it serves.

#include <QProcess>
#include <QString>
#include <QStringList>

namespace fenrola::testing {

class SimProcess {
  public:
    explicit SimProcess(const QStringList& args = {}) {
        process_.start(QStringLiteral(FENROLA_SIM_EXE), args);
        if (!process_.waitForStarted(5000)) return;
        if (!process_.waitForReadyRead(5000)) return;
        device_ = QString::fromLocal8Bit(process_.readLine()).trimmed();
    }
    ~SimProcess() { Stop(); }
    const QString& Device() const { return device_; }
    // Asks it to stop as a service manager would; returns its exit code (-1 when it hung).
    int Stop() {
        if (process_.state() == QProcess::NotRunning) return process_.exitCode();
        process_.terminate();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished(2000);
            return -1;
        }
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    }
    QString Diagnostics() { return QString::fromLocal8Bit(process_.readAllStandardError()); }

  private:
    QProcess process_;
    QString device_;
};

}  // namespace fenrola::testing
