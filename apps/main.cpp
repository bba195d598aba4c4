// The shoreline executable: see Cli.h for its commands.
#include <iostream>
#include <string>
#include <vector>

#include "apps/Cli.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return runShoreline(args, std::cout, std::cerr);
}
