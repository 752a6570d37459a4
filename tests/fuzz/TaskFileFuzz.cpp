// The task file as every reader takes it: the whole read (and a write and read of what it gave),
// the getters by index, the rows of the details list and the scheduler's pending runs. The input
// is the task file, then, after a line "--log--", the task's log file.
#include "app/TaskDetails.h"
#include "app/scheduler/PopupNotice.h"
#include "app/scheduler/Scheduler.h"
#include "app/scheduler/UsbTaskDevices.h"
#include "engine/RunStarter.h"
#include "platform/LineFile.h"
#include "platform/fakes/Fakes.h"
#include "platform/fakes/MemoryFileSystem.h"
#include "tasks/TaskFile.h"
#include "tests/fuzz/FuzzSupport.h"

namespace vantle {
namespace {

constexpr std::string_view kLogSeparator = "\n--log--\n";
const std::string kProgramFolder = "C:\\Vantle\\";

/// What a write of `read` and a new read give must be what was read: the writer's layout is
/// the canonical one, and every value it takes from a file goes back into one.
void checkWrittenBack(const TaskDefinition& read, const RegionalFormats& formats)
{
    TaskWriteOptions options;
    options.writeUsbSection = read.usbSection;
    const TaskReadResult again =
        parseTaskLines(taskFileLines(read, options, fuzz::fuzzNow(), formats), formats);
    VANTLE_FUZZ_CHECK(again.ok());
    TaskDefinition expected = read;
    TaskDefinition got = again.definition;
    if (read.usbSection) expected.target = usbFormOfTarget(read.target);
    if (read.modeCode == TaskCodes::Sync) {  // a Sync task has no backup-name section
        expected.namePattern = got.namePattern;
        expected.password = got.password;
    }
    // The time line is written as a time of day alone: compare what it shows.
    VANTLE_FUZZ_CHECK(timeText(expected.timeOfDay, formats) == timeText(got.timeOfDay, formats));
    expected.timeOfDay = got.timeOfDay;
    VANTLE_FUZZ_CHECK(expected == got);
}

}  // namespace
}  // namespace vantle

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vantle;
    const std::string input = fuzz::textOf(data, size);
    const std::size_t split = input.find(kLogSeparator);
    MemoryFileSystem fs;
    fs.putFolder(kProgramFolder + "Task");
    fs.putFolder(kProgramFolder + "Log");
    fs.putFile(taskFilePath(kProgramFolder, "t"), input.substr(0, split));
    if (split != std::string::npos)
        fs.putFile(logFilePath(kProgramFolder, "t"), input.substr(split + kLogSeparator.size()));

    const RegionalFormats formats;
    FakeClock clock(fuzz::fuzzNow());
    const TaskReadResult read = TaskFile(fs, clock, formats).read(taskFilePath(kProgramFolder, "t"));
    VANTLE_FUZZ_CHECK(read.status == TaskReadStatus::Ok || read.status == TaskReadStatus::BadLine);
    if (read.ok()) checkWrittenBack(read.definition, formats);

    const TaskLines task(splitLines(input.substr(0, split)));
    for (std::size_t i = 0; i <= task.size() + 1 && i < 64; ++i) {
        VANTLE_FUZZ_CHECK(task.text(i).has_value() == (i < task.size()));
        static_cast<void>(task.flag(i));
        static_cast<void>(task.integer(i));
        static_cast<void>(task.time(i, formats));
    }

    const std::vector<DetailRow> rows = taskDetailRows(fs, kProgramFolder, "t");
    VANTLE_FUZZ_CHECK(rows.size() <= 6);

    NullRunStarter runs;
    NullUsbTaskDevices devices;
    NullPopupNotice notice;
    Scheduler scheduler(
        fs, clock, formats, kProgramFolder, [] { return std::vector<std::string>{"t"}; }, runs, devices,
        notice, [](const std::string&) {});
    scheduler.RebuildPendingRuns();
    VANTLE_FUZZ_CHECK(scheduler.pendingRuns().size() <= 1);
    // Later minute checks start, remind of or give up the run.
    for (const double later : {0.02, 0.2}) {
        clock.setNow(fuzz::fuzzNow() + later);
        scheduler.minuteCheck();
    }
    return 0;
}
