// AssetCheck: every asset a scene names, read and decoded the way the game reads it, for `shoreline check`:
// height fields (PNG and raw .r16, for the collider and for the renderer), the pictures of materials and
// sprites, meshes, fonts, and the sound clips asked for while the scene loaded. The game itself draws a
// placeholder for an asset that does not decode (a box, a flat plane, a checkerboard, box glyphs) and plays
// nothing for a clip; the check says which file and why, so that broken content is never called fine.
//
//     AssetCheck assets(engine);
//     scenes.load(3);
//     assets.checkRunningScene("content/scenes/levels/Level3.json", problems);
//
//     content/scenes/levels/Level3.json: /Beach: TerrainCollider.heightsFile: content/heightfields/beach.png:
//     does not decode (bad zlib header)
//
// An asset is read once however many scenes name it; a broken one is reported where it is first named.
#pragma once

#include <set>
#include <string>
#include <vector>

class Engine;
class Behaviour;

class AssetCheck {
public:
    explicit AssetCheck(Engine& engine);

    /**
     * Reads each asset named by the running scene, the objects kept across scenes and the templates loaded so
     * far that was not read before; `file` names the scene in the lines added to `problems`. Returns the
     * number of assets that did not read.
     */
    int checkRunningScene(const std::string& file, std::vector<std::string>& problems);

private:
    /** Reads `asset` (a content path) with `read` unless done before; a failure becomes one line. */
    template <class Read>
    void once(const std::string& asset, const Behaviour& by, const char* field, Read read);

    Engine& engine_;
    std::set<std::string> seen_;
    std::string file_;
    std::vector<std::string>* problems_ = nullptr;
    int broken_ = 0;
};
