#include "engine/TaskLog.h"

#include "formats/TaskFormat.h"

#include "platform/FileSystem.h"
#include "platform/LineFile.h"
#include "platform/Values.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace vantle {

TaskLog::TaskLog(IFileSystem& fs, const IClock& clock, RegionalFormats formats)
    : m_fs(fs), m_clock(clock), m_formats(std::move(formats))
{
}

std::string TaskLog::logPathFor(const std::string& programFolder, const std::string& taskFile)
{
    std::string folder = programFolder;
    if (!folder.empty() && folder.back() != '\\')
        folder += '\\';
    return logFilePath(folder, taskNameOfFile(taskFile));
}

namespace {

constexpr std::size_t kReadBlock = std::size_t{1} << 20;

/// The end of a log's settled start and the bytes after it, read in blocks. The settled start
/// is the longest start of the file made of whole lines that each end with CR LF, with no other
/// CR, LF or zero byte: the part that normalising the file to CR LF lines leaves as it is. Only
/// the newest record, written with the line feeds inside its entries, lies beyond it as a rule.
struct LogTail {
    std::uint64_t settledEnd = 0;
    std::string rest;  ///< the bytes from settledEnd to the end of the file
};

bool readLogTail(const IFileSystem& fs, const std::string& path, LogTail& out)
{
    auto in = fs.openRead(path);
    if (!in)
        return false;
    bool settling = true;
    std::size_t scanned = 0;  // bytes of out.rest known to continue the settled start
    std::string block(kReadBlock, '\0');
    for (;;) {
        const std::int64_t got = in->read(block.data(), block.size());
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        out.rest.append(block.data(), static_cast<std::size_t>(got));
        if (!settling)
            continue;
        std::size_t lineEnd = 0;  // where the last whole CR LF line of out.rest ends
        std::size_t i = scanned;
        for (; i < out.rest.size(); ++i) {
            const char c = out.rest[i];
            if (c != '\r' && c != '\n' && c != '\0')
                continue;
            if (c == '\r' && i + 1 == out.rest.size())
                break;  // the next block tells what follows
            if (c != '\r' || out.rest[i + 1] != '\n') {
                settling = false;
                break;
            }
            lineEnd = ++i + 1;
        }
        out.settledEnd += lineEnd;
        out.rest.erase(0, lineEnd);
        scanned = i - lineEnd;
    }
}

}  // namespace

bool TaskLog::FlushLog(const std::string& logPath, const std::vector<std::string>& entries)
{
    if (!m_fs.fileExists(logPath))
        return writeLineFile(m_fs, logPath, entries);
    // Normalising the whole file changes nothing in its settled start: only what follows it is
    // rewritten, with the new record after it.
    LogTail tail;
    if (!m_fs.finishReplacement(logPath) || !readLogTail(m_fs, logPath, tail))
        return false;
    const std::uint64_t oldLength = tail.rest.size();
    std::vector<std::string> lines = splitLines(tail.rest);
    tail.rest.clear();
    lines.insert(lines.end(), entries.begin(), entries.end());
    lines.emplace_back("\n");
    return m_fs.replaceBytes(logPath, tail.settledEnd, oldLength, joinLines(lines));
}

StampResult TaskLog::StampLogHeader(const std::string& logPath, bool silent)
{
    // The header is read by the line rules; the records after it keep their bytes, so the newest
    // record keeps the line feeds inside its entries until the next run's flush rewrites it. A
    // zero byte ends the text: what follows it is dropped.
    std::vector<std::string> header;
    std::uint64_t headerEnd = 0;  // where the records begin
    bool zeroByte = false;
    {
        auto in = m_fs.finishReplacement(logPath) ? m_fs.openRead(logPath) : nullptr;
        if (!in)
            return {false, "Cannot open the log file \"" + logPath + "\"."};
        std::string text;  // the bytes not yet parsed into the header
        std::string block(kReadBlock, '\0');
        bool ended = false;
        while (!ended && !zeroByte) {
            const std::int64_t got = in->read(block.data(), block.size());
            if (got < 0)
                return {false, "Cannot open the log file \"" + logPath + "\"."};
            ended = got == 0;
            const std::string_view bytes(block.data(), static_cast<std::size_t>(got));
            const std::size_t zero = bytes.find('\0');
            zeroByte = zero != std::string_view::npos;
            if (header.size() < LogHeader::Lines)
                text.append(bytes.substr(0, zero));
            // Header lines, each once its break is known (a CR may be the first of a CR LF).
            std::size_t pos = 0;
            while (header.size() < LogHeader::Lines) {
                const std::size_t brk = text.find_first_of("\r\n", pos);
                const bool last = ended || zeroByte;
                if (brk == std::string::npos || (text[brk] == '\r' && brk + 1 == text.size() && !last)) {
                    if (last && pos < text.size()) {
                        header.push_back(text.substr(pos));
                        pos = text.size();
                    }
                    break;
                }
                header.push_back(text.substr(pos, brk - pos));
                pos = brk + ((text[brk] == '\r' && brk + 1 < text.size() && text[brk + 1] == '\n') ? 2 : 1);
            }
            headerEnd += pos;
            text.erase(0, pos);
            if (header.size() == LogHeader::Lines)
                text.clear();
        }
    }
    if (header.size() < LogHeader::Lines)
        return {false, "The log file \"" + logPath + "\" has no run counter: it holds " +
                           std::to_string(header.size()) + " lines instead of at least 5."};
    std::string& counter = header[LogHeader::RunCounterLine];
    const std::optional<int> runs = parseInt(counter);
    if (!runs)
        return {false, "'" + counter + "' is not a valid run counter in the log file \"" + logPath + "\"."};

    const std::string now = dateTimeText(m_clock.now(), m_formats);
    counter = std::to_string(static_cast<long long>(*runs) + 1);
    header[LogHeader::LastOperateLine] = std::string(LogHeader::LastOperatePrefix) + now;
    if (silent)
        header[LogHeader::LastAutomaticLine] = std::string(LogHeader::LastAutomaticPrefix) + now;
    bool written = false;
    if (!zeroByte) {
        // A header of the same length is written in place; another one moves the records.
        written = m_fs.replaceBytes(logPath, 0, headerEnd, joinLines(header));
    } else {
        std::string text;
        written = m_fs.readFile(logPath, text) && headerEnd <= text.size();
        if (written) {
            const std::size_t end = text.find('\0');
            written = m_fs.writeFile(logPath, joinLines(header) + text.substr(headerEnd, end - headerEnd));
        }
    }
    if (!written)
        return {false, "Cannot write the log file \"" + logPath + "\"."};
    return {true, {}};
}

}  // namespace vantle
