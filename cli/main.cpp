// vantle-cli: the program's work without windows.

#include "cli/Cli.h"
#include "platform/HostPlatform.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    // `vantle-cli run B | head` must not end a run before its log is stamped.
    vantle::ignoreClosedOutput();
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    return vantle::runCli(arguments, vantle::hostExecutableFolder(), std::cout, std::cerr);
}
