/*
 * Lays out widgets, finds the widget under a screen point and turns touches and the mouse into
 * pointer events. In the input step the layout comes first, so hits are tested against current
 * rectangles; then each touch or mouse change becomes a Queued record that handle() passes to
 * down, move, up or cancel. Those run hitTest, climb to a receiver with handlerFor and call its
 * hooks through deliver, keeping press, drag and hover targets in a Pointer entry per id. Hooks
 * may destroy or hide objects, so targets are held as Ref and looked up again before use.
 */
#include "platform/ui/Ui.h"
#include "platform/render/RenderWorld.h"
#include "platform/ui/WidgetPainter.h"

#include <algorithm>
#include <glm/geometric.hpp>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/device/Device.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/FocusNavigator.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputGroup.h"
#include "platform/ui/Mask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SpriteLibrary.h"

Ui::Ui(Engine& engine)
    : EngineService(engine), painter_(std::make_unique<WidgetPainter>(engine, *this)),
      focus_(std::make_unique<FocusNavigator>(*this)) {
    // The render world is handed a plain pointer while painter_ keeps ownership, which is why the
    // destructor has to withdraw it.
    engine.service<RenderWorld>().setOverlayPainter(painter_.get());
}

Ui::~Ui() {
    // The render world goes first when the engine ends (it takes its turn later); otherwise it forgets us.
    if (RenderWorld* world = engine().findService<RenderWorld>()) world->setOverlayPainter(nullptr);
}

void Ui::endOfFrame() {
    saveNotice_.update();
    layoutNow();
}

glm::vec2 Ui::screenSize() const {
    const Device& device = engine().service<Device>();
    return {static_cast<float>(device.screenWidth()), static_cast<float>(device.screenHeight())};
}

void Ui::setScreenSize(glm::vec2 size) {
    engine().service<Device>().setScreenSize(static_cast<int>(size.x), static_cast<int>(size.y));
    layoutNow();
}

// The library is created at the first call, so a game that asks for no sprites never builds one.
SpriteLibrary& Ui::sprites() {
    if (!sprites_) sprites_ = std::make_unique<SpriteLibrary>(engine().content(), "sprites", engine().log);
    return *sprites_;
}

// ---- Registration of canvases and scroll views ----

template <class T> static void addOnce(std::vector<Ref<T>>& list, T& item) {
    for (const Ref<T>& r : list)
        if (r.get() == &item) return;
    list.emplace_back(item);
}

// Also drops entries whose object has died. The rest keep their relative order, which
// canvasesInOrder relies on for canvases of equal sorting order.
template <class T> static void removeFrom(std::vector<Ref<T>>& list, T& item) {
    list.erase(
        std::remove_if(list.begin(), list.end(), [&](const Ref<T>& r) { return !r || r.get() == &item; }),
        list.end());
}

void Ui::addCanvas(Canvas& canvas) {
    addOnce(canvases_, canvas);
}
void Ui::removeCanvas(Canvas& canvas) {
    removeFrom(canvases_, canvas);
}
void Ui::addScrollView(ScrollView& view) {
    addOnce(scrollViews_, view);
}
void Ui::removeScrollView(ScrollView& view) {
    removeFrom(scrollViews_, view);
}

// Returns `out` itself, so the result lasts only until the caller's scratch vector is filled
// again. Layout and hit tests use separate vectors for this reason: a hit test can't overwrite the
// list a layout is walking.
const std::vector<Canvas*>& Ui::canvasesInOrder(std::vector<Canvas*>& out) const {
    out.clear();
    for (const Ref<Canvas>& r : canvases_) {
        Canvas* c = r.get();
        if (!c || !c->isActiveAndEnabled() || !c->isRootCanvas()) continue;
        // By sorting order, equal orders in the order they came to life: an insertion sort, stable and
        // without a buffer (there are a handful of canvases).
        out.push_back(c);
        // The strict comparison keeps ties in place: with orders 0, 5, 0 the third canvas swaps
        // past the 5, then stops at the first 0, giving first, third, second.
        for (std::size_t i = out.size() - 1; i > 0 && out[i - 1]->sortingOrder > c->sortingOrder; --i)
            std::swap(out[i - 1], out[i]);
    }
    return out;
}

// ---- Layout ----

void Ui::layoutBelow(SceneObject& object, const Rect* own) {
    for (SceneObject* c : object.children()) {
        if (!c->activeInHierarchy()) continue;
        if (RectTransform* r = rectOf(*c)) {
            const Rect mine = r->layoutWithin(own);
            layoutBelow(*c, &mine);
        } else {
            // An object without a RectTransform breaks the chain: widgets below it are laid out
            // with no parent rectangle, not with that of a more distant ancestor.
            layoutBelow(*c, nullptr);
        }
    }
}

void Ui::addRect(RectTransform& rect) {
    // The index alone proves nothing, since it may be unset or stale; the rectangle counts as
    // registered only if the slot it names points back at it. This makes a second call harmless to
    // the list.
    if (rect.uiIndex_ < rects_.size() && rects_[rect.uiIndex_] == &rect) return;
    rect.uiIndex_ = rects_.size();
    rects_.push_back(&rect);
}

void Ui::removeRect(RectTransform& rect) {
    const std::size_t i = rect.uiIndex_;
    if (i >= rects_.size() || rects_[i] != &rect) return;
    // Removal in constant time: the last entry fills the gap and learns its new index. With A, B,
    // C and A removed, the list becomes C, B and C's index turns from 2 to 0.
    rects_[i] = rects_.back();
    rects_[i]->uiIndex_ = i;
    rects_.pop_back();
    // Must come after the index update above: when `rect` is itself the last entry, that update
    // writes to `rect`, and this line then marks it as unregistered.
    rect.uiIndex_ = ~std::size_t(0);
}

// Root canvases are fitted to the screen first, so that a changed screen size is already in their
// rectangles when the widgets below are examined.
void Ui::layoutNow() {
    for (Canvas* c : canvasesInOrder(layoutOrder_))
        c->coverScreen();
    // What changed since its last layout, on a canvas that takes part; parents before children, so that
    // each is placed in its parent's new rectangle. Laying out a widget places again what its new size
    // moves below it, which then no longer needs a layout of its own.
    changed_.clear();
    for (RectTransform* r : rects_) {
        if (!r->object().activeInHierarchy() || !r->needsLayout()) continue;
        const Canvas* layer = Canvas::layerOf(r->object());
        if (!layer || !layer->isActiveAndEnabled()) continue;
        // Depth counts all ancestors, with or without a RectTransform, so a parent's number is
        // always smaller than its child's.
        int depth = 0;
        for (const SceneObject* o = r->object().parent(); o; o = o->parent())
            ++depth;
        changed_.emplace_back(depth, r);
    }
    if (changed_.empty()) return;
    // Equal depths fall back to the registration index, so the order doesn't depend on memory
    // addresses.
    std::sort(changed_.begin(), changed_.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second->uiIndex_ < b.second->uiIndex_;
    });
    // Asked again because an earlier entry may have placed this one already: if a panel at depth 1
    // and its label at depth 2 both changed, laying out the panel can settle the label too.
    for (const auto& [depth, r] : changed_)
        if (r->needsLayout()) r->layoutChanged();
}

// ---- Hit testing ----

void Ui::noteWidgetType(const TypeInfo& type, unsigned role) {
    for (auto& [t, r] : widgetTypes_)
        if (t == &type) {
            // Roles add up: a type noted as graphic (2) and later as mask (4) ends with 6 and
            // answers to both tests.
            r |= role;
            return;
        }
    widgetTypes_.emplace_back(&type, role);
}

RectTransform* Ui::rectOf(const SceneObject& object) const {
    // The cast is unchecked, so the rect role may be noted only for RectTransform and types
    // derived from it. A type that was never noted has role 0 and is passed over.
    for (const auto& b : object.behaviours())
        if (roleOf(b->typeInfo()) & WidgetRole::rect) return static_cast<RectTransform*>(b.get());
    return nullptr;
}

struct Ui::HitQuery {
    Ray ray;
    bool wholeLine = true;
    Camera* camera = nullptr;
};

// Searches `o` and its subtree depth first and fills `out` only when it returns true. World
// matrix, parent rectangle and group state are carried down as arguments, so no object has to walk
// up its ancestors to work them out.
bool Ui::findHit(SceneObject& o, const glm::mat4& parentWorld, const Rect& parentRect, bool interactable,
                 bool blocks, const HitQuery& q, UiHit& out) const {
    if (!o.activeInHierarchy() || o.isDestroying()) return false;
    // One pass over the object's components, by their noted roles.
    const RectTransform* rt = nullptr;
    bool takesHits = false, clips = false, grouped = false;
    for (const auto& b : o.behaviours()) {
        const unsigned role = roleOf(b->typeInfo());
        if (!role) continue;
        if (role & WidgetRole::rect) rt = static_cast<const RectTransform*>(b.get());
        if (role & WidgetRole::graphic) {
            const auto* g = static_cast<const Graphic*>(b.get());
            takesHits = takesHits || (g->raycastTarget && g->isActiveAndEnabled());
        }
        if (role & WidgetRole::mask) clips = clips || b->isActiveAndEnabled();
        if (role & WidgetRole::group) grouped = true;
    }
    if (grouped) {
        InputGroup::State mine;
        // A true result means the object's groups narrow the state from above; false means their
        // state replaces it. A replacing group can therefore make widgets hittable again below one
        // that doesn't block, which is why a false `blocks` doesn't end the descent.
        if (InputGroup::combineOwn(o, mine)) {
            interactable = interactable && mine.interactable;
            blocks = blocks && mine.blocksRaycasts;
        } else {
            interactable = mine.interactable;
            blocks = mine.blocksRaycasts;
        }
    }

    const glm::mat4 world = parentWorld * o.transform.localMatrix();
    const Rect own = rt ? rt->rectWithin(parentRect) : Rect{};
    glm::vec2 local;
    // The order of the tests matters: `local` has no value until rayToPlanePoint succeeds, and the
    // plane computation is skipped for objects that neither take hits nor clip.
    const bool inside = rt && (takesHits || clips) && rayToPlanePoint(world, q.ray, q.wholeLine, local) &&
                        own.contains(local);
    // Leaves before the children are visited, so a point outside a mask misses its whole subtree,
    // including children that reach beyond the mask's rectangle.
    if (clips && !inside) return false;

    // Front to back: the last child is drawn last, and children over their parent.
    const auto& children = o.children();
    for (std::size_t i = children.size(); i-- > 0;)
        if (findHit(*children[i], world, own, interactable, blocks, q, out)) return true;

    // A widget that isn't interactable still ends the search, so nothing behind it receives the
    // pointer; only the flag in `out` tells the caller to withhold input.
    if (inside && takesHits && blocks) {
        out = UiHit{&o, interactable, q.camera};
        return true;
    }
    return false;
}

UiHit Ui::hitTest(glm::vec2 screen) const {
    const std::vector<Canvas*>& canvases = canvasesInOrder(hitOrder_);
    for (std::size_t i = canvases.size(); i-- > 0;) {
        Canvas& c = *canvases[i];
        HitQuery q;
        if (Camera* cam = c.worldSpace ? c.camera.get() : nullptr) {
            q.ray = cam->screenPointToRay(screen, screenSize());
            q.wholeLine = false;
            q.camera = cam;
        } else if (c.worldSpace) {
            continue; // a world canvas without a camera takes no hits
        } else {
            // On the overlay, world x and y are screen pixels, so the ray passes straight through
            // the screen point along Z.
            q.ray = Ray{glm::vec3(screen, 0.0f), glm::vec3(0.0f, 0.0f, 1.0f)};
        }
        SceneObject& root = c.object();
        // A root canvas may sit below other objects. findHit starts at the root, so the transform,
        // rectangle and input groups above it have to be supplied here.
        const Transform* above = root.transform.parent();
        const RectTransform* aboveRect = root.parent() ? root.parent()->get<RectTransform>() : nullptr;
        const InputGroup::State groups =
            root.parent() ? InputGroup::stateFor(*root.parent()) : InputGroup::State{};
        UiHit hit;
        if (findHit(root, above ? above->localToWorld() : glm::mat4(1.0f),
                    aboveRect ? aboveRect->rect() : Rect{}, groups.interactable, groups.blocksRaycasts, q,
                    hit))
            return hit;
    }
    return UiHit{};
}

glm::vec2 Ui::screenPointOf(const RectTransform& rect, glm::vec2 local) const {
    const glm::vec3 world = rect.object().transform.transformPoint(glm::vec3(local, 0.0f));
    const Canvas* c = Canvas::layerOf(rect.object());
    if (c && c->worldSpace && c->camera) return glm::vec2(c->camera->worldToScreenPoint(world, screenSize()));
    return glm::vec2(world);
}

// ---- Event delivery ----

SceneObject* Ui::handlerFor(SceneObject& from, unsigned hooks) {
    for (SceneObject* o = &from; o; o = o->parent()) {
        if (!o->activeInHierarchy() || o->isDestroying()) continue;
        for (const auto& b : o->behaviours())
            if ((b->typeInfo().pointerHooks & hooks) && b->isActiveAndEnabled()) return o;
    }
    return nullptr;
}

/** Calls `call` on every enabled behaviour of `target` that takes `hook`; a call may destroy or hide
 * anything. */
template <class F> static void deliver(SceneObject* target, unsigned hook, F&& call) {
    if (!target) return;
    // The receivers are collected before any hook runs, because a hook may add or remove
    // behaviours and upset a loop over the object's own list. Each is then checked again: one that
    // an earlier hook disabled or destroyed is skipped, and all are once the target is gone.
    const Ref<SceneObject> keep(target);
    std::vector<Ref<Behaviour>> receivers;
    for (const auto& b : target->behaviours())
        if ((b->typeInfo().pointerHooks & hook) && b->isActiveAndEnabled()) receivers.emplace_back(b.get());
    for (const Ref<Behaviour>& r : receivers) {
        Behaviour* b = r.get();
        if (keep && b && b->isActiveAndEnabled()) b->world().guard(*b, "pointer event", [&] { call(*b); });
    }
}

PointerEvent Ui::eventFor(const Pointer& p, glm::vec2 delta, SceneObject* hit) const {
    PointerEvent e;
    e.position = p.position;
    e.delta = delta;
    e.pressPosition = p.pressPosition;
    e.pointerId = p.id;
    e.button = p.button;
    e.dragging = p.dragging;
    e.hitObject = hit;
    e.camera = p.camera.get();
    return e;
}

// Sends enter only on a change of target. The old target hears of it only through its Button, if
// it has one. The new target is stored before its hooks run.
void Ui::setHover(Pointer& p, SceneObject* target, const PointerEvent& e) {
    if (p.hover.get() == target) return;
    if (SceneObject* old = p.hover.get())
        if (Button* b = old->get<Button>()) b->pointerLeft();
    p.hover = Ref<SceneObject>(target);
    deliver(target, PointerHooks::enter, [&](Behaviour& b) { b.onPointerEnter(e); });
}

// Leaves the pointers' hover targets alone, so a real pointer that later moves onto the same
// object still sends its own enter.
void Ui::sendPointerEnter(SceneObject& object) {
    if (!object.activeInHierarchy() || object.isDestroying()) return;
    PointerEvent e;
    const RectTransform* r = object.get<RectTransform>();
    e.position = r ? screenPointOf(*r, r->rect().center()) : glm::vec2(object.transform.position());
    e.pressPosition = e.position;
    e.hitObject = &object;
    if (const Canvas* c = Canvas::layerOf(object)) e.camera = c->eventCamera();
    deliver(handlerFor(object, PointerHooks::enter), PointerHooks::enter,
            [&](Behaviour& b) { b.onPointerEnter(e); });
}

// ---- Pointer input ----

std::size_t Ui::pointersDown() const {
    return static_cast<std::size_t>(
        std::count_if(pointers_.begin(), pointers_.end(), [](const Pointer& p) { return p.down; }));
}

// Creates the entry when the id is unknown. That can move the vector's storage, and forget()
// shifts later entries, so a reference from here must be fetched again after either.
Ui::Pointer& Ui::pointer(int id) {
    for (Pointer& p : pointers_)
        if (p.id == id) return p;
    pointers_.push_back(Pointer{});
    pointers_.back().id = id;
    return pointers_.back();
}

void Ui::down(const Queued& q) {
    focus_->pointerWentDown();
    // The missing release is sent at the last known position, so it adds no movement. up() erases
    // the entry, hence the new look-up below.
    if (pointer(q.id).down)
        up(Queued{Queued::Kind::Up, pointer(q.id).position, q.id, 0}); // its release was lost
    Pointer& p = pointer(q.id);
    p.button = q.button;
    p.position = p.pressPosition = q.position;
    p.down = true;
    p.dragging = false;
    const UiHit hit = hitTest(q.position);
    // Stored before eventFor, which copies it into the event. Later moves don't replace it, so a
    // drag keeps the camera of the canvas it began on.
    p.camera = Ref<Camera>(hit.camera);
    SceneObject* target = hit.takesInput ? hit.object : nullptr;
    const PointerEvent e = eventFor(p, glm::vec2(0.0f), hit.object);
    setHover(p, target ? handlerFor(*target, PointerHooks::enter) : nullptr, e);
    if (!target) {
        p.pressTarget.reset();
        p.dragTarget.reset();
        return;
    }
    p.pressTarget = Ref<SceneObject>(handlerFor(*target, PointerHooks::press | PointerHooks::release));
    p.dragTarget = Ref<SceneObject>(handlerFor(*target, PointerHooks::anyDrag));
    deliver(p.pressTarget.get(), PointerHooks::press, [&](Behaviour& b) { b.onPointerPress(e); });
}

void Ui::move(const Queued& q) {
    Pointer& p = pointer(q.id);
    // Taken before the stored position is overwritten. It is the step since the last event, not
    // the distance from the press.
    const glm::vec2 delta = q.position - p.position;
    p.position = q.position;
    const UiHit hit = hitTest(q.position);
    PointerEvent e = eventFor(p, delta, hit.object);
    setHover(p, hit.takesInput ? handlerFor(*hit.object, PointerHooks::enter) : nullptr, e);
    if (!p.down) return;
    // Measured from the press point in a straight line: with the threshold at 10, a press at (100,
    // 100) starts dragging at (106, 108), exactly 10 away, but not at (105, 108), about 9.4 away.
    // The same move then also sends onDrag.
    if (!p.dragging && p.dragTarget && glm::length(q.position - p.pressPosition) >= dragThreshold_) {
        p.dragging = e.dragging = true;
        deliver(p.dragTarget.get(), PointerHooks::dragStart, [&](Behaviour& b) { b.onDragStart(e); });
        if (p.pressTarget && p.pressTarget.get() != p.dragTarget.get()) {
            // The drag takes the pointer over: the pressed widget lets go without a click.
            SceneObject* pressed = p.pressTarget.get();
            // Cleared before the hook runs, so up() finds no pressed object later and can't send a
            // second release or a click.
            p.pressTarget.reset();
            deliver(pressed, PointerHooks::release, [&](Behaviour& b) { b.onPointerRelease(e); });
        }
    }
    if (p.dragging && delta != glm::vec2(0.0f))
        deliver(p.dragTarget.get(), PointerHooks::drag, [&](Behaviour& b) { b.onDrag(e); });
}

void Ui::up(const Queued& q) {
    if (!pointer(q.id).down) return;
    // A release somewhere new counts as a move first. A quick swipe whose only other event was its
    // press can thus still pass the threshold and become a drag instead of a click.
    if (pointer(q.id).position != q.position) move(Queued{Queued::Kind::Move, q.position, q.id, 0});
    Pointer& p = pointer(q.id);
    const UiHit hit = hitTest(q.position);
    PointerEvent e = eventFor(p, glm::vec2(0.0f), hit.object);
    if (SceneObject* pressed = p.pressTarget.get()) {
        // Compares handlers, not the widgets hit: pressing a button's label and releasing over its
        // icon is a click if both lead up to the same button.
        e.isClick = !p.dragging && hit.takesInput &&
                    handlerFor(*hit.object, PointerHooks::press | PointerHooks::release) == pressed;
        deliver(pressed, PointerHooks::release, [&](Behaviour& b) { b.onPointerRelease(e); });
        // The same event goes on to the drag's end and must not carry the click there.
        e.isClick = false;
    }
    if (p.dragging) deliver(p.dragTarget.get(), PointerHooks::dragEnd, [&](Behaviour& b) { b.onDragEnd(e); });
    // Hover ends before the entry is erased, as the button could no longer be told afterwards. If
    // a mouse then moves, it starts with a new entry and sends enter again.
    setHover(p, nullptr, e);
    forget(q.id);
}

void Ui::cancel(const Queued& q) {
    // A finger taken away by the system: everything it pressed or dragged lets go, and nothing is clicked.
    if (!pointer(q.id).down) return;
    Pointer& p = pointer(q.id);
    const PointerEvent e = eventFor(p, glm::vec2(0.0f), nullptr);
    if (SceneObject* pressed = p.pressTarget.get())
        deliver(pressed, PointerHooks::release, [&](Behaviour& b) { b.onPointerRelease(e); });
    if (p.dragging) deliver(p.dragTarget.get(), PointerHooks::dragEnd, [&](Behaviour& b) { b.onDragEnd(e); });
    setHover(p, nullptr, e);
    forget(q.id);
}

void Ui::forget(int id) {
    pointers_.erase(
        std::remove_if(pointers_.begin(), pointers_.end(), [id](const Pointer& x) { return x.id == id; }),
        pointers_.end());
}

void Ui::input() {
    layoutNow();
    const float seconds = engine().clock.unscaledDeltaTime();
    std::vector<Ref<ScrollView>>& views = viewsNow_;
    // Works on a copy, since hooks run by readInputService may register or remove scroll views
    // while this step is still using the list.
    views.assign(scrollViews_.begin(), scrollViews_.end());
    for (const Ref<ScrollView>& v : views)
        if (v && v->isActiveAndEnabled()) v->advance(seconds);

    readInputService();

    for (const Ref<ScrollView>& v : views)
        if (v && v->isActiveAndEnabled()) v->sampleDrag(seconds);
    views.clear();
    // Dead references are pruned once the events are done, as hooks may just have destroyed some
    // of the objects.
    canvases_.erase(
        std::remove_if(canvases_.begin(), canvases_.end(), [](const Ref<Canvas>& r) { return !r; }),
        canvases_.end());
    scrollViews_.erase(
        std::remove_if(scrollViews_.begin(), scrollViews_.end(), [](const Ref<ScrollView>& r) { return !r; }),
        scrollViews_.end());
    focus_->update();
}

void Ui::handle(const Queued& q) {
    switch (q.kind) {
    case Queued::Kind::Down:
        down(q);
        break;
    case Queued::Kind::Move:
        move(q);
        break;
    case Queued::Kind::Up:
        up(q);
        break;
    case Queued::Kind::Cancel:
        cancel(q);
        break;
    }
}

// Maps a touch id to a pointer number, or gives -1 for an unknown touch when `assign` is false.
// New touches get the lowest free number: with touches 71 and 72 on 0 and 1, lifting 71 lets touch
// 73 take 0. While the mouse button is held, 0 is reserved and the first finger gets 1.
int Ui::fingerSlot(std::int64_t touchId, bool assign) {
    for (const auto& [touch, slot] : fingers_)
        if (touch == touchId) return slot;
    if (!assign) return -1;
    auto taken = [this](int slot) {
        if (mouseDown_ && slot == 0) return true;
        for (const auto& f : fingers_)
            if (f.second == slot) return true;
        for (const Pointer& p : pointers_)
            if (p.down && p.id == slot) return true;
        return false;
    };
    int slot = 0;
    while (taken(slot))
        ++slot;
    fingers_.emplace_back(touchId, slot);
    return slot;
}

void Ui::readInputService() {
    Input& in = engine().service<Input>();
    in.applyPending(); // once per frame, whichever service asks first
    const std::vector<Touch>& touches = in.touches();
    for (const Touch& t : touches) {
        // Read before any number is assigned. It separates a touch already being followed from one
        // first seen at its end, which needs a Down of its own, and drops moves of touches that
        // never began here.
        const bool known = fingerSlot(t.id, false) >= 0;
        switch (t.phase) {
        case TouchPhase::Began:
            handle(Queued{Queued::Kind::Down, t.position, fingerSlot(t.id, true), 0});
            break;
        case TouchPhase::Moved:
            if (known) handle(Queued{Queued::Kind::Move, t.position, fingerSlot(t.id, false), 0});
            break;
        case TouchPhase::Stationary:
            break;
        case TouchPhase::Ended:
        case TouchPhase::Cancelled: {
            // A touch that began and ended within one frame is still a tap.
            const int slot = fingerSlot(t.id, true);
            if (!known) handle(Queued{Queued::Kind::Down, t.position, slot, 0});
            const auto kind = t.phase == TouchPhase::Ended ? Queued::Kind::Up : Queued::Kind::Cancel;
            handle(Queued{kind, t.position, slot, 0});
            // The number is given back only after the Up or Cancel that uses it has been handled.
            fingers_.erase(std::remove_if(fingers_.begin(), fingers_.end(),
                                          [&](const auto& f) { return f.first == t.id; }),
                           fingers_.end());
            break;
        }
        }
    }
    // The pointer follows the first finger on a touch screen; only without fingers is it the mouse.
    const glm::vec2 at = in.pointerPosition();
    if (!touches.empty()) {
        // Remembered even while fingers are down, so that the position they leave behind isn't
        // taken for a mouse move once they lift.
        mouseAt_ = at;
        return;
    }
    // A press carries its own position, so no separate Move is sent in that frame. Press and
    // release within one frame give Down and then Up at the same point, which can still click.
    if (in.pointerWentDown() && !mouseDown_) {
        mouseDown_ = true;
        handle(Queued{Queued::Kind::Down, at, 0, 0});
    } else if (at != mouseAt_) {
        handle(Queued{Queued::Kind::Move, at, 0, 0});
    }
    if (in.pointerWentUp() && mouseDown_) {
        mouseDown_ = false;
        handle(Queued{Queued::Kind::Up, at, 0, 0});
    }
    mouseAt_ = at;
}
