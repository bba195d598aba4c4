// The `shoreline store` command: looks at and changes the stored settings from the shell.
//
//     shoreline store list              every key and its value, "KEY VALUE" per line, sorted by key
//     shoreline store get KEY           the value under KEY (0 when never written)
//     shoreline store set KEY VALUE     writes VALUE (a signed 32-bit decimal integer) and commits it
//
// `args` are the words after "store". The result is the process exit code: 0 on success, 1 when the
// write could not be saved, 2 for a malformed command or value (with a message on `err`).
#pragma once

#include <ostream>
#include <string>
#include <vector>

class StoredSettings;

int runStoreCommand(StoredSettings& store, const std::vector<std::string>& args, std::ostream& out,
                    std::ostream& err);
