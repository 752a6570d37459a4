#pragma once

#include <string>

namespace vantle {

class IFileSystem;

/// The name the new task dialog proposes: "Task" followed by the first n (0, 1, 2, ...) for which
/// the program folder's Task folder holds no file "Task<n>.tsk".
std::string proposedTaskName(const IFileSystem& fs, const std::string& programFolder);

/// What is wrong with a new task's name as typed: the forbidden-character message when it holds
/// a double quote or one of \ / : * ? < > |, the empty-name message when it is empty, and an
/// empty text when it can name a task (blanks and dots included).
std::string taskNameProblem(const std::string& name);

}  // namespace vantle
