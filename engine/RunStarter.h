#pragma once

#include <optional>
#include <string>

namespace vantle {

/// The runner's entry: every run request, whoever makes it, goes through here. It returns at
/// once; the run happens later on the user-interface thread.
class IRunStarter {
public:
    virtual ~IRunStarter() = default;
    /// `taskRef` is a task name or, when it holds a backslash, the task file's full path;
    /// `drive` replaces a leading "USB" of the task's target folder (none: the run steps'
    /// placeholder does).
    virtual void StartRun(const std::string& taskRef, bool interactive, std::optional<char> drive) = 0;
};

/// Starts nothing: for those who only ask the scheduler what is due.
class NullRunStarter final : public IRunStarter {
public:
    void StartRun(const std::string&, bool, std::optional<char>) override {}
};

}  // namespace vantle
