/*
 * mkdtemp picks the unique name and creates the folder in one step; the destructor deletes the
 * whole tree.
 */
#include "tests/store/StoreTestFolder.h"

#include <filesystem>
#include <stdexcept>
#include <stdlib.h>
#include <system_error>
#include <vector>

StoreTestFolder::StoreTestFolder() {
    const std::string pattern = (std::filesystem::temp_directory_path() / "shoreline-store-XXXXXX").string();
    // mkdtemp writes the final name over the X characters, so it needs a writable, zero-terminated
    // copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!::mkdtemp(buffer.data())) throw std::runtime_error("cannot make a temporary folder from " + pattern);
    path_ = buffer.data();
}

StoreTestFolder::~StoreTestFolder() {
    // With an error code a failed removal does not throw from the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}
