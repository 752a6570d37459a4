// A Zip Backup run that finds an archive of its name on the target: set-up reads the existing
// archive, the run adds its files and saves, and the saved archive is read again with every
// entry. An archive that set-up refuses stays as it was. The input is the existing archive; its
// first byte also picks the drive (fixed or removable) and whether a password is set.
#include "engine/ZipWriter.h"
#include "platform/fakes/MemoryFileSystem.h"
#include "tests/fuzz/FuzzSupport.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vantle;
    const std::string existing = fuzz::textOf(data, size);
    const std::uint8_t choice = size > 0 ? data[0] : 0;
    MemoryFileSystem fs({{'C', DriveType::Fixed}, {'E', DriveType::Removable}});
    fs.putFile("C:\\Src\\a.txt", "backup folder archive sync target source entry deflate window task");
    fs.putFile("C:\\Src\\b.bin", std::string("\x01\x7f\x80\xff\x00\x10", 6));
    fs.putFile("C:\\Src\\empty.txt", "");
    fs.putFile("C:\\Src\\hidden.txt", "not packed", faArchive | faHidden);
    const std::string archive = (choice & 1) ? "E:\\Backup\\t.zip" : "C:\\Backup\\t.zip";
    fs.putFile(archive, existing);

    ZipWriter writer(fs, 7, 1);
    if (!writer.setUp(archive, "C:\\Src")) {
        VANTLE_FUZZ_CHECK(fs.contents(archive) == existing);
        return 0;
    }
    const std::vector<std::string> kept = writer.entryNames();
    for (const char* file : {"C:\\Src\\a.txt", "C:\\Src\\b.bin", "C:\\Src\\empty.txt", "C:\\Src\\hidden.txt"})
        writer.add(file, 0);
    writer.setPassword((choice & 2) ? "pw" : "");
    writer.setComment(kZipBackupComment);
    const std::vector<std::string> names = writer.entryNames();
    VANTLE_FUZZ_CHECK(names.size() <= kept.size() + 3);
    VANTLE_FUZZ_CHECK(std::equal(kept.begin(), kept.end(), names.begin()));
    VANTLE_FUZZ_CHECK(writer.save());
    VANTLE_FUZZ_CHECK(writer.close());

    // What was saved is an archive that the next run of the minute reads whole.
    ZipWriter again(fs, 8, 1);
    VANTLE_FUZZ_CHECK(again.setUp(archive, "C:\\Src"));
    VANTLE_FUZZ_CHECK(again.entryNames() == names);
    return 0;
}
