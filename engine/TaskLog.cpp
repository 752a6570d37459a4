#include "engine/TaskLog.h"

#include "formats/TaskFormat.h"

#include "platform/FileSystem.h"
#include "platform/LineFile.h"
#include "platform/Values.h"

#include <algorithm>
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

bool TaskLog::FlushLog(const std::string& logPath, const std::vector<std::string>& entries)
{
    if (!m_fs.fileExists(logPath))
        return writeLineFile(m_fs, logPath, entries);
    std::vector<std::string> lines;
    if (!readLineFile(m_fs, logPath, lines))
        return false;
    lines.insert(lines.end(), entries.begin(), entries.end());
    lines.emplace_back("\n");
    return writeLineFile(m_fs, logPath, lines);
}

StampResult TaskLog::StampLogHeader(const std::string& logPath, bool silent)
{
    std::string text;
    if (!m_fs.readFile(logPath, text))
        return {false, "Cannot open the log file \"" + logPath + "\"."};

    // The header is read by the line rules; the records after it keep their bytes, so the newest
    // record keeps the line feeds inside its entries until the next run's flush rewrites it.
    const std::size_t end = std::min(text.find('\0'), text.size());
    std::vector<std::string> header;
    std::size_t pos = 0;
    while (header.size() < LogHeader::Lines && pos < end) {
        const std::size_t brk = text.find_first_of("\r\n", pos);
        if (brk == std::string::npos || brk >= end) {
            header.push_back(text.substr(pos, end - pos));
            pos = end;
            break;
        }
        header.push_back(text.substr(pos, brk - pos));
        pos = brk + ((text[brk] == '\r' && brk + 1 < end && text[brk + 1] == '\n') ? 2 : 1);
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
    if (!m_fs.writeFile(logPath, joinLines(header) + text.substr(pos, end - pos)))
        return {false, "Cannot write the log file \"" + logPath + "\"."};
    return {true, {}};
}

}  // namespace vantle
