#pragma once

#include "platform/FileSystem.h"
#include "tests/support/HostFolder.h"

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace vantle::test {

/// A fresh host folder under $TMPDIR, removed with everything in it.
class ScratchFolder : public TempHostFolder {
public:
    ScratchFolder() : TempHostFolder("vantle-zip") {}
};

inline std::string randomBytes(std::size_t size, std::uint32_t seed)
{
    std::mt19937 engine(seed);
    std::string data(size, '\0');
    for (char& c : data)
        c = static_cast<char>(engine() & 0xFF);
    return data;
}

/// Text that deflates well but not trivially: numbered lines of varied words.
inline std::string textBytes(std::size_t size, std::uint32_t seed = 7)
{
    static const char* const words[] = {"backup", "folder", "archive", "sync", "target", "source",
                                        "entry", "deflate", "window", "task", "schedule", "drive"};
    std::mt19937 engine(seed);
    std::string text;
    for (int line = 0; text.size() < size; ++line) {
        text += std::to_string(line) + ":";
        for (int w = 0; w < 9; ++w)
            text += std::string(" ") + words[engine() % 12];
        text += "\r\n";
    }
    text.resize(size);
    return text;
}

/// Little-endian field of `bytes` at `offset`.
inline std::uint64_t field(const std::string& bytes, std::size_t offset, int size)
{
    std::uint64_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes.at(offset + static_cast<std::size_t>(i)));
    return value;
}

/// One entry of an archive as its records state it (classic layout only).
struct ParsedEntry {
    std::string name;
    std::uint64_t centralOffset = 0;  ///< where its central header begins
    std::uint64_t localOffset = 0;
    std::uint16_t madeBy = 0, centralNeeded = 0, centralFlags = 0, centralMethod = 0;
    std::uint16_t localNeeded = 0, localFlags = 0, localMethod = 0;
    std::uint16_t time = 0, date = 0;
    std::uint32_t crc = 0, localCrc = 0;
    std::uint64_t compressed = 0, uncompressed = 0, localCompressed = 0, localUncompressed = 0;
    std::uint32_t externalAttributes = 0;
    std::uint64_t localExtraLength = 0, centralExtraLength = 0;
    std::uint64_t dataOffset = 0;  ///< first byte after the local header
};

struct ParsedArchive {
    bool ok = false;
    std::uint64_t directoryOffset = 0, directorySize = 0, entryCount = 0;
    std::string comment;
    std::vector<ParsedEntry> entries;
};

/// Reads an archive's records with the test's own eyes: end record at the very end (the
/// comment must reach the end of the file), central directory, local headers.
inline ParsedArchive parseArchive(const std::string& bytes)
{
    ParsedArchive out;
    if (bytes.size() < 22)
        return out;
    std::size_t end = bytes.size() - 22;
    while (field(bytes, end, 4) != 0x06054B50 || end + 22 + field(bytes, end + 20, 2) != bytes.size()) {
        if (end == 0)
            return out;
        --end;
    }
    out.entryCount = field(bytes, end + 10, 2);
    out.directorySize = field(bytes, end + 12, 4);
    out.directoryOffset = field(bytes, end + 16, 4);
    out.comment = bytes.substr(end + 22);
    std::size_t pos = out.directoryOffset;
    for (std::uint64_t i = 0; i < out.entryCount; ++i) {
        if (field(bytes, pos, 4) != 0x02014B50)
            return out;
        ParsedEntry e;
        e.centralOffset = pos;
        e.madeBy = static_cast<std::uint16_t>(field(bytes, pos + 4, 2));
        e.centralNeeded = static_cast<std::uint16_t>(field(bytes, pos + 6, 2));
        e.centralFlags = static_cast<std::uint16_t>(field(bytes, pos + 8, 2));
        e.centralMethod = static_cast<std::uint16_t>(field(bytes, pos + 10, 2));
        e.time = static_cast<std::uint16_t>(field(bytes, pos + 12, 2));
        e.date = static_cast<std::uint16_t>(field(bytes, pos + 14, 2));
        e.crc = static_cast<std::uint32_t>(field(bytes, pos + 16, 4));
        e.compressed = field(bytes, pos + 20, 4);
        e.uncompressed = field(bytes, pos + 24, 4);
        const std::size_t nameLength = field(bytes, pos + 28, 2);
        e.centralExtraLength = field(bytes, pos + 30, 2);
        const std::size_t commentLength = field(bytes, pos + 32, 2);
        e.externalAttributes = static_cast<std::uint32_t>(field(bytes, pos + 38, 4));
        e.localOffset = field(bytes, pos + 42, 4);
        e.name = bytes.substr(pos + 46, nameLength);
        pos += 46 + nameLength + e.centralExtraLength + commentLength;

        const std::size_t local = e.localOffset;
        if (field(bytes, local, 4) != 0x04034B50)
            return out;
        e.localNeeded = static_cast<std::uint16_t>(field(bytes, local + 4, 2));
        e.localFlags = static_cast<std::uint16_t>(field(bytes, local + 6, 2));
        e.localMethod = static_cast<std::uint16_t>(field(bytes, local + 8, 2));
        e.localCrc = static_cast<std::uint32_t>(field(bytes, local + 14, 4));
        e.localCompressed = field(bytes, local + 18, 4);
        e.localUncompressed = field(bytes, local + 22, 4);
        e.localExtraLength = field(bytes, local + 28, 2);
        e.dataOffset = local + 30 + field(bytes, local + 26, 2) + e.localExtraLength;
        out.entries.push_back(e);
    }
    out.ok = pos == out.directoryOffset + out.directorySize;
    return out;
}

struct CommandResult {
    int exitCode = -1;
    std::string output;
};

/// Runs a shell command, output and errors together.
inline CommandResult runCommand(const std::string& command)
{
    CommandResult result;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return result;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.output.append(buffer, n);
    const int status = ::pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

inline std::string shellQuote(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

/// What the independent readers say of an archive: Info-ZIP's unzip, 7-Zip and Python's
/// zipfile each test every entry (with `password` when it is not empty), and zipfile also
/// compares every entry's data with the file under `root` that its name points at: the name's
/// own bytes (UTF-8 where the name flag says so), each U+F05C a backslash of the host name.
/// Empty when all of them accept it.
inline std::string readersComplaints(const std::string& archive, const std::string& password,
                                     const std::string& root, std::size_t expectedEntries)
{
    std::string complaints;
    const std::string quoted = shellQuote(archive);
    const CommandResult unzip =
        runCommand("unzip -t " + (password.empty() ? std::string() : "-P " + shellQuote(password) + " ") + quoted);
    if (unzip.exitCode != 0)
        complaints += "unzip -t failed:\n" + unzip.output;
    const CommandResult sevenZip =
        runCommand("7z t -bd " + (password.empty() ? std::string() : "-p" + shellQuote(password) + " ") + quoted);
    if (sevenZip.exitCode != 0)
        complaints += "7z t failed:\n" + sevenZip.output;
    static const char* const script = R"PY(
import os, sys, zipfile
path, pwd, root, expected = sys.argv[1], sys.argv[2], os.fsencode(sys.argv[3]), int(sys.argv[4])
with zipfile.ZipFile(path) as z:
    if pwd:
        z.setpassword(pwd.encode())
    bad = z.testzip()
    if bad is not None:
        sys.exit("bad entry " + bad)
    infos = z.infolist()
    if len(infos) != expected:
        sys.exit("%d entries, expected %d" % (len(infos), expected))
    for info in infos:
        raw = info.filename.encode("utf-8" if info.flag_bits & 0x800 else "cp437")
        with open(root + b"/" + raw.replace(b"\xef\x81\x9c", b"\\"), "rb") as f:
            if z.read(info) != f.read():
                sys.exit("data differ: %r" % raw)
)PY";
    const CommandResult python = runCommand("python3 -c " + shellQuote(script) + " " + quoted + " "
                                            + shellQuote(password) + " " + shellQuote(root) + " "
                                            + std::to_string(expectedEntries));
    if (python.exitCode != 0)
        complaints += "python zipfile failed:\n" + python.output;
    return complaints;
}

}  // namespace vantle::test
