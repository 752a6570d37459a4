#include "engine/TaskLog.h"

#include "formats/TaskFormat.h"

#include "platform/FileSystem.h"
#include "platform/LineFile.h"
#include "platform/Values.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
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

/// Text made into CR LF lines as it comes, as joinLines(splitLines(text)) makes it at once: every
/// CR LF, lone CR or lone LF becomes CR LF, a last line without a break gets one, and a zero byte
/// ends the text.
class LineNormaliser {
public:
    explicit LineNormaliser(std::string& out) : m_out(out) {}

    void add(std::string_view bytes)
    {
        for (const char c : bytes) {
            if (m_ended)
                return;
            if (c == '\0') {
                m_ended = true;
            } else if (c == '\n' && m_afterCr) {
                m_afterCr = false;  // the second half of a CR LF, already written
            } else if (c == '\r' || c == '\n') {
                m_out += "\r\n";
                m_afterCr = c == '\r';
                m_lineOpen = false;
            } else {
                m_out += c;
                m_afterCr = false;
                m_lineOpen = true;
            }
        }
    }

    void finish()
    {
        if (m_lineOpen)
            m_out += "\r\n";
        m_lineOpen = false;
    }

private:
    std::string& m_out;
    bool m_ended = false;
    bool m_afterCr = false;
    bool m_lineOpen = false;
};

}  // namespace

bool TaskLog::FlushLog(const std::string& logPath, const std::vector<std::string>& entries)
{
    if (!m_fs.fileExists(logPath))
        return writeLineFile(m_fs, logPath, entries);
    // Making the whole file into CR LF lines changes nothing in its settled start: the longest
    // start made of whole lines that each end with CR LF, with no other CR, LF or zero byte. Only
    // what follows it is rewritten (the newest record, with the line feeds inside its entries, as
    // a rule), a block at a time, and the new record after it.
    if (!m_fs.finishReplacement(logPath))
        return false;
    auto in = m_fs.openRead(logPath);
    if (!in)
        return false;
    std::string block(kReadBlock, '\0');
    std::uint64_t settledEnd = 0;
    std::string pending;      // the bytes after the last whole CR LF line read so far
    std::size_t scanned = 0;  // bytes of `pending` known to continue the settled start
    bool settling = true;
    bool ended = false;
    while (settling) {
        const std::int64_t got = in->read(block.data(), block.size());
        if (got < 0)
            return false;
        if (got == 0) {
            ended = true;
            break;
        }
        pending.append(block.data(), static_cast<std::size_t>(got));
        std::size_t lineEnd = 0;  // where the last whole CR LF line of `pending` ends
        std::size_t i = scanned;
        for (; i < pending.size(); ++i) {
            const char c = pending[i];
            if (c != '\r' && c != '\n' && c != '\0')
                continue;
            if (c == '\r' && i + 1 == pending.size())
                break;  // the next block tells what follows
            if (c != '\r' || pending[i + 1] != '\n') {
                settling = false;
                break;
            }
            lineEnd = ++i + 1;
        }
        settledEnd += lineEnd;
        pending.erase(0, lineEnd);
        scanned = i - lineEnd;
    }

    auto out = m_fs.replaceTail(logPath, settledEnd);
    if (!out)
        return false;
    std::string lines;  // on their way to `out`
    LineNormaliser normaliser(lines);
    const auto pass = [&](bool all) {
        if (lines.size() < kReadBlock && !(all && !lines.empty()))
            return true;
        const bool written = out->write(lines.data(), lines.size());
        lines.clear();
        return written;
    };
    normaliser.add(pending);
    pending = {};
    while (!ended) {
        const std::int64_t got = in->read(block.data(), block.size());
        if (got < 0)
            return false;
        ended = got == 0;
        normaliser.add(std::string_view(block.data(), static_cast<std::size_t>(got)));
        if (!pass(false))
            return false;
    }
    normaliser.finish();
    for (const std::string& entry : entries) {
        lines.append(entry).append("\r\n");
        if (!pass(false))
            return false;
    }
    lines += "\n\r\n";
    return pass(true) && out->commit();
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
