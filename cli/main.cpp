// vantle-cli: the program's work without windows.

#include "cli/Cli.h"
#include "platform/HostPlatform.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const int code = vantle::runCli(arguments, vantle::hostExecutableFolder(), std::cout, std::cerr);
    std::cout.flush();
    return code;
}
