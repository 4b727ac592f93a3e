#include "platform/process_command_starter.h"

#include <QPointer>
#include <QProcess>

#include <memory>

namespace orvana {

namespace {

// Enough of the standard error for the reason of a failure; a command that writes more is cut.
constexpr qint64 kErrorTextLimit = 4096;

QString errorTextOf(QProcess& process)
{
    const QByteArray bytes = process.readAllStandardError().left(kErrorTextLimit);
    return QString::fromLocal8Bit(bytes).trimmed();
}

} // namespace

void ProcessCommandStarter::start(const QString& program, const QStringList& arguments, QObject* context, Done done)
{
    // The process belongs to the calling thread and is deleted once it has been told about.
    // Should the program end first, it is left alone: a shutdown under way is not cut short.
    auto* process = new QProcess;
    process->setProgram(program);
    process->setArguments(arguments);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    prepare(*process);

    const QPointer<QObject> guard(context);
    auto told = std::make_shared<bool>(false);
    // Always through the event loop, so that `done` never runs inside start().
    auto tell = [process, guard, done, told](const CommandOutcome& outcome) {
        if (*told)
            return;
        *told = true;
        process->deleteLater();
        if (guard)
            QMetaObject::invokeMethod(
                guard.data(), [guard, done, outcome] { if (guard) done(outcome); }, Qt::QueuedConnection);
    };
    QObject::connect(process, &QProcess::errorOccurred, process, [process, tell](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            tell(CommandOutcome::notStarted(process->errorString()));
    });
    QObject::connect(process, &QProcess::finished, process,
                     [process, tell](int exitCode, QProcess::ExitStatus status) {
                         const QString errorText = errorTextOf(*process);
                         if (status == QProcess::CrashExit)
                             tell(CommandOutcome::crashed(errorText.isEmpty() ? process->errorString() : errorText));
                         else
                             tell(CommandOutcome::exited(exitCode, errorText));
                     });
    process->start();
}

} // namespace orvana
