// ClipSynth: makes the game's sound clips from arithmetic alone (sine partials, chirps, seeded noise), so
// that no sound in the game comes from outside. The tools/clipsynth program writes them into content/audio/,
// where they are committed; a test makes them again and checks that the committed files match byte for byte.
//
// Every clip is 16-bit mono PCM at 22050 Hz in a plain WAV file:
//   enginehum       1 s loop of a low motor hum (every partial a whole number of cycles, so it loops cleanly)
//   checkpointclip  bell chime of a checkpoint pass
//   celebration     rising fanfare of a level clear
//   buy             two-note coin sound of a purchase
//   refusal         low falling buzz of a refused purchase
//   click           short tick of a button
//   splash          noise burst of water
//   jump            rising sweep of a jet-ski take-off
//   landing         low thud of a landing
//
//     std::string why;
//     if (!ClipSynth::writeAll("content/audio", &why)) std::cerr << why << "\n";
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class ClipSynth {
public:
    static constexpr int sampleRate = 22050;

    /** The names of the clips, in the order above. */
    static const std::vector<std::string>& names();
    /** The samples of clip `name`; empty for an unknown name. */
    static std::vector<std::int16_t> synthesise(std::string_view name);
    /** A complete WAV file (RIFF, PCM, 16-bit, mono) holding `samples`. */
    static std::vector<std::uint8_t> encodeWav(const std::vector<std::int16_t>& samples, int rate);
    /** Writes NAME.wav for every clip into `folder` (which must exist); false with the reason on failure. */
    static bool writeAll(const std::string& folder, std::string* error = nullptr);
};
