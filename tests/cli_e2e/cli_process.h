#pragma once
// Runs fenrola04-cli as its own process and keeps what it wrote.

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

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

inline QByteArray Bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace fenrola::testing
