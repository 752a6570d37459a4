// Naming a new task: the proposal and the checks of a typed name.

#include "tasks/NewTaskName.h"

#include "TaskTestSupport.h"

#include <gtest/gtest.h>

namespace vantle {
namespace {

TEST(NewTaskName, ProposalIsTheFirstFreeTaskNumber)
{
    struct Case {
        const char* what;
        std::vector<std::string> present;
        std::string proposal;
    };
    const Case cases[] = {
        {"empty task folder", {}, "Task0"},
        {"Task0, Task1 and Task3 present", {"Task0.tsk", "Task1.tsk", "Task3.tsk"}, "Task2"},
        {"other tasks only", {"Docs.tsk", "Task.tsk", "Task00.tsk", "task0.tsk"}, "Task0"},
        {"a log does not take the name", {"../Log/Task0.log"}, "Task0"},
        {"ten taken",
         {"Task0.tsk", "Task1.tsk", "Task2.tsk", "Task3.tsk", "Task4.tsk", "Task5.tsk", "Task6.tsk",
          "Task7.tsk", "Task8.tsk", "Task9.tsk"},
         "Task10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::ProgramFolder folder;
        // Each file lands below the folder's Task subfolder, so "../Log/Task0.log" ends up in the
        // Log folder beside it. Only .tsk files in Task can take a name; the log leaves the
        // proposal at Task0.
        for (const auto& name : c.present) folder.put("Task/" + name, "00\r\n");
        EXPECT_EQ(proposedTaskName(folder.fs(), folder.windowsFolder()), c.proposal);
    }
}

TEST(NewTaskName, ForbiddenCharactersAndTheEmptyName)
{
    // The message is compared exactly, newline and the two blanks of indentation included, so any
    // change to its wording must be made here too.
    const std::string forbidden = "Task name can't include such char:\n  / \\ : * ? < > | \"";
    struct Case {
        std::string name;
        std::string problem;
    };
    const Case cases[] = {
        {"Docs?", forbidden},
        {"a/b", forbidden},
        {"a\\b", forbidden},
        {"C:", forbidden},
        {"*", forbidden},
        {"<x>", forbidden},
        {"a|b", forbidden},
        {"say \"hi\"", forbidden},
        {"", "There is no name can be used!"},
        // Anything else names a task: blanks only, dots, other punctuation.
        {"   ", ""},
        {"my.data", ""},
        {"Backup (old) #2 & more", ""},
        {"..", ""},
    };
    // An empty result means the name is usable. "C:" fails only for its colon, while a blank-only
    // name and ".." pass, so the check looks at single characters and at emptiness.
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.name + "\"");
        EXPECT_EQ(taskNameProblem(c.name), c.problem);
    }
}

}  // namespace
}  // namespace vantle
