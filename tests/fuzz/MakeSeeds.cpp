// Writes the seed corpora of the fuzz targets from the program's own writers (task files, log
// headers and records, save.dat, archives) and from the examples of the file formats, one file a
// seed, into <folder>/<target>/. Usage: fuzz_make_seeds <folder>
#include "app/SaveDat.h"
#include "engine/TaskLog.h"
#include "engine/ZipWriter.h"
#include "platform/LineFile.h"
#include "platform/fakes/Fakes.h"
#include "platform/fakes/MemoryFileSystem.h"
#include "tasks/TaskFile.h"
#include "tasks/TaskLogHeader.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/support/ZipEndRecords.h"

#include <filesystem>
#include <fstream>
#include <iostream>

namespace vantle {
namespace {

namespace fs = std::filesystem;

// Puts each seed at <folder>/<target>/<name>, making the target's folder on demand and truncating
// any file left by an earlier run, so running the tool again replaces the seeds instead of adding
// to them.
class SeedWriter {
public:
    explicit SeedWriter(fs::path folder) : m_folder(std::move(folder)) {}

    void write(const std::string& target, const std::string& name, const std::string& bytes)
    {
        fs::create_directories(m_folder / target);
        std::ofstream out(m_folder / target / name, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // The stream is checked once, after the write, which catches a file that could not be
        // opened as well as a short write; nothing here catches the exception, so the tool stops
        // at the first seed it cannot write.
        if (!out) throw std::runtime_error("cannot write " + (m_folder / target / name).string());
    }

private:
    fs::path m_folder;
};

// One default set of formats serves every writer below; the task_file target also reads with a
// default RegionalFormats.
const RegionalFormats kFormats;

// The header lines joined into one text, with three before the fuzz clock's now as the first
// moment and the caller's moment as the second; callers append it after the "--log--" separator
// that the task_file target splits on.
std::string logHeader(TDateTime automatic)
{
    return joinLines(
        TaskLogHeader::lines("C:\\Vantle\\Log\\t.log", fuzz::fuzzNow() - 3, automatic, kFormats));
}

void taskFiles(SeedWriter& seeds)
{
    struct Seed {
        const char* name;
        TaskDefinition definition;
        TaskWriteOptions options;
    };
    std::vector<Seed> list;

    TaskDefinition sync;
    sync.modeCode = TaskCodes::Sync;
    sync.source = "C:\\Docs";
    sync.target = "D:\\Mirror";
    list.push_back({"manual-sync", sync, {}});

    // A copy of the Sync task, so this seed differs from the first only in its filter: the
    // inclusion list holds the source itself with a trailing backslash, and the exclusion list
    // holds an empty extension.
    TaskDefinition filtered = sync;
    filtered.filterEnabled = true;
    filtered.folderInclusion = {"C:\\Docs\\", "C:\\Docs\\Letters"};
    filtered.extensionExclusion = {".tmp", ""};
    list.push_back({"manual-filter", filtered, {}});

    // The scheduled Zip Backup task with USB section and filter lists of 2, 0, 1 and 0 entries.
    TaskDefinition zip = TaskDefinition::newTask();
    zip.typeCode = TaskCodes::Usb;
    zip.modeCode = TaskCodes::ZipBackup;
    zip.source = "C:\\Data";
    zip.target = "F:\\Backup";
    zip.manual = false;
    zip.timeOfDay = encodeTime(10, 0, 0);
    zip.intervalText = "3";
    zip.exceptMask = 65;
    zip.usbIdentity = "usb";
    zip.filterEnabled = true;
    zip.folderInclusion = {"C:\\Data\\", "C:\\Data\\Work"};
    zip.extensionInclusion = {".txt"};
    zip.namePattern = 2;
    // Leading and trailing spaces make a password that any trimming on the way through would
    // change.
    zip.password = " s3cret pw ";
    list.push_back({"scheduled-zip-usb-filter", zip, {TaskEditor::PropertyDialog, true}});

    // Each row turns the Zip task into a Backup task with another schedule; the every-week row
    // carries a forty-character USB identity in place of the short one.
    const struct {
        const char* name;
        int kind;
        int dayChoice;
        const char* identity;
    } schedules[] = {
        {"every-few-days", EveryFewDays, -1, "usb"},
        {"every-week", EveryWeek, 1, "0123456789012345678901234567890123456789"},
        {"every-month", EveryMonth, 0, "usb"},
        {"every-day-wizard", EveryDay, -1, "usb"},
    };
    for (const auto& s : schedules) {
        TaskDefinition d = zip;
        d.modeCode = TaskCodes::Backup;
        d.scheduleKind = s.kind;
        d.dayChoice = s.dayChoice;
        d.usbIdentity = s.identity;
        d.autoWorkOnPlug = true;
        d.remindWhenMissing = true;
        d.filterEnabled = false;
        // Only the every-day-wizard row ends in "wizard", so it alone is written as the wizard
        // writes a task; the other three are written as from the property dialog.
        list.push_back(
            {s.name,
             d,
             {std::string(s.name).ends_with("wizard") ? TaskEditor::Wizard : TaskEditor::PropertyDialog,
              true}});
    }

    // Each definition gives two seeds, for example "manual-sync" with the separator and a log
    // header, and "manual-sync-alone", where the target finds no separator and reads no log file.
    for (const Seed& seed : list) {
        const std::string task =
            joinLines(taskFileLines(seed.definition, seed.options, fuzz::fuzzNow(), kFormats));
        seeds.write("task_file", seed.name, task + "\n--log--\n" + logHeader(fuzz::fuzzNow() - 3));
        seeds.write("task_file", std::string(seed.name) + "-alone", task);
    }
    // Flags as other programs write them.
    seeds.write(
        "task_file", "flags-in-words",
        "00 4/1/2024 09:00:00\r\nC:\\a\r\nD:\\b\r\nTrue\r\nfalse\r\n0\r\n0\r\n0\r\n7\r\n0\r\n10:00:00\r\n"
        "\r\n-1\r\n127\r\n1\r\n\n--log--\n" +
            logHeader(fuzz::fuzzNow() - 1));
}

// Runs the real log writer over an in-memory file system and a fake clock, saving the log's bytes
// after each step: a fresh header, a flushed and stamped silent run, an interactive run one clock
// unit later, and a flush after the file was removed.
void logs(SeedWriter& seeds)
{
    const std::string path = "C:\\Vantle\\Log\\t.log";
    MemoryFileSystem files;
    // The in-memory file system refuses to write into a missing folder, so the Log folder is made
    // first.
    files.putFolder("C:\\Vantle\\Log");
    FakeClock clock(fuzz::fuzzNow());
    TaskLog log(files, clock, kFormats);
    TaskLogHeader::write(files, path, fuzz::fuzzNow() - 3, fuzz::fuzzNow() - 3, kFormats);
    seeds.write("log", "new-task", files.contents(path));
    const std::vector<std::string> silent = {
        dateTimeText(clock.now(), kFormats) + "\n",
        "copy from :C:\\Docs\\a.txt\ncopy to :D:\\Mirror\\a.txt\ncompleted\n"};
    log.FlushLog(path, silent);
    log.StampLogHeader(path, true);
    seeds.write("log", "after-silent-sync", files.contents(path));
    clock.advance(1);
    log.FlushLog(
        path, {"Operate time : " + dateTimeText(clock.now(), kFormats) + "\n", "Compress add dir:  C:\\Docs",
               "Compress add file: C:\\Docs\\a.txt", "Backup zip file: D:\\Mirror\\t~04-02-2024~09-00.zip"});
    // Stamped with false after the first stamp took true, so the seeds hold both kinds of stamp.
    log.StampLogHeader(path, false);
    seeds.write("log", "after-interactive-zip", files.contents(path));
    // A log removed between runs comes back without a header.
    files.deleteFile(path);
    log.FlushLog(path, silent);
    seeds.write("log", "no-header", files.contents(path));
    seeds.write("log", "short-header", "C:\\Vantle\\Log\\t.log\r\nbuild time : 4/1/2024\r\n");
}

void saveDat(SeedWriter& seeds)
{
    seeds.write("save_dat", "design", joinLines(saveDatLines(WindowState())));
    // A negative top, a zero width and the largest 32-bit int give the reader values at the edges
    // of its range.
    WindowState moved;
    moved.top = -20;
    moved.left = 1900;
    moved.width = 1280;
    moved.height = 1024;
    moved.itemsWidth = 0;
    moved.valueWidth = 2147483647;
    seeds.write("save_dat", "moved", joinLines(saveDatLines(moved)));
    seeds.write("save_dat", "stops-short", "File Properties:\r\n115\r\n245\r\nwide\r\n");
}

void mountTables(SeedWriter& seeds)
{
    // Lines in the /proc/self/mountinfo layout: a bind mount of a sub-folder (root /Backup) of a
    // device already mounted, which the mount_table target skips because only root "/" entries
    // become volumes, and an octal \040 for a space.
    seeds.write("mount_table", "desktop",
                "22 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n"
                "45 22 0:41 / /run/user/1000 rw,nosuid shared:24 - tmpfs tmpfs rw,size=1632k\n"
                "101 45 8:17 / /media/alice/STICK rw,nosuid,nodev shared:61 - vfat /dev/sdb1 rw,uid=1000\n"
                "102 45 8:33 / /media/alice/My\\040Disk rw,nosuid,nodev shared:62 - exfat /dev/sdc1 rw\n"
                "103 22 8:17 /Backup /home/alice/bound rw shared:61 - vfat /dev/sdb1 rw\n");
    // A mount inside another mount, optional fields before the " - " separator, and the escapes
    // \011 (tab) and \134 (backslash).
    seeds.write("mount_table", "nested",
                "22 1 8:2 / / rw - ext4 /dev/sda2 rw\n"
                "60 22 8:17 / /mnt/a rw - vfat /dev/sdb1 rw\n"
                "61 60 8:33 / /mnt/a/b rw master:3 propagate_from:2 - ntfs3 /dev/sdc1 rw\n"
                "62 22 8:49 / /mnt/tab\\011name\\134x rw - fuseblk /dev/sdd1 rw\n");
    seeds.write("mount_table", "bad-lines",
                "no fields\n1 2 x:y / /m rw - vfat /dev/x rw\n1 2 8:1 / /m rw vfat\n");
}

void dateTimes(SeedWriter& seeds)
{
    const TDateTime moments[] = {fuzz::fuzzNow(), encodeDate(2010, 3, 5),
                                 encodeDateTime(1899, 1, 2, 18, 0, 0),
                                 encodeDateTime(1999, 12, 31, 23, 59, 59)};
    // Each seed is one byte holding the formats index f, then a text written with those formats;
    // "f2-3", for example, is the fourth moment under the third formats.
    for (std::size_t f = 0; f < fuzz::kFormatCount; ++f) {
        const RegionalFormats formats = fuzz::formatsAt(f);
        const std::string prefix(1, static_cast<char>(f));
        int n = 0;
        for (const TDateTime moment : moments)
            seeds.write("date_time", "f" + std::to_string(f) + "-" + std::to_string(n++),
                        prefix + dateTimeText(moment, formats));
        seeds.write("date_time", "f" + std::to_string(f) + "-time", prefix + timeText(moments[0], formats));
    }
}

void lineFiles(SeedWriter& seeds)
{
    seeds.write("line_file", "crlf", "one\r\ntwo\r\n\r\nfour\r\n");
    seeds.write("line_file", "mixed", "a\rb\nc\r\n\n\rd");
    // The count of 21 takes every byte of the literal: 8 for "before\r\n", 4 for "zero", the
    // embedded zero, 5 for "after", 2 for the CRLF and the terminating zero; built from the
    // pointer alone, the string would stop after "zero".
    seeds.write("line_file", "zero", std::string("before\r\nzero\0after\r\n", 21));
    seeds.write("line_file", "record-with-lfs", "header\r\ncopy from :a\ncopy to :b\ncompleted\n\r\n\n\r\n");
}

void archives(SeedWriter& seeds)
{
    MemoryFileSystem files({{'C', DriveType::Fixed}, {'E', DriveType::Removable}});
    // Text with repeated words for the compressor, then bytes that include zero and 0xFF (hence
    // the explicit length 7), then an empty file with a UTF-8 name.
    files.putFile("C:\\Src\\a.txt",
                  "backup folder archive sync target source entry deflate window task backup folder");
    files.putFile("C:\\Src\\b.bin", std::string("\x01\x7f\x80\xff\x00\x10\x22", 7));
    files.putFile("C:\\Src\\caf\xC3\xA9.txt", "");
    files.putFolder("C:\\Backup");
    // Makes the writer's calls in the order a run makes them (set-up, adds, password, comment,
    // save, close) and returns the archive's bytes.
    const auto pack = [&](const std::string& archive, const std::vector<std::string>& paths,
                          const std::string& password) {
        ZipWriter writer(files, 3, 1);
        writer.setUp(archive, "C:\\Src");
        for (const std::string& path : paths) writer.add(path, 0);
        writer.setPassword(password);
        writer.setComment(kZipBackupComment);
        writer.save();
        writer.close();
        return files.contents(archive);
    };
    const auto both = [&](const std::string& name, const std::string& bytes) {
        seeds.write("zip_records", name, bytes);
        seeds.write("zip_archive", name, bytes);
        seeds.write("zip_check", name, bytes);
    };
    both("empty", pack("C:\\Backup\\empty.zip", {}, ""));
    both("empty-removable", pack("E:\\empty.zip", {}, ""));
    both("two-entries", pack("C:\\Backup\\two.zip", {"C:\\Src\\a.txt", "C:\\Src\\b.bin"}, ""));
    both("encrypted", pack("C:\\Backup\\pw.zip", {"C:\\Src\\a.txt", "C:\\Src\\caf\xC3\xA9.txt"}, "pw"));
    // Made first and not kept, so the next pack's set-up finds an existing archive at the same
    // path and the saved seed is an archive that a second run extended.
    pack("E:\\extended.zip", {"C:\\Src\\a.txt"}, "");
    both("extended-removable", pack("E:\\extended.zip", {"C:\\Src\\b.bin"}, ""));

    // The one-entry archive with its end record in Zip64 form, as archives past the classic
    // limits end.
    const std::string one = pack("C:\\Backup\\one.zip", {"C:\\Src\\a.txt"}, "");
    // Parses the classic end record of the one-entry archive to learn where that record starts and
    // where the directory lies; the body is everything before it.
    zip::ExistingArchive layout;
    std::optional<std::uint64_t> zip64;
    zip::parseEnd(one, one.size(), layout, zip64);
    const std::string body = one.substr(0, layout.endOffset);
    // Appends a Zip64 end record for one entry with the same directory size and offset, then a
    // locator pointing at that record's start (the body's length), then a classic end record whose
    // 0xFFFF and 0xFFFFFFFF fields send readers to the Zip64 record.
    both("zip64-end", body + test::zip64EndRecordBytes(1, layout.directorySize, layout.directoryOffset) +
                          test::zip64LocatorBytes(body.size()) +
                          test::endRecordBytes(0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF, kZipBackupComment));
}

}  // namespace
}  // namespace vantle

// Exits with 2 on a wrong argument count; otherwise fills each target's corpus in turn.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: fuzz_make_seeds <folder>\n";
        return 2;
    }
    vantle::SeedWriter seeds{std::filesystem::path(argv[1])};
    vantle::taskFiles(seeds);
    vantle::logs(seeds);
    vantle::saveDat(seeds);
    vantle::mountTables(seeds);
    vantle::dateTimes(seeds);
    vantle::lineFiles(seeds);
    vantle::archives(seeds);
    return 0;
}
