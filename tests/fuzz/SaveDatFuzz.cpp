// save.dat as the main window takes it at start-up: the values read, applied in file order, and
// a complete read written back and read again.
#include "app/SaveDat.h"
#include "platform/fakes/MemoryFileSystem.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vantle;
    const std::string path = saveDatPath("C:\\Vantle\\");
    MemoryFileSystem fs;
    fs.putFile(path, fuzz::textOf(data, size));

    const SaveDatValues read = readSaveDat(fs, path);
    VANTLE_FUZZ_CHECK(read.values.size() <= 6);
    VANTLE_FUZZ_CHECK(read.complete == (read.values.size() == 6));
    WindowState state;
    VANTLE_FUZZ_CHECK(applySaveDat(read, state) == read.values.size());
    if (read.complete) {
        VANTLE_FUZZ_CHECK(writeSaveDat(fs, path, state));
        const SaveDatValues again = readSaveDat(fs, path);
        VANTLE_FUZZ_CHECK(again.complete && again.values == read.values);
    }
    return 0;
}
