#include "engine/TSync.h"

#include "engine/TaskLog.h"
#include "engine/ZipWriter.h"
#include "formats/TaskFormat.h"
#include "platform/LineFile.h"
#include "platform/MessageBox.h"
#include "platform/Values.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <condition_variable>
#include <deque>
#include <functional>
#include <iterator>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <random>
#include <system_error>
#include <utility>

namespace vantle {

namespace {

/// What stands for the drive of a run that knows none: the run steps' placeholder letter, which
/// takes effect only on a target in USB form.
constexpr char kNoDriveLetter = 'x';

/// A stored path on the task's USB device: the leading "USB" becomes the device's drive letter.
std::string onDrive(const std::string& path, std::optional<char> driveLetter)
{
    return inUsbForm(path) ? std::string(1, driveLetter.value_or(kNoDriveLetter)) + path.substr(3) : path;
}

/// The backup-name section's line `offset` (0 the name pattern, 1 the password), where line 7
/// points; nullopt when the pointer or the line cannot be read.
std::optional<std::size_t> backupNameLine(const TaskLines& task, std::size_t offset)
{
    const std::optional<int> section = task.integer(TaskLine::BackupNamePointer);
    if (!section || *section < 0) return std::nullopt;
    return static_cast<std::size_t>(*section) + offset;
}

/// The name pattern of the backup-name section.
std::optional<int> namePatternOf(const TaskLines& task)
{
    const std::optional<std::size_t> line = backupNameLine(task, 0);
    return line ? task.integer(*line) : std::nullopt;
}

}  // namespace

int compareFileTimes(FileTime first, FileTime second, std::int64_t stepNs)
{
    const FileTime difference = first - second;
    const FileTime distance = difference < 0 ? -difference : difference;
    if (distance == 0 || distance < stepNs)
        return 0;
    return difference > 0 ? 1 : -1;
}

TSync::TSync(EngineContext context, IMessageBox& messages) : m_context(std::move(context)), m_messages(&messages)
{
}

TSync::TSync(EngineContext context) : m_context(std::move(context)) {}

TSync::~TSync() = default;

void TSync::addEntry(std::string entry)
{
    if (m_logOn)
        m_entries.push_back(std::move(entry));
}

bool TSync::LoadTask(const std::string& taskFile)
{
    std::vector<std::string> lines;
    if (!readLineFile(m_context.fs, taskFile, lines))
        return false;
    const TaskLines task(std::move(lines));
    m_logPath = TaskLog::logPathFor(m_context.programFolder, taskFile);

    std::string provisional;
    const char code = task.modeCode();
    if (code == TaskCodes::Sync || code == TaskCodes::Backup || code == TaskCodes::ZipBackup) {
        const std::optional<std::string> target = task.text(TaskLine::Target);
        if (!target)
            return false;
        m_storedTarget = *target;
        if (code == TaskCodes::Sync) {
            m_mode = SyncMode::Sync;
            provisional = *target;
        } else if (code == TaskCodes::Backup) {
            m_mode = SyncMode::Backup;
            const std::optional<int> format = namePatternOf(task);
            if (!format)
                return false;
            m_namePattern = *format;
            provisional = withBackslash(*target) + DatedName(taskNameOfFile(taskFile), *format, m_context.clock.now());
        } else {
            m_mode = SyncMode::ZipBackup;
            provisional = *target;
            m_namePattern = namePatternOf(task).value_or(0);
        }
    }

    if (m_mode == SyncMode::Backup || m_mode == SyncMode::ZipBackup) {
        const std::optional<std::size_t> passwordLine = backupNameLine(task, 1);
        const std::optional<std::string> password = passwordLine ? task.text(*passwordLine) : std::nullopt;
        if (!password)
            return false;
        m_zipPassword = *password;
    }

    const std::optional<std::string> source = task.text(TaskLine::Source);
    if (!source)
        return false;
    // The log is not on yet, so this adds no entries: it only makes missing folders.
    PrepareFolders(*source, provisional, true);

    const std::optional<bool> include = task.flag(TaskLine::IncludeSubfolders);
    if (!include)
        return false;
    m_filters.includeSubfolders = *include;

    m_logOn = true;
    m_entries.clear();

    if (task.size() > TaskLine::FilterPointer) {
        const std::optional<int> section = task.integer(TaskLine::FilterPointer);
        if (!section)
            return false;
        if (*section > 0) {
            std::vector<std::string>* lists[] = {&m_filters.folderInclusion, &m_filters.folderExclusion,
                                                 &m_filters.extensionInclusion, &m_filters.extensionExclusion};
            const auto first = static_cast<std::size_t>(*section);
            std::size_t next = first + 4;
            for (std::size_t list = 0; list < 4; ++list) {
                const std::optional<int> count = task.integer(first + list);
                if (!count)
                    return false;
                lists[list]->clear();
                for (int i = 0; i < *count; ++i, ++next) {
                    const std::optional<std::string> item = task.text(next);
                    if (!item)
                        return false;
                    lists[list]->push_back(*item);
                }
            }
        }
    }
    return true;
}

TSync::RunFolders TSync::RunFoldersOf(const std::string& taskFile, std::optional<char> driveLetter) const
{
    std::vector<std::string> lines;
    if (!readLineFile(m_context.fs, taskFile, lines))
        return {"0", "0"};
    const TaskLines task(lines);
    RunFolders folders{task.text(TaskLine::Source).value_or("0"), "0"};
    if (task.size() <= TaskLine::Target)
        return folders;
    // A Backup or Zip Backup whose backup-name section can no longer be read has no target.
    const char mode = task.modeCode();
    if (mode == TaskCodes::Backup || mode == TaskCodes::ZipBackup) {
        const std::optional<int> section = task.integer(TaskLine::BackupNamePointer);
        if (!section || *section < 0 || !task.integer(static_cast<std::size_t>(*section)))
            return folders;
    }
    folders.target = RunTarget(lines, taskNameOfFile(taskFile), driveLetter);
    return folders;
}

std::string TSync::targetFolderOn(std::optional<char> driveLetter) const
{
    return onDrive(m_storedTarget, driveLetter);
}

std::string TSync::RunTarget(const std::vector<std::string>& taskLines, const std::string& taskName,
                             std::optional<char> driveLetter) const
{
    // A task file that changed since it was loaded may have lost the line: it then reads "0".
    const TaskLines task(taskLines);
    std::string target = withBackslash(task.text(TaskLine::Target).value_or("0"));
    const char code = task.modeCode();
    if (code == TaskCodes::Backup || code == TaskCodes::ZipBackup)
        target += DatedName(taskName, namePatternOf(task).value_or(0), m_context.clock.now());
    return onDrive(target, driveLetter);
}

std::string TSync::DatedName(const std::string& taskName, int format, TDateTime when)
{
    const DateParts t = decodeDateTime(when);
    const char* name = taskName.c_str();
    // Room for the name and six numbers of up to eleven characters each.
    std::string text(taskName.size() + 96, '\0');
    int size = 0;
    switch (format) {
    case 1:
        size = std::snprintf(text.data(), text.size(), "%s~%2d-%2d-%d~%2d-%2d", name, t.day, t.month, t.year,
                             t.hour, t.minute);
        break;
    case 2:
        size = std::snprintf(text.data(), text.size(), "%s~%2d-%2d-%d~%2d-%2d", name, t.year, t.month, t.day,
                             t.hour, t.minute);
        break;
    case 3:
        size = std::snprintf(text.data(), text.size(), "%2d-%2d-%d~%2d-%2d~%s", t.month, t.day, t.year, t.hour,
                             t.minute, name);
        break;
    default:  // format 0, and any index that has no format of its own
        size = std::snprintf(text.data(), text.size(), "%s~%2d-%2d-%d~%2d-%2d", name, t.month, t.day, t.year,
                             t.hour, t.minute);
        break;
    }
    text.resize(size > 0 ? static_cast<std::size_t>(size) : 0);
    return text;
}

std::optional<TDateTime> TSync::DatedNameTime(const std::string& taskName, int format, const std::string& name)
{
    // The five numbers between the name and its separators; which is which depends on the
    // format. A name that DatedName does not give back for them is no dated name.
    std::string numbers;
    if (format == 3) {
        const std::string tail = "~" + taskName;
        if (name.size() <= tail.size() || name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
            return std::nullopt;
        numbers = name.substr(0, name.size() - tail.size());
    } else {
        const std::string head = taskName + "~";
        if (name.size() <= head.size() || name.compare(0, head.size(), head) != 0)
            return std::nullopt;
        numbers = name.substr(head.size());
    }
    int values[5] = {};
    std::size_t at = 0;
    for (int i = 0; i < 5; ++i) {
        if (at < numbers.size() && numbers[at] == ' ')
            ++at;
        const std::size_t start = at;
        while (at < numbers.size() && at - start < 6 && numbers[at] >= '0' && numbers[at] <= '9')
            values[i] = values[i] * 10 + (numbers[at++] - '0');
        const char separator = i == 4 ? '\0' : (i == 2 ? '~' : '-');
        if (at == start || (i < 4 && (at >= numbers.size() || numbers[at++] != separator)))
            return std::nullopt;
    }
    if (at != numbers.size())
        return std::nullopt;
    int year = values[2], month = values[0], day = values[1];
    if (format == 1) {
        day = values[0];
        month = values[1];
    } else if (format == 2) {
        year = values[0];
        month = values[1];
        day = values[2];
    }
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) ||
        values[3] > 23 || values[4] > 59)
        return std::nullopt;
    const TDateTime when = encodeDateTime(year, month, day, values[3], values[4], 0);
    if (DatedName(taskName, format, when) != name)
        return std::nullopt;
    return when;
}

void TSync::PrepareFolders(const std::string& source, const std::string& target, bool create)
{
    IFileSystem& fs = m_context.fs;
    m_sourceRoot = source;
    m_targetRoot = target;
    if (!fs.directoryExists(source)) {
        if (!create)
            return;
        if (!fs.createDirectory(source)) {
            addEntry(failureEntry(source));
            ++m_problems;
            noteProblem(RunProblem::Kind::Folder, source);
            return;
        }
        if (!preparesTargetAfterNewSource())
            return;
    }
    if (fs.directoryExists(target))
        return;
    if (inUsbForm(target))
        return;  // a USB task whose drive letter is not known yet
    if (m_mode == SyncMode::ZipBackup || !create)
        return;  // a Zip Backup target names the archive, not a folder
    if (!fs.createDirectory(target)) {
        addEntry(failureEntry(target));
        ++m_problems;
        noteProblem(RunProblem::Kind::Folder, target);
    }
}

void TSync::RunTask()
{
    addEntry(openingEntry(dateTimeText(m_context.clock.now(), m_context.formats)));
    leaveOutNestedRoots();
    switch (m_mode) {
    case SyncMode::Sync:
        runSync();
        break;
    case SyncMode::Backup:
        runBackup();
        break;
    case SyncMode::ZipBackup:
        runZipBackup();
        break;
    }
}

NestedRoots nestedRoots(const IFileSystem& fs, SyncMode mode, const std::string& source, const std::string& target,
                        const std::string& storedTarget)
{
    NestedRoots nested;
    // A USB task's run target has the device's letter in place of the "USB" (none yet: nothing
    // to compare).
    const std::string compared =
        mode == SyncMode::Sync || target.empty() ? target : onDrive(storedTarget, target[0]);
    if (source.empty() || compared.empty() || inUsbForm(target) || inUsbForm(compared))
        return nested;
    if (const std::optional<std::string> below = fs.pathWithin(source, compared)) {
        // The target inside the source. One folder as both: both walks are empty.
        nested.folder = below->empty() ? source : joinPath(source, *below);
        nested.leftOut.emplace_back(source, nested.folder);
        if (below->empty() && mode == SyncMode::Sync)
            nested.leftOut.emplace_back(target, target);
        nested.entry = "Skip target directory inside source :" + nested.folder + "\n";
        return nested;
    }
    // The source inside the target: only a Sync run lists the target side.
    if (mode != SyncMode::Sync)
        return nested;
    if (const std::optional<std::string> below = fs.pathWithin(target, source)) {
        nested.folder = joinPath(target, *below);
        nested.leftOut.emplace_back(target, nested.folder);
        nested.entry = "Skip source directory inside target :" + nested.folder + "\n";
    }
    return nested;
}

void TSync::leaveOutNestedRoots()
{
    NestedRoots nested = nestedRoots(m_context.fs, m_mode, m_sourceRoot, m_targetRoot, m_storedTarget);
    m_leftOut = std::move(nested.leftOut);
    if (nested.entry.empty())
        return;
    addEntry(nested.entry);
    folderLeftOut(nested.folder, nested.entry);
}

FileSelection TSync::selection() const
{
    FileSelection walks(m_context.fs, m_filters.includeSubfolders);
    for (const auto& [root, folder] : m_leftOut)
        walks.leaveOut(root, folder);
    return walks;
}

SideSelection TSync::selectSide(const std::string& root, WalkIndex* index) const
{
    return selection().selectSide(root, m_filters, index);
}

void TSync::ListFolders(const std::string& root, const std::vector<std::string>& inclusion,
                        std::vector<std::string>& out) const
{
    selection().ListFolders(root, inclusion, out);
}

void TSync::ListFiles(const std::string& root, const std::vector<std::string>& inclusion,
                      std::vector<std::string>& out) const
{
    selection().ListFiles(root, inclusion, out);
}

void TSync::ExcludeByExtension(const std::vector<std::string>& in, const std::vector<std::string>& exclusion,
                               std::vector<std::string>& out)
{
    FileSelection::ExcludeByExtension(in, exclusion, out);
}

void TSync::ExcludeByPrefix(const std::vector<std::string>& in, const std::vector<std::string>& exclusion,
                            std::vector<std::string>& out)
{
    FileSelection::ExcludeByPrefix(in, exclusion, out);
}

bool TSync::createFolder(const std::string& path, const std::string& model)
{
    const bool made = m_context.fs.createDirectory(path);
    if (made && m_index)
        m_index->folderCreated(path);
    if (made) {
        m_madeFolders.emplace_back(path, model);
    } else {
        ++m_problems;
        noteProblem(RunProblem::Kind::Folder, path);
    }
    return made;
}

void TSync::keepFolderPermissions()
{
    // A folder is made after its parent: backwards, every folder is done before its parent,
    // whose bits may forbid changes below it.
    for (auto made = m_madeFolders.rbegin(); made != m_madeFolders.rend(); ++made)
        m_context.fs.copyFolderPermissions(made->second, made->first);
    m_madeFolders.clear();
}

bool TSync::folderExists(const std::string& path) const
{
    if (m_index) {
        if (const std::optional<bool> known = m_index->folderExists(path))
            return *known;
    }
    return m_context.fs.directoryExists(path);
}

namespace {

/// Lends a run's walk index to the engine for the rest of a scope.
class IndexLoan {
public:
    IndexLoan(WalkIndex*& slot, WalkIndex& index) : m_slot(slot) { m_slot = &index; }
    ~IndexLoan() { m_slot = nullptr; }
    IndexLoan(const IndexLoan&) = delete;
    IndexLoan& operator=(const IndexLoan&) = delete;

private:
    WalkIndex*& m_slot;
};

}  // namespace

void TSync::runSync()
{
    // Both walks are made before anything is copied, and the index that they fill answers the
    // copy passes' questions where it knows the answer for certain (see WalkIndex).
    WalkIndex index;
    WalkIndex targetIndex;
    SideSelection source;
    SideSelection target;
    std::future<SideSelection> targetWalk;
    if (m_context.fs.concurrentSearches()) {
        try {
            // The two walks only read, each into its own lists: the target side is walked beside.
            targetWalk =
                std::async(std::launch::async, [this, &targetIndex] { return selectSide(m_targetRoot, &targetIndex); });
        } catch (const std::system_error&) {
            // No thread to be had: the walks are made one after the other.
        }
    }
    if (targetWalk.valid()) {
        source = selectSide(m_sourceRoot, &index);
        target = targetWalk.get();
    } else {
        source = selectSide(m_sourceRoot, &index);
        target = selectSide(m_targetRoot, &targetIndex);
    }
    index.merge(std::move(targetIndex));
    const IndexLoan loan(m_index, index);

    if (m_filters.includeSubfolders) {
        // Every source folder's pass also mirrors the target folders into the source. Once a
        // target folder exists in the source it stays so, and later passes pass it over; only
        // the ones still missing (their creation failed) are tried again, as every pass would.
        // Each folder missing in the source, with the target folder it mirrors.
        std::vector<std::pair<std::string, std::string>> missingInSource;
        for (std::string_view view : target.folders) {
            const std::string folder(view);
            missingInSource.emplace_back(joinPath(m_sourceRoot, relativePath(folder, m_targetRoot)), folder);
        }
        for (std::string_view view : source.folders) {
            const std::string folder(view);
            const std::string there = joinPath(m_targetRoot, relativePath(folder, m_sourceRoot));
            if (!folderExists(there))
                syncFolderAttempted(there, createFolder(there, folder));
            std::vector<std::pair<std::string, std::string>> stillMissing;
            for (auto& missing : missingInSource) {
                const std::string& here = missing.first;
                if (folderExists(here))
                    continue;
                const bool made = createFolder(here, missing.second);
                syncFolderAttempted(here, made);
                if (!made)
                    stillMissing.push_back(std::move(missing));
            }
            missingInSource = std::move(stillMissing);
        }
    }

    unreadableFoldersFailed(source, m_sourceRoot, m_targetRoot);
    CopyNewer(m_sourceRoot, m_targetRoot, source.files);
    unreadableFoldersFailed(target, m_targetRoot, m_sourceRoot);
    CopyNewer(m_targetRoot, m_sourceRoot, target.files);
    keepFolderPermissions();
    FlushLog();
}

void TSync::runBackup()
{
    WalkIndex index;
    const SideSelection source = selectSide(m_sourceRoot, &index);
    // The dated folder is new as a rule; a walk of it costs little and answers every
    // "is there a file" of the copy pass.
    selection().indexTree(m_targetRoot, index);
    const IndexLoan loan(m_index, index);
    if (backupMakesFolders()) {
        for (std::string_view view : source.folders) {
            const std::string folder(view);
            const std::string there = joinPath(m_targetRoot, relativePath(folder, m_sourceRoot));
            if (folderExists(there))
                continue;
            backupFolderStarting(there);
            backupFolderAttempted(there, createFolder(there, folder));
        }
    }
    unreadableFoldersFailed(source, m_sourceRoot, m_targetRoot);
    CopyNewer(m_sourceRoot, m_targetRoot, source.files);
    keepFolderPermissions();
    FlushLog();
    reportBackupResult();
}

void TSync::runZipBackup()
{
    zipStarting();
    const SideSelection source = selectSide(m_sourceRoot, nullptr);
    zipPacking();
    bool packed = false;
    try {
        packed = packArchive(source);
    } catch (const std::exception&) {
        packed = false;
    }
    if (!packed) {
        ++m_problems;
        noteProblem(RunProblem::Kind::Archive, m_targetRoot + ".zip");
        zipFailed();
    }
    zipFinished();
    FlushLog();
}

bool TSync::packArchive(const SideSelection& source)
{
    const std::uint32_t seed = m_context.zipSeed ? *m_context.zipSeed : std::random_device{}();
    const std::string archive = m_targetRoot + ".zip";
    ZipWriter writer(m_context.fs, seed);
    bool saved = false;
    if (writer.setUp(archive, m_sourceRoot)) {
        const std::size_t kept = writer.entryNames().size();
        for (std::string_view view : source.folders) {
            const std::string folder(view);
            writer.add(folder, faDirectory);
            zipFolderAdded(folder);
        }
        for (std::string_view view : source.files) {
            const std::string file(view);
            writer.add(file, 0);
            zipFileAdded(file);
        }
        writer.setPassword(m_zipPassword);
        writer.setComment(kZipBackupComment);
        saved = saveArchive(writer, kept);
        if (saved) {
            // A file that could not be read is not in the archive, whatever the list said.
            for (const std::string& file : writer.leftOutFiles())
                copyFailed(file, archive);
            for (const std::string& folder : source.unreadable)
                copyFailed(folder, archive);
            zipSaved(archive);
        }
    }
    closeArchive(writer);
    return saved;
}

bool TSync::saveArchive(ZipWriter& writer, std::size_t /*keptEntries*/)
{
    return writer.save(zipProgress());
}

void TSync::closeArchive(ZipWriter& writer)
{
    writer.close(zipProgress());
}

namespace {

/// How many copies may be under way ahead of the one whose turn it is to be counted.
constexpr std::size_t kCopiesAhead = 96;

/// How many copies one worker makes in one go at most: handing each file over alone costs more
/// thread wake-ups than copying a small file takes. A batch holds the files of one folder only,
/// so that the workers do not queue for the same folder.
constexpr std::size_t kCopiesPerBatch = 32;

/// Whether two paths lie in the same folder.
bool sameFolder(const std::string& first, const std::string& second)
{
    const std::size_t slash = first.rfind('\\');
    return slash == second.rfind('\\') && first.compare(0, slash, second, 0, slash) == 0;
}

/// Threads that make copies (IFileSystem::copyFile) while the engine goes on deciding.
class CopyWorkers {
public:
    /// Whether each copy of a batch was made.
    using Results = std::vector<char>;

    CopyWorkers()
    {
        const unsigned count = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
        try {
            for (unsigned i = 0; i < count; ++i)
                m_threads.emplace_back([this] { work(); });
        } catch (...) {
            stop();
            throw;
        }
    }
    ~CopyWorkers() { stop(); }
    CopyWorkers(const CopyWorkers&) = delete;
    CopyWorkers& operator=(const CopyWorkers&) = delete;

    std::future<Results> submit(std::function<Results()> job)
    {
        std::packaged_task<Results()> task(std::move(job));
        std::future<Results> result = task.get_future();
        {
            const std::lock_guard lock(m_mutex);
            m_jobs.push_back(std::move(task));
        }
        m_wake.notify_one();
        return result;
    }

private:
    void stop()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        for (std::thread& thread : m_threads)
            thread.join();
    }

    void work()
    {
        for (;;) {
            std::packaged_task<Results()> job;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
                if (m_jobs.empty())
                    return;
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            job();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::packaged_task<Results()>> m_jobs;
    bool m_stop = false;
    std::vector<std::thread> m_threads;
};

}  // namespace

void TSync::CopyNewer(const std::string& fromRoot, const std::string& toRoot, const std::vector<std::string>& files)
{
    copyNewer(fromRoot, toRoot, files);
}

void TSync::CopyNewer(const std::string& fromRoot, const std::string& toRoot, const PathList& files)
{
    copyNewer(fromRoot, toRoot, files);
}

template <typename Paths>
void TSync::copyNewer(const std::string& fromRoot, const std::string& toRoot, const Paths& files)
{
    IFileSystem& fs = m_context.fs;
    copyPassStarting(files.size());
    const std::string fromBase = withBackslash(fromRoot);
    const std::string toBase = withBackslash(toRoot);
    const auto under = [](const std::string& base, std::string_view relative) {
        std::string path;
        path.reserve(base.size() + relative.size());
        path.append(base).append(relative);
        return path;
    };
    const auto report = [this](const std::string& from, const std::string& to, bool replaces, bool ok) {
        if (ok) {
            ++m_copied;
        } else {
            ++m_failed;
            noteProblem(RunProblem::Kind::Copy, from, to);
        }
        const std::string entryText = copyEntry(from, to, ok);
        addEntry(entryText);
        copyAttempted(from, to, entryText, ok, replaces);
    };

    // Where the walk index vouches that a copy changes nothing but its own destination, and the
    // file system can copy on several threads at once, the copies that are decided are made by
    // workers, a batch at a time, while the pass decides on the next files; they are counted and
    // logged strictly in the order of the list. Whatever the pass asks the file system itself
    // waits until every earlier copy is made, so it sees what a pass that copies one file at a
    // time would see.
    struct Decided {
        std::string from;
        std::string to;
        bool replaces = false;
    };
    struct Batch {
        std::shared_ptr<const std::vector<Decided>> files;
        std::future<CopyWorkers::Results> results;
    };
    std::deque<Batch> pending;
    std::size_t pendingFiles = 0;
    std::vector<Decided> collecting;  // decided, not yet handed to a worker
    std::optional<CopyWorkers> workers;
    bool ahead = fs.concurrentCopies();
    const auto submit = [&] {
        if (collecting.empty())
            return;
        auto batch = std::make_shared<const std::vector<Decided>>(std::move(collecting));
        collecting.clear();
        pendingFiles += batch->size();
        std::future<CopyWorkers::Results> results = workers->submit([&fs, batch] {
            CopyWorkers::Results made;
            made.reserve(batch->size());
            for (const Decided& file : *batch)
                made.push_back(fs.copyNewerFile(file.from, file.to) ? 1 : 0);
            return made;
        });
        pending.push_back(Batch{std::move(batch), std::move(results)});
    };
    // Counts and logs a batch in its order once its copies are made; true when one failed.
    const auto reportBatch = [&](Batch& batch) {
        const CopyWorkers::Results made = batch.results.get();
        bool failed = false;
        for (std::size_t i = 0; i < batch.files->size(); ++i) {
            const Decided& file = (*batch.files)[i];
            report(file.from, file.to, file.replaces, made[i] != 0);
            failed = failed || made[i] == 0;
        }
        return failed;
    };
    const auto finishOne = [&] {
        Batch done = std::move(pending.front());
        pending.pop_front();
        pendingFiles -= done.files->size();
        if (!reportBatch(done) || !ahead)
            return;
        // A copy may have failed for want of what the copies beside it took (room on the disk):
        // the copies already under way are taken as they came out, and from here on the pass
        // copies one file at a time, as it would without workers.
        ahead = false;
        for (Batch& later : pending)
            reportBatch(later);
        pending.clear();
        pendingFiles = 0;
        std::vector<Decided> waiting = std::move(collecting);
        collecting.clear();
        for (const Decided& file : waiting)
            report(file.from, file.to, file.replaces, fs.copyNewerFile(file.from, file.to));
    };
    const auto drain = [&] {
        submit();
        while (!pending.empty())
            finishOne();
    };

    for (std::string_view entry : files) {
        // joinPath(root, relativePath(entry, fromRoot)) for both roots
        const std::string_view relative = relativePart(entry, fromRoot);
        std::string from = under(fromBase, relative);
        std::string to = under(toBase, relative);
        bool replaces = false;
        switch (m_index ? m_index->presence(to) : WalkIndex::Presence::Unknown) {
        case WalkIndex::Presence::Absent:
        case WalkIndex::Presence::NotAFile:
            break;
        case WalkIndex::Presence::File:
            replaces = true;
            break;
        case WalkIndex::Presence::Unknown:
            drain();
            replaces = fs.fileExists(to);
            break;
        }
        if (replaces) {
            if (walkRulesOutCopy(from, to))
                continue;
            drain();
            if (CompareWriteTimes(from, to) != 1)
                continue;
        }
        const bool placed = m_index && m_index->fileWritten(to);
        if (ahead && placed && !workers) {
            try {
                workers.emplace();
            } catch (const std::system_error&) {
                ahead = false;  // no threads to be had: one file at a time
            }
        }
        if (!ahead || !placed) {
            drain();
            report(from, to, replaces, fs.copyNewerFile(from, to));
            continue;
        }
        if (!collecting.empty() && !sameFolder(collecting.back().to, to))
            submit();
        collecting.push_back(Decided{std::move(from), std::move(to), replaces});
        if (collecting.size() >= kCopiesPerBatch)
            submit();
        if (pendingFiles >= kCopiesAhead)
            finishOne();
    }
    drain();
}

void TSync::noteProblem(RunProblem::Kind kind, const std::string& path, const std::string& to)
{
    m_problemList.push_back(RunProblem{kind, path, to});
}

void TSync::copyFailed(const std::string& from, const std::string& to)
{
    ++m_failed;
    noteProblem(RunProblem::Kind::Copy, from, to);
    const std::string entryText = copyEntry(from, to, false);
    addEntry(entryText);
    copyAttempted(from, to, entryText, false, false);
}

void TSync::unreadableFoldersFailed(const SideSelection& side, const std::string& fromRoot, const std::string& toRoot)
{
    for (const std::string& folder : side.unreadable)
        copyFailed(folder, joinPath(toRoot, relativePath(folder, fromRoot)));
}

bool TSync::walkRulesOutCopy(const std::string& from, const std::string& to) const
{
    // Times that the walks saw decide alone when they rule a copy out: the files are then not
    // opened, and a file that could not be opened would have been passed over all the same.
    // A copy that they call for is confirmed by the comparison itself, which opens both files.
    const WalkIndex::Entry* source = m_index ? m_index->knownFile(from) : nullptr;
    const WalkIndex::Entry* target = source ? m_index->knownFile(to) : nullptr;
    return source && target &&
           compareFileTimes(source->writeTime, target->writeTime, std::max(source->timeStepNs, target->timeStepNs)) !=
               1;
}

int TSync::CompareWriteTimes(const std::string& first, const std::string& second) const
{
    const IFileSystem& fs = m_context.fs;
    FileStat stats[2];
    const std::string* paths[2] = {&first, &second};
    for (int i = 0; i < 2; ++i) {
        if (!fs.fileExists(*paths[i]) || !fs.openRead(*paths[i]))
            return 5;
        if (!fs.stat(*paths[i], stats[i]))
            return 4;
    }
    return compareFileTimes(stats[0].writeTime, stats[1].writeTime,
                            std::max(stats[0].timeStepNs, stats[1].timeStepNs));
}

void TSync::FlushLog()
{
    if (!m_logOn)
        return;
    // A log that cannot be read or written loses this run's record; the run itself stands.
    if (!TaskLog(m_context.fs, m_context.clock, m_context.formats).FlushLog(m_logPath, m_entries)) {
        ++m_problems;
        noteProblem(RunProblem::Kind::Log, m_logPath);
    }
}

std::string TSync::failureEntry(const std::string& path) const
{
    return path + "set up failed!\n";
}

std::string TSync::openingEntry(const std::string& dateTime) const
{
    return dateTime + "\n";
}

std::string TSync::copyEntry(const std::string& from, const std::string& to, bool ok) const
{
    return "copy from :" + from + "\ncopy to :" + to + "\n" + (ok ? "completed" : "failed") + "\n";
}

void TSync::folderLeftOut(const std::string& /*folder*/, const std::string& /*entry*/) {}

void TSync::syncFolderAttempted(const std::string& folder, bool /*made*/)
{
    addEntry("Add directory :" + folder + "\n");
}

void TSync::backupFolderStarting(const std::string& /*folder*/) {}

void TSync::backupFolderAttempted(const std::string& folder, bool made)
{
    if (made)
        addEntry("Add directory :" + folder + "\n");
}

void TSync::reportBackupResult()
{
    if (!m_messages)
        return;
    m_messages->show(std::to_string(m_copied) + " files copied succeed , " + std::to_string(m_failed) +
                         " files copied fasild !",
                     "Task completed! ", MsgKind::Plain, MsgButtons::Ok);
}

void TSync::copyPassStarting(std::size_t /*count*/) {}

void TSync::copyAttempted(const std::string& /*from*/, const std::string& /*to*/, const std::string& /*entry*/,
                          bool /*ok*/, bool /*replaced*/)
{
}

void TSync::zipStarting() {}

void TSync::zipPacking() {}

void TSync::zipFolderAdded(const std::string& folder)
{
    addEntry("Compress add dir:  " + folder);
}

void TSync::zipFileAdded(const std::string& file)
{
    addEntry("Compress add file: " + file);
}

void TSync::zipSaved(const std::string& archive)
{
    addEntry("Backup Zip File: " + archive);
}

void TSync::zipFailed()
{
    addEntry("Compress zip file error.");
}

void TSync::zipFinished() {}

}  // namespace vantle
