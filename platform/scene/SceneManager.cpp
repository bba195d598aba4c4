/*
 * Finds scenes in a build list, builds them detached through SceneBuilder and hands finished ones
 * to the engine. Immediate loads run the whole build in one call; pending loads keep a Pending
 * whose stages endOfFrame advances a step per frame. Both give replaceScene only a scene that
 * built without problems, so a failure leaves the running scene alone. Prefab templates are built
 * in a similar way but stay in the engine's template store and are reused by path. checkAll runs
 * the same building code in strict mode and throws the scenes away.
 */
#include "platform/scene/SceneManager.h"

#include "platform/core/ContentCheck.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/scene/SceneBuilder.h"

#include <algorithm>
#include <cctype>
#include <fmt/format.h>
#include <fstream>
#include <sstream>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {
const char* const defaultBuildList = "build.json";

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines)
        out += (out.empty() ? "" : "\n") + l;
    return out;
}
} // namespace

// The state of the one load under way; pending_ is null when there is none. Stages only move
// forward, and resetting pending_ throws away the half-built scene, while the shared AsyncLoad
// lives on with whoever asked for it.
struct SceneManager::Pending {
    enum class Stage { Read, Build, Resolve, Ready };

    std::shared_ptr<AsyncLoad> load;
    std::string file;
    double started = 0.0;
    Stage stage = Stage::Read;
    float work = 0.0f; // share of the work done, 0..1
    std::unique_ptr<Scene> scene;
    std::unique_ptr<SceneBuilder> builder; // declared after the scene it builds, so it goes first
};

SceneManager::SceneManager(Engine& engine) : EngineService(engine), content_(engine.content()) {}

SceneManager::~SceneManager() {
    if (pending_) {
        // Callers may hold the AsyncLoad longer than the manager lives, so it is marked failed
        // rather than left looking unfinished forever.
        pending_->load->failed_ = true;
        pending_->load->error_ = "the engine shut down before the load finished";
        pending_.reset();
    }
}

// ---- The build list ----

bool SceneManager::readFile(const std::string& path, std::string& text, std::string& fileName,
                            std::string& error) const {
    // A path starting with '/' is read straight from disk; anything else, an empty path included,
    // goes through the content reader. The emptiness test comes first because front() on an empty
    // string is undefined.
    if (path.empty() || path.front() != '/') {
        fileName = content_.displayName(path);
        return content_.readText(path, text, error);
    }
    fileName = path;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": no such file";
        return false;
    }
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}

bool SceneManager::readBuildList(const std::string& path, std::vector<std::string>& problems) {
    // Set before the read, so that even after a failed read the "no scene" messages and checkAll
    // refer to the list last asked for.
    listPath_ = path;
    std::string text, fileName, error;
    if (!readFile(path, text, fileName, error)) {
        problems.push_back("build list: " + error);
        return false;
    }
    std::vector<std::string> warnings;
    const bool read = list_.read(text, content_, fileName, problems, &warnings);
    for (const std::string& w : warnings)
        engine().log.warning(w);
    return read;
}

void SceneManager::ensureBuildList() const {
    if (listRead_) return;
    // Marked before reading, so a missing or broken list is reported once and not read again on
    // every lookup.
    listRead_ = true;
    std::vector<std::string> problems;
    const_cast<SceneManager*>(this)->readBuildList(defaultBuildList, problems);
    for (const std::string& p : problems)
        engine().log.warning(p);
}

bool SceneManager::loadBuildList(const std::string& path, std::string* error) {
    // Keeps a later lookup from reading the default list over this one, even when this read fails.
    listRead_ = true;
    std::vector<std::string> problems;
    const bool ok = readBuildList(path, problems);
    if (error) *error = joined(problems);
    return ok;
}

const BuildList& SceneManager::buildList() const {
    ensureBuildList();
    return list_;
}

int SceneManager::sceneCount() const {
    return buildList().sceneCount();
}

int SceneManager::indexOf(std::string_view name) const {
    return buildList().indexOf(name);
}

std::string SceneManager::nameOf(int index) const {
    const BuildEntry* e = buildList().byIndex(index);
    return e ? e->name : std::string();
}

const BuildEntry* SceneManager::entryFor(std::string_view name) const {
    // A name of one to nine digits counts as an index, so "3" finds the scene with index 3, not
    // one named "3". Nine digits reach at most 999999999, which fits a 32-bit int, so stoi cannot
    // overflow; longer strings are looked up as names. The cast to unsigned char is needed because
    // isdigit is undefined for most negative char values.
    const bool digits = !name.empty() && name.size() < 10 &&
                        std::all_of(name.begin(), name.end(),
                                    [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
    return digits ? buildList().byIndex(std::stoi(std::string(name))) : buildList().byName(name);
}

std::string SceneManager::fileOf(std::string_view nameOrIndex) const {
    const BuildEntry* e = entryFor(nameOrIndex);
    return e ? e->file : std::string();
}

int SceneManager::activeIndex() const {
    return engine().activeScene().buildIndex();
}

std::string SceneManager::activeName() const {
    return engine().activeScene().name();
}

// ---- Building ----

std::unique_ptr<Scene> SceneManager::buildText(const std::string& text, const std::string& fileName,
                                               const std::string& sceneName, int buildIndex,
                                               std::vector<std::string>& problems) {
    std::unique_ptr<Scene> scene = engine().makeScene(sceneName, buildIndex);
    {
        SceneBuilder builder(*this, *scene);
        builder.setStrict(checking_);
        if (builder.planScene(text, fileName)) {
            // Minus one becomes the largest size_t, so the budget does not limit the build; the
            // loop relies on buildSome returning true once all planned objects exist.
            while (!builder.buildSome(static_cast<std::size_t>(-1))) {
            }
            builder.resolveReferences();
        }
        for (const std::string& w : builder.warnings())
            engine().log.warning(w);
        if (builder.failed()) {
            problems.insert(problems.end(), builder.problems().begin(), builder.problems().end());
            return nullptr;
        }
    }
    return scene;
}

std::unique_ptr<Scene> SceneManager::buildFile(const std::string& path, const std::string& sceneName,
                                               int buildIndex, std::vector<std::string>& problems) {
    std::string text, fileName, error;
    if (!readFile(path, text, fileName, error)) {
        problems.push_back(error);
        return nullptr;
    }
    return buildText(text, fileName, sceneName, buildIndex, problems);
}

std::unique_ptr<Scene> SceneManager::buildSceneFromText(const std::string& jsonText,
                                                        const std::string& fileName,
                                                        const std::string& sceneName, int buildIndex,
                                                        std::string* error) {
    std::vector<std::string> problems;
    std::unique_ptr<Scene> scene = buildText(jsonText, fileName, sceneName, buildIndex, problems);
    if (error) *error = joined(problems);
    return scene;
}

SceneObject* SceneManager::templateFor(const std::string& prefabPath, std::vector<std::string>& problems) {
    auto cached = templates_.find(prefabPath);
    if (cached != templates_.end()) {
        // A cached root that is gone or being destroyed no longer counts: its entry is dropped and
        // the prefab is built afresh.
        if (SceneObject* root = cached->second.get(); root && !root->isDestroying()) return root;
        templates_.erase(cached);
    }
    SceneBuilder builder(*this, engine().templates());
    builder.setStrict(checking_);
    if (builder.planTemplate(prefabPath)) {
        while (!builder.buildSome(static_cast<std::size_t>(-1))) {
        }
        // Listed before its references are resolved, so that a template may name itself or a template
        // that names it back.
        if (!builder.roots().empty()) templates_[prefabPath] = builder.roots().front();
        builder.resolveReferences();
    }
    for (const std::string& w : builder.warnings())
        engine().log.warning(w);
    if (builder.failed()) {
        // The template was listed before its references were resolved, so a failure has to take it
        // out of the map again. Roots already made sit in the shared template store and must be
        // destroyed explicitly, whereas a failed scene goes with its unique_ptr.
        templates_.erase(prefabPath);
        problems.insert(problems.end(), builder.problems().begin(), builder.problems().end());
        for (SceneObject* root : builder.roots())
            engine().destroy(*root);
        return nullptr;
    }
    return builder.roots().empty() ? nullptr : builder.roots().front();
}

SceneObject* SceneManager::loadTemplate(const std::string& prefabPath, std::string* error) {
    std::vector<std::string> problems;
    SceneObject* root = templateFor(prefabPath, problems);
    if (error) *error = joined(problems);
    return root;
}

// ---- Loading at once ----

void SceneManager::refuse(const std::vector<std::string>& problems, std::string* error) {
    for (const std::string& p : problems)
        engine().log.warning(p);
    if (error) *error = joined(problems);
}

// Builds the whole scene before touching anything else, so a load that fails on bad data leaves
// both the running scene and a pending load as they were. Only a finished scene supersedes the
// pending load, which could otherwise replace this one some frames later. `asked` is worded to fit
// into "no scene ... in the build list".
bool SceneManager::loadEntry(const BuildEntry* entry, const std::string& asked, std::string* error) {
    if (!entry) {
        refuse({fmt::format("no scene {} in the build list ({})", asked, content_.displayName(listPath_))},
               error);
        return false;
    }
    std::vector<std::string> problems;
    std::unique_ptr<Scene> scene = buildFile(entry->file, entry->name, entry->index, problems);
    if (!scene) {
        refuse(problems, error);
        return false;
    }
    supersedePending();
    engine().replaceScene(std::move(scene));
    if (error) error->clear();
    return true;
}

bool SceneManager::load(int index, std::string* error) {
    return loadEntry(buildList().byIndex(index), fmt::format("with index {}", index), error);
}

bool SceneManager::load(std::string_view name, std::string* error) {
    return loadEntry(buildList().byName(name), fmt::format("named \"{}\"", name), error);
}

bool SceneManager::loadSceneFile(const std::string& path, const std::string& sceneName, int buildIndex,
                                 std::string* error) {
    std::vector<std::string> problems;
    std::unique_ptr<Scene> scene = buildFile(path, sceneName, buildIndex, problems);
    if (!scene) {
        refuse(problems, error);
        return false;
    }
    supersedePending();
    engine().replaceScene(std::move(scene));
    if (error) error->clear();
    return true;
}

// ---- Pending loads ----

std::shared_ptr<AsyncLoad> SceneManager::startAsync(const BuildEntry* entry, int index,
                                                    const std::string& asked) {
    // An unknown scene still gets an AsyncLoad, already failed, carrying the index asked for, or
    // -1 when asked by name; an earlier pending load goes on.
    auto load =
        std::make_shared<AsyncLoad>(entry ? entry->index : index, entry ? entry->name : std::string());
    if (!entry) {
        load->failed_ = true;
        load->error_ =
            fmt::format("no scene {} in the build list ({})", asked, content_.displayName(listPath_));
        engine().log.warning(load->error_);
        return load;
    }
    // Unlike an immediate load, this ends the earlier pending load at the request, before the new
    // file has been read; if the new load then fails, the earlier one is not revived.
    supersedePending();
    pending_ = std::make_unique<Pending>();
    pending_->load = load;
    pending_->file = entry->file;
    pending_->started = engine().clock.unscaledTime();
    return load;
}

std::shared_ptr<AsyncLoad> SceneManager::loadAsync(int index) {
    return startAsync(buildList().byIndex(index), index, fmt::format("with index {}", index));
}

std::shared_ptr<AsyncLoad> SceneManager::loadAsync(std::string_view name) {
    return startAsync(buildList().byName(name), -1, fmt::format("named \"{}\"", name));
}

std::shared_ptr<AsyncLoad> SceneManager::pendingLoad() const {
    return pending_ ? pending_->load : nullptr;
}

void SceneManager::supersedePending() {
    if (!pending_) return;
    pending_->load->superseded_ = true;
    pending_.reset();
}

void SceneManager::failPending(const std::vector<std::string>& problems) {
    std::vector<std::string> lines = problems; // the builder that owns them goes below
    std::shared_ptr<AsyncLoad> load = pending_->load;
    pending_.reset();
    load->failed_ = true;
    load->error_ = joined(lines);
    for (const std::string& l : lines)
        engine().log.warning(l);
}

void SceneManager::sceneStarted(Scene& /*scene*/) {
#if defined(__GLIBC__)
    // The scene that ended freed its objects, and what the load built on the way; that room would stay the
    // process's, scattered between what the new scene holds, until something of the same size came along.
    malloc_trim(0);
#endif
}

void SceneManager::endOfFrame() {
    if (!pending_) return;
    // failPending destroys the object p refers to, so each case that calls it must return at once.
    Pending& p = *pending_;
    // One step of the work per frame: read and plan, then slices of objects, then the references.
    switch (p.stage) {
    case Pending::Stage::Read: {
        std::string text, fileName, error;
        if (!readFile(p.file, text, fileName, error)) {
            failPending({error});
            return;
        }
        p.scene = engine().makeScene(p.load->sceneName(), p.load->buildIndex());
        p.builder = std::make_unique<SceneBuilder>(*this, *p.scene);
        const bool planned = p.builder->planScene(text, fileName);
        for (const std::string& w : p.builder->warnings())
            engine().log.warning(w);
        if (!planned) {
            failPending(p.builder->problems());
            return;
        }
        p.stage = Pending::Stage::Build;
        p.work = 0.1f;
        break;
    }
    case Pending::Stage::Build: {
        if (p.builder->buildSome(static_cast<std::size_t>(objectsPerFrame_)))
            p.stage = Pending::Stage::Resolve;
        const std::size_t planned = p.builder->plannedCount();
        // Planning counts as the first tenth and building fills 0.1 to 0.9. With 500 planned
        // objects and 200 per frame, three build frames bring work to 0.42, 0.74 and 0.9. A scene
        // without objects would divide by zero, so it goes straight to 0.9.
        p.work = 0.1f + 0.8f * (planned ? static_cast<float>(p.builder->builtCount()) / planned : 1.0f);
        break;
    }
    case Pending::Stage::Resolve:
        p.builder->resolveReferences();
        if (p.builder->failed()) {
            failPending(p.builder->problems());
            return;
        }
        p.stage = Pending::Stage::Ready;
        p.work = 1.0f;
        break;
    case Pending::Stage::Ready:
        break;
    }

    const double elapsed = engine().clock.unscaledTime() - p.started;
    const float timeShare =
        minimumLoadSeconds_ > 0.0f ? static_cast<float>(std::min(1.0, elapsed / minimumLoadSeconds_)) : 1.0f;
    // The slower of time and work sets the progress, held to 0.9 until the scene is handed over:
    // 0.25 s into a 0.5 s minimum with work at 0.74, it shows 0.9 * 0.5 = 0.45. The outer max
    // keeps it from falling back if the minimum is raised midway.
    p.load->progress_ = std::max(p.load->progress_, 0.9f * std::min(timeShare, p.work));
    if (p.stage != Pending::Stage::Ready || timeShare < 1.0f) return;

    // The load and scene are taken out before pending_ is reset, and the reset comes before
    // replaceScene, so a load asked for during the switch gets a fresh Pending instead of
    // superseding this finished one. Moving the unique_ptr leaves the Scene itself in place, so
    // the builder's reference stays valid until the reset destroys the builder.
    std::shared_ptr<AsyncLoad> load = p.load;
    std::unique_ptr<Scene> scene = std::move(p.scene);
    pending_.reset();
    load->progress_ = 1.0f;
    load->done_ = true;
    engine().replaceScene(std::move(scene));
}

// ---- Checking ----

bool SceneManager::checkAll(std::vector<std::string>& problems) {
    const std::size_t before = problems.size();
    const std::string path = listPath_;
    std::string text, fileName, error;
    if (!readFile(path, text, fileName, error)) {
        problems.push_back("build list: " + error);
        return false;
    }
    // Parsed into a local list from the file as it is now, so the entries used for loading stay as
    // they are.
    const std::vector<BuildEntry> entries = BuildList::parse(text, content_, fileName, problems);
    // Checking is strict: what a load lets pass with a warning (a key written twice) is a problem here.
    checking_ = true;
    for (const BuildEntry& e : entries) {
        if (!content_.exists(e.file)) continue; // already reported with the list
        // Built into a detached scene that is dropped again: nothing comes to life.
        if (std::unique_ptr<Scene> scene = buildFile(e.file, e.name, e.index, problems))
            checkSceneContent(*scene, content_.displayName(e.file), problems);
    }
    // Nothing returns between setting and clearing the flag; a return added there would leave
    // later immediate loads strict, turning warnings about double keys into failures.
    checking_ = false;
    return problems.size() == before;
}
