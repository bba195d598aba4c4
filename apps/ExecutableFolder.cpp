/*
 * Reads the Linux link /proc/self/exe; a failed read gives an empty path, not an exception.
 */
#include "apps/ExecutableFolder.h"

std::filesystem::path executableFolder() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
}
