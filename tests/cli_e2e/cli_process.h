#pragma once
// Runs fenrola04-cli as its own process and keeps what it wrote.

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

namespace fenrola::testing {

// What one run of the tool's process gave, and how long it took.
struct CliResult {
    int status = -1;
    QString out, err;
    qint64 ms = 0;
};

// Started with `args`, and with the variables of `env` over the test's own environment.
inline QProcess* StartCli(QProcess& p, const QStringList& args,
                          const QProcessEnvironment& env = {}) {
    QProcessEnvironment all = QProcessEnvironment::systemEnvironment();
    for (const QString& key : env.keys()) all.insert(key, env.value(key));
    p.setProcessEnvironment(all);
    p.start(QStringLiteral(FENROLA_CLI_EXE), args);
    return &p;
}

inline CliResult FinishCli(QProcess& p, const QElapsedTimer& clock) {
    CliResult r;
    if (p.state() != QProcess::NotRunning && !p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished(2000);
        return r;
    }
    r.ms = clock.elapsed();
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

inline CliResult Cli(const QStringList& args, const QProcessEnvironment& env = {}) {
    QProcess p;
    QElapsedTimer clock;
    clock.start();
    StartCli(p, args, env);
    return FinishCli(p, clock);
}

// Reads what the process writes on `channel` into `text` as it comes, until `done` holds for what
// was read or `limit_ms` pass; whether it held.
inline bool ReadUntil(QProcess& p, QProcess::ProcessChannel channel, QByteArray& text,
                      const std::function<bool(const QByteArray&)>& done, int limit_ms = 5000) {
    const QDeadlineTimer deadline(limit_ms);
    p.setReadChannel(channel);
    while (!done(text) && !deadline.hasExpired() && p.state() == QProcess::Running) {
        p.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
        text += channel == QProcess::StandardOutput ? p.readAllStandardOutput()
                                                    : p.readAllStandardError();
    }
    p.setReadChannel(QProcess::StandardOutput);
    return done(text);
}

inline QByteArray Bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace fenrola::testing
