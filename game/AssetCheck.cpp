/*
 * Collects the objects of the running scene, the kept scene and the templates, picks a reader for
 * each asset by the type of the behaviour that names it, and turns each failed read into one line.
 * The readers are small functions handed to `once`, which runs them only for an asset not met
 * before. The set of assets met lasts as long as the checker, while the file name, the list of
 * problems and the count belong to a single call.
 */
#include "game/AssetCheck.h"

#include "platform/audio/Audio.h"
#include "platform/content/ImageLimits.h"
#include "platform/core/ContentReader.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/heightfield/HeightGrid.h"
#include "platform/physics/TerrainCollider.h"
#include "platform/render/GltfCheck.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/TrueTypeCheck.h"

#include <fmt/format.h>

AssetCheck::AssetCheck(Engine& engine) : engine_(engine) {}

template <class Read>
void AssetCheck::once(const std::string& asset, const Behaviour& by, const char* field, Read read) {
    // The name is recorded before the read, so a broken asset counts as met too and is not read or
    // reported again.
    if (!seen_.insert(asset).second) return;
    std::string why;
    if (read(why)) return;
    problems_->push_back(
        fmt::format("{}: {}: {}.{}: {}", file_, by.object().path(), by.typeName(), field, why));
    ++broken_;
}

// The count covers this call alone: a scene whose broken assets were all reported under earlier
// scenes returns 0.
int AssetCheck::checkRunningScene(const std::string& file, std::vector<std::string>& problems) {
    file_ = file;
    problems_ = &problems;
    broken_ = 0;
    const ContentReader& content = engine_.content();
    // Reads a picture, a mesh or a font; `decode` judges the bytes.
    const auto readAsset = [&content](const std::string& path, auto decode) {
        return [&content, path, decode](std::string& why) {
            std::string bytes;
            // A path refused by the first test is not read, which leaves `why` empty as `once`
            // passed it; the line below then supplies the reason. A reason given by the read
            // itself is kept.
            if (!ContentReader::isContentPath(path) || !content.readText(path, bytes, why)) {
                if (why.empty()) why = fmt::format("\"{}\" is not a path inside the content folder", path);
                return false;
            }
            if (decode(bytes, why)) return true;
            why = content.displayName(path) + ": " + why;
            return false;
        };
    };
    const auto picture = [](const std::string& bytes, std::string& why) {
        return checkImageDecodes(bytes, why);
    };
    const auto font = [](const std::string& bytes, std::string& why) { return checkTrueType(bytes, why); };
    const auto heights = [&content](const std::string& path, int columns) {
        return [&content, path, columns](std::string& why) {
            // The grid is only there to be filled; the verdict is what counts, and the heights are
            // dropped on return.
            HeightGrid grid;
            return readHeightGrid(content, path, columns, grid, why);
        };
    };
    const auto mesh = [&content](const std::string& name) {
        return [&content, name](std::string& why) {
            // The first file that exists decides: with both a .glb and a .gltf present, the .glb
            // is read and its failure stands even if the other would load.
            for (const char* ext : {".glb", ".gltf"})
                if (const std::string path = "meshes/" + name + ext; content.exists(path)) {
                    tinygltf::Model model;
                    return readGltfModel(content, path, model, why);
                }
            why = fmt::format("no mesh \"{}\" (meshes/{}.glb or .gltf)", name, name);
            return false;
        };
    };

    std::vector<SceneObject*> objects;
    engine_.activeScene().collectObjects(objects);
    engine_.keptScene().collectObjects(objects);
    engine_.templates().collectObjects(objects);
    for (SceneObject* o : objects)
        for (const auto& b : o->behaviours()) {
            if (const auto* t = dynamic_cast<const TerrainCollider*>(b.get()); t && !t->heightsFile.empty()) {
                once(t->heightsFile, *t, "heightsFile", heights(t->heightsFile, t->columns));
            } else if (const auto* r = dynamic_cast<const MeshRenderer*>(b.get())) {
                // A height field renderer beside a collider that names a heights file is passed
                // over, because that file is read through the collider's own branch.
                const TerrainCollider* terrain = o->get<TerrainCollider>();
                if (r->mesh == MeshKind::Heightfield && !r->meshName.empty() &&
                    !(terrain && !terrain->heightsFile.empty())) {
                    const std::string path = "heightfields/" + r->meshName + ".png";
                    once(path, *r, "meshName", heights(path, 0));
                } else if (r->mesh == MeshKind::Named && !r->meshName.empty()) {
                    // The key has no file extension and is the same for skinned renderers, so a
                    // mesh used by both kinds is read once.
                    once("meshes/" + r->meshName, *r, "meshName", mesh(r->meshName));
                }
            } else if (const auto* s = dynamic_cast<const SkinnedMeshRenderer*>(b.get());
                       s && !s->meshName.empty()) {
                once("meshes/" + s->meshName, *s, "meshName", mesh(s->meshName));
            } else if (const auto* i = dynamic_cast<const Image*>(b.get()); i && i->sprite) {
                // A sprite declared in sprites.json only has no picture file: it draws as its placeholder.
                const SpriteAsset* asset = i->sprite.asset();
                const std::string path = "sprites/" + asset->name + ".png";
                if (content.exists(path)) once(path, *i, "sprite", readAsset(path, picture));
            } else if (const auto* x = dynamic_cast<const Text*>(b.get()); x && !x->font.empty()) {
                const std::string path = "fonts/" + x->font + ".ttf";
                once(path, *x, "font", readAsset(path, font));
            }
            // This test stands outside the chain above because a renderer can name a mesh and a
            // material, and both need reading.
            if (const auto* r = dynamic_cast<const Renderer*>(b.get()))
                if (const MaterialHandle& m = r->sharedMaterial(); m && !m->texture.empty()) {
                    const std::string path = "textures/" + m->texture + ".png";
                    once(path, *r, "material", readAsset(path, picture));
                }
        }
    // Clips are asked for by name while a scene loads and plays; each that did not load is named once.
    for (const auto& [name, why] : engine_.service<Audio>().clipProblems())
        if (seen_.insert("audio/" + name).second) {
            // The line names no object, since the list gives just the clip's name and the reason.
            // The "audio/" prefix in the key keeps a clip apart from the content paths in the same
            // set.
            problems.push_back(fmt::format("{}: audio clip \"{}\": {}", file, name, why));
            ++broken_;
        }
    return broken_;
}
