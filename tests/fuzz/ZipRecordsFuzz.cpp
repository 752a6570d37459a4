// The records of an existing archive, read in memory as the archive writer reads them from a
// file: the end records from the file's tail, the Zip64 end record they point at, and the
// central directory they name. Whatever is accepted lies within the file.
#include "engine/ZipRecords.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vantle;
    using namespace vantle::zip;
    const std::string file = fuzz::textOf(data, size);
    const std::size_t tailStart =
        size - std::min<std::size_t>(size, kEndRecordSize + 0xFFFF + kZip64LocatorSize);

    ExistingArchive archive;
    std::optional<std::uint64_t> zip64End;
    if (!parseEnd(std::string_view(file).substr(tailStart), size, archive, zip64End)) return 0;
    VANTLE_FUZZ_CHECK(archive.fileSize == size && archive.endOffset < size);
    if (zip64End) {
        VANTLE_FUZZ_CHECK(*zip64End == archive.endOffset && *zip64End + kZip64EndRecordSize <= size);
        if (!parseZip64End(std::string_view(file).substr(*zip64End, kZip64EndRecordSize), archive)) return 0;
    }
    VANTLE_FUZZ_CHECK(archive.directoryOffset <= archive.endOffset);
    VANTLE_FUZZ_CHECK(archive.directorySize <= archive.endOffset - archive.directoryOffset);

    std::vector<ExistingEntry> entries;
    const std::string_view directory =
        std::string_view(file).substr(archive.directoryOffset, archive.directorySize);
    if (!parseCentralDirectory(directory, archive.entryCount, entries)) return 0;
    VANTLE_FUZZ_CHECK(entries.size() == archive.entryCount);
    std::size_t bytes = 0;
    for (const ExistingEntry& entry : entries) {
        VANTLE_FUZZ_CHECK(entry.centralHeader.size() >= kCentralHeaderSize + entry.name.size());
        VANTLE_FUZZ_CHECK(entry.centralHeader.compare(kCentralHeaderSize, entry.name.size(), entry.name) ==
                          0);
        bytes += entry.centralHeader.size();
    }
    VANTLE_FUZZ_CHECK(bytes <= archive.directorySize);
    return 0;
}
