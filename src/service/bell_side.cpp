#include "service/bell_side.h"

#include "core/texts.h"
#include "service/service_log.h"

namespace orvana {

BellSide::BellSide(const ServiceFolders& folders, QObject* parent)
    : QObject(parent)
    , m_folders(folders)
    , m_store(folders.storePath())
    , m_core(m_timers, m_serial, m_commands, m_store)
{
    m_core.setPortInspector(&m_ports);
    m_core.setClockSync(&m_clockSync);
    logCoreSignals();
}

BellSide::~BellSide()
{
    stop();
}

void BellSide::start()
{
    m_core.Load();
}

void BellSide::stop()
{
    m_core.forceLineOff();
}

// Everything the program would show in its window or tell the desktop goes to the journal here:
// the store's notices, bells found late or missed, the line's faults and the shutdown's failures.
void BellSide::logCoreSignals()
{
    const auto logLines = [](const QString& text) {
        for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            serviceLog(line);
    };
    connect(&m_core.schedule(), &Schedule::noticeShown, this, logLines);
    connect(&m_core.schedule(), &Schedule::bellStateShown, this, logLines);
    connect(&m_core, &BellController::noticeShown, this, logLines);
    connect(&m_core, &BellController::shutdownFailureShown, this, [](const QString& message, const QString& detail) {
        serviceLog(detail.isEmpty() ? message : message + QStringLiteral(" (") + detail + QLatin1Char(')'));
    });
    connect(&m_core, &BellController::lineFaultChanged, this, [](const LineFault& fault) {
        serviceLog(fault.isFault() ? Texts::lineFault(fault) : Texts::lineFaultCleared(fault.port));
    });
    connect(&m_core, &BellController::portChoiceNotSaved, this,
            [] { serviceLog(Texts::portChoiceNotSavedInFull()); });
}

} // namespace orvana
