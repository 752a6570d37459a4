#pragma once

// Runs the built vantle-cli (VANTLE_CLI_PATH, set by the cli tests' CMake file) as a program.

#include "tests/support/ProgramFolder.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <string>

namespace vantle::test {

/// How a program ended: its exit code (-1 when it did not end normally) and what it printed.
struct CliOutcome {
    int code = -1;
    std::string out;
    std::string err;
};

/// Runs `program` with `arguments` and waits for it to end.
inline CliOutcome runProgram(const QStringList& arguments,
                             const QString& program = QStringLiteral(VANTLE_CLI_PATH))
{
    QProcess process;
    process.start(program, arguments);
    CliOutcome outcome;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) return outcome;
    outcome.code = process.exitCode();
    outcome.out = process.readAllStandardOutput().toStdString();
    outcome.err = process.readAllStandardError().toStdString();
    return outcome;
}

/// Runs vantle-cli on the program folder `folder`.
inline CliOutcome runCli(const TempProgramFolder& folder, QStringList arguments)
{
    arguments.prepend(QString::fromStdString(folder.host()));
    arguments.prepend(QStringLiteral("--program-folder"));
    return runProgram(arguments);
}

}  // namespace vantle::test
