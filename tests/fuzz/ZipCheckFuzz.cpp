// Reading an archive back to check it, as `vantle-cli verify` does: the directory, every
// central header, every entry's name, and every entry's data, decrypted with a password when
// the first byte of the input asks for one. Whatever the archive claims, the reader reads each
// byte of it at most once for the entries, says something for each entry, and never fails.
#include "engine/ZipReader.h"
#include "platform/fakes/MemoryFileSystem.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vantle;
    const std::string bytes = fuzz::textOf(data, size);
    const std::string path = "C:\\Backup\\t.zip";
    MemoryFileSystem fs;
    fs.putFile(path, bytes);
    zip::ExistingArchive archive;
    std::vector<zip::ExistingEntry> raw;
    if (!zip::readArchiveDirectory(fs, path, bytes.size(), archive, raw)) return 0;
    VANTLE_FUZZ_CHECK(archive.directoryOffset <= bytes.size());
    std::vector<zip::EntryRecord> entries;
    for (const zip::ExistingEntry& entry : raw) {
        zip::EntryRecord parsed;
        if (!zip::parseCentralHeader(entry.centralHeader, parsed)) continue;
        VANTLE_FUZZ_CHECK(parsed.name == entry.name);
        zip::safeEntryName(parsed.name);
        entries.push_back(std::move(parsed));
    }
    const std::string password = size > 0 && (data[0] & 1) ? "pw" : "";
    const std::uint64_t before = fs.bytesRead();
    const std::vector<std::string> problems = zip::readEntriesBack(fs, path, archive, entries, password);
    VANTLE_FUZZ_CHECK(problems.size() == entries.size());
    VANTLE_FUZZ_CHECK(fs.bytesRead() - before <= bytes.size());
    return 0;
}
