// clipsynth: makes the game's sound clips and writes them as WAV files.
//
//     clipsynth                 writes every clip into the repository's content/audio/
//     clipsynth FOLDER          writes them into FOLDER instead (created when missing)
//
// The clips are made by ClipSynth from arithmetic alone; run this after changing a recipe there and commit
// the files it writes.
#include "platform/audio/ClipSynth.h"

#include <filesystem>
#include <iostream>

int main(int argc, char** argv) {
    if (argc > 2 || (argc == 2 && (std::string(argv[1]) == "-h" || std::string(argv[1]) == "--help"))) {
        std::cerr << "usage: clipsynth [FOLDER]\n";
        return 2;
    }
    const std::string folder = argc == 2 ? argv[1] : std::string(SHORELINE_CONTENT_DIR) + "/audio";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::string why;
    if (!ClipSynth::writeAll(folder, &why)) {
        std::cerr << "clipsynth: " << why << "\n";
        return 1;
    }
    for (const std::string& name : ClipSynth::names())
        std::cout << folder << "/" << name << ".wav\n";
    return 0;
}
