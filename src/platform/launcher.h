#pragma once
// Outside programs (updaters, set-up, the demo). Arguments are handed over as
// a list, never through a shell, so no text can turn into a command.
#include <QString>
#include <QStringList>

namespace lm {

class Launcher {
public:
    virtual ~Launcher() = default;
    // Starts the program detached from this one; false when it could not start.
    virtual bool start(const QString& program, const QStringList& args = {}, const QString& workDir = QString()) = 0;
};

// The real one: QProcess::startDetached.
class ProcessLauncher : public Launcher {
public:
    bool start(const QString& program, const QStringList& args, const QString& workDir) override;
};

// The fake: records every start and answers with a preset result.
class RecordingLauncher : public Launcher {
public:
    struct Start {
        QString program;
        QStringList args;
        QString workDir;
    };
    bool start(const QString& program, const QStringList& args, const QString& workDir) override;
    const QList<Start>& starts() const { return starts_; }
    void setResult(bool ok) { result_ = ok; }

private:
    QList<Start> starts_;
    bool result_ = true;
};

Launcher& launcher();
// Installs l (not owned); nullptr restores the real one.
void setLauncher(Launcher* l);

} // namespace lm
