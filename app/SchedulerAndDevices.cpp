#include "app/SchedulerAndDevices.h"

#include "engine/RunStarter.h"
#include "platform/LineFile.h"
#include "tasks/TaskFile.h"

#include <optional>
#include <utility>
#include <vector>

namespace vantle {

namespace {

// A task file holds a USB section only when it has more lines than the Local part.
constexpr std::size_t kLocalTaskLines = 6;

}  // namespace

SchedulerAndDevices::SchedulerAndDevices(RunSourceServices services, Scheduler::TaskNames taskNames,
                                         Scheduler::StatusSink status)
    : m_services(std::move(services)),
      m_devices(m_services.fs, m_services.usbSource, m_services.messages, m_services.runner),
      m_devicesForScheduler(m_devices),
      m_scheduler(m_services.fs, m_services.clock, m_services.formats, m_services.programFolder,
                  std::move(taskNames), m_services.runner, m_devicesForScheduler, m_services.notice,
                  std::move(status)),
      m_pendingForDevices(m_scheduler)
{
}

void SchedulerAndDevices::DeviceChanged(UsbChange change)
{
    m_devices.DeviceChanged(change, m_pendingForDevices, m_services.clock.now());
}

void SchedulerAndDevices::RunTask(const std::string& taskName)
{
    const std::string taskFile = taskFilePath(m_services.programFolder, taskName);
    std::vector<std::string> lines;
    if (!readLineFile(m_services.fs, taskFile, lines)) return;
    const TaskLines task(std::move(lines));
    // A file too short for the pointer lines runs as a Local task.
    if (task.size() > kLocalTaskLines) {
        // An unreadable pointer, or a USB section that ends before its identity line, leaves
        // nothing to run.
        const std::optional<std::string> identity = task.usbIdentity();
        if (!identity) return;
        if (*identity != LocalTaskIdentity) {
            m_devices.ManualUsbRun(taskName, *identity);
            return;
        }
    }
    m_services.runner.StartRun(taskFile, true, std::nullopt);
}

}  // namespace vantle
