// The folder of the running shoreline executable, from which the game finds its parts: its content and
// its windowed module lie beside it in the build tree, or in ../share/shoreline and ../lib/shoreline when
// installed, so a moved or installed game finds them wherever it is.
#pragma once

#include <filesystem>

/** The executable's own folder; empty when the system does not say. */
std::filesystem::path executableFolder();
