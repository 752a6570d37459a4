// vantle-cli verify NAME: the task's newest result against its source as it is now.

#include "cli/CliJson.h"
#include "cli/CliRun.h"

#include "app/TaskFiles.h"
#include "engine/ResultCheck.h"
#include "platform/DateTime.h"

#include <ostream>

namespace vantle {

namespace {

// With no differences the text reads "R: whole and matching its source, 12 checked". Otherwise it
// reads "R: 12 checked, 10 equal, 2 differences", with "difference" for exactly one. R is the
// result's text.
std::string summaryText(const ResultCheck& check)
{
    const std::size_t differences = check.differences.size();
    if (differences == 0)
        return check.result + ": whole and matching its source, " + std::to_string(check.checked) +
               " checked";
    return check.result + ": " + std::to_string(check.checked) + " checked, " + std::to_string(check.equal) +
           " equal, " + std::to_string(differences) + (differences == 1 ? " difference" : " differences");
}

QJsonObject checkDocument(const std::string& name, const ResultCheck& check, std::optional<char> drive,
                          const std::string& error, int code)
{
    QJsonArray differences;
    for (const ResultDifference& difference : check.differences)
        differences.append(QJsonObject{{"kind", differenceWord(difference.kind)},
                                       {"source", jsonTextOrNull(difference.source)},
                                       {"result", jsonTextOrNull(difference.result)},
                                       {"detail", jsonText(difference.detail)}});
    // Mode and source are null unless the task was loaded, and empty result or noResult texts
    // become null.
    const bool loaded = check.loaded;
    const QJsonValue null(QJsonValue::Null);
    return QJsonObject{
        {"task", jsonText(name)},
        {"drive", jsonDrive(drive)},
        {"loaded", loaded},
        {"mode", loaded ? QJsonValue(modeWord(check.mode)) : null},
        {"source", loaded ? jsonText(check.source) : null},
        {"result", jsonTextOrNull(check.result)},
        {"noResult", jsonTextOrNull(check.noResult)},
        {"checked", static_cast<qint64>(check.checked)},
        {"equal", static_cast<qint64>(check.equal)},
        {"matches", check.matches()},
        {"differences", differences},
        {"error", jsonTextOrNull(error)},
        {"exitCode", code},
    };
}

}  // namespace

int verifyCommand(CliContext& context, const std::vector<std::string>& arguments)
{
    // verify takes no --dry-run, so that flag is a usage error here.
    const std::optional<TaskArguments> task = parseTaskArguments(arguments, false);
    if (!task) return kUsageError;
    const std::optional<std::vector<std::optional<char>>> drives = taskDrives(context, *task);
    if (!drives) {
        if (context.json)
            printJson(context.out,
                      checkDocument(task->name, ResultCheck(), std::nullopt,
                                    "the task's USB storage or bind file is missing", kExitFailed));
        return kExitFailed;
    }
    // One result is checked: the one on the first drive that a run would use.
    const std::optional<char> drive = drives->front();
    SystemClock clock;
    const ResultCheck check =
        checkResult(context.readOnlyFs, clock, RegionalFormats::system(), context.programFolder,
                    taskFilePath(context.programFolder, task->name), drive);
    // The exit code depends only on matches(); the error chosen below only adds a message.
    const int code = check.matches() ? kExitOk : kExitFailed;
    std::string error;
    // Not being loaded takes precedence. A loaded task with no result has nothing to check, for
    // the reason in noResult.
    if (!check.loaded)
        error = "the task \"" + task->name + "\" could not be loaded";
    else if (check.result.empty())
        error = "nothing to check: " + check.noResult;
    if (!error.empty()) context.err << "vantle-cli: " << error << '\n';

    if (context.json) {
        printJson(context.out, checkDocument(task->name, check, drive, error, code));
        return code;
    }
    // Without a result, text mode prints only the error on standard error.
    if (check.result.empty()) return code;
    for (const ResultDifference& difference : check.differences) {
        // Each line shows the kind, the source path (or the result path when there is no source),
        // and the detail, separated by tabs.
        context.out << differenceWord(difference.kind) << '\t'
                    << (difference.source.empty() ? difference.result : difference.source) << '\t'
                    << difference.detail << '\n';
    }
    context.out << summaryText(check) << '\n';
    return code;
}

}  // namespace vantle
