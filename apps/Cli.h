// The `shoreline` command line.
//
//     shoreline [--store PATH] [--seed N] [--content DIR] [--verbose] run SCRIPT...
//     shoreline [--content DIR] check
//     shoreline [--store PATH] store list | get KEY | set KEY VALUE | export FILE | import FILE
//     shoreline replay FILE
//     shoreline --help
//
// `args` are the words after the program name; the result is the exit code: 0 on success, 1 when a script
// fails, content has problems or the store cannot be used, 2 for a malformed command line or script.
#pragma once

#include <ostream>
#include <string>
#include <vector>

int runShoreline(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
