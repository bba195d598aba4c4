// The `shoreline store` command: looks at and changes the stored settings from the shell.
//
//     shoreline store list              every key and its value, "KEY VALUE" per line, sorted by key; a key
//                                       is quoted as scenario scripts quote it (StoredSettings::quoteKey)
//     shoreline store get KEY           the value under KEY (0 when never written)
//     shoreline store set KEY VALUE     writes VALUE (a signed 32-bit decimal integer) and commits it with a
//                                       full sync
//
// `args` are the words after "store". The result is the process exit code: 0 on success, 1 when the
// write could not be saved, 2 for a malformed command or value (with a message on `err`).
#pragma once

#include <ostream>
#include <string>
#include <vector>

class StoredSettings;

/** 0 when `args` form a store command, else 2 with a message on `err`; touches no store. */
int checkStoreCommand(const std::vector<std::string>& args, std::ostream& err);
int runStoreCommand(StoredSettings& store, const std::vector<std::string>& args, std::ostream& out,
                    std::ostream& err);
