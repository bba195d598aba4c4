/*
 * Keeps one button focused and draws a frame around it. Each `update` first lets a pointer press
 * hide the focus, then moves the focus on if its button can no longer take it, then handles the
 * movement keys, then Return; a step that acts mostly ends the update, so one frame never both
 * moves and clicks. The set of focusable buttons is worked out anew from the Ui's rectangles and a
 * hit test when it is needed, not stored. Changes of focus go through `focus`, which redraws the
 * frame at once.
 */
#include "platform/ui/FocusNavigator.h"

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Ui.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
struct ScreenBox {
    glm::vec2 min{0.0f}, max{0.0f};
    glm::vec2 center() const { return (min + max) * 0.5f; }
};

// Converting the two corners may swap them, for instance under a negative scale, so the smaller
// and larger coordinates are sorted out again here.
ScreenBox screenBox(const Ui& ui, const RectTransform& rect) {
    const Rect r = rect.rect();
    const glm::vec2 a = ui.screenPointOf(rect, r.min), b = ui.screenPointOf(rect, r.max());
    return {glm::min(a, b), glm::max(a, b)};
}

/** `o` is `root` or below it. */
bool within(const SceneObject* o, const SceneObject& root) {
    for (; o; o = o->parent())
        if (o == &root) return true;
    return false;
}

constexpr float kFrameWidth = 4.0f;
} // namespace

Button* FocusNavigator::focused() const {
    return focused_.get();
}

SceneObject* FocusNavigator::frame() const {
    return frame_.get();
}

bool FocusNavigator::canFocus(Button& button) const {
    if (!button.isInteractable()) return false;
    const RectTransform* rect = ui_.rectOf(button.object());
    if (!rect) return false;
    const ScreenBox box = screenBox(ui_, *rect);
    // A button less than one pixel wide or high on the screen could not be seen, so it is refused
    // before the hit test.
    if (box.max.x - box.min.x < 1.0f || box.max.y - box.min.y < 1.0f) return false;
    const UiHit hit = ui_.hitTest(box.center());
    // The hit may land on a child, such as the button's label, so anything at or below the
    // button's object counts; a hit elsewhere means that something covers the centre.
    return hit && hit.takesInput && within(hit.object, button.object());
}

std::vector<Button*> FocusNavigator::candidates() const {
    struct Entry {
        Button* button;
        glm::vec2 center;
        float height;
    };
    std::vector<Entry> entries;
    for (RectTransform* rect : ui_.rects())
        if (Button* b = rect->object().get<Button>(); b && canFocus(*b)) {
            const ScreenBox box = screenBox(ui_, *rect);
            entries.push_back({b, box.center(), box.max.y - box.min.y});
        }
    // Reading order: rows from the top (buttons whose centres are within half a button's height share a row),
    // then left to right.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        const float rowGap = 0.5f * std::min(a.height, b.height);
        if (std::fabs(a.center.y - b.center.y) > rowGap) return a.center.y > b.center.y;
        return a.center.x < b.center.x;
    });
    std::vector<Button*> out;
    out.reserve(entries.size());
    for (const Entry& e : entries)
        out.push_back(e.button);
    return out;
}

Button* FocusNavigator::nearestInDirection(const std::vector<Button*>& buttons, float dx, float dy) const {
    Button* from = focused_.get();
    if (!from) return nullptr;
    // The rectangle is used without a null check because `update` has already passed the focused
    // button through `canFocus`, which refuses one without a rectangle.
    const glm::vec2 start = screenBox(ui_, *ui_.rectOf(from->object())).center();
    Button* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (Button* b : buttons) {
        if (b == from) continue;
        const glm::vec2 v = screenBox(ui_, *ui_.rectOf(b->object())).center() - start;
        // `along` is the distance in the pressed direction and `across` the distance sideways from
        // it. For Right (dx 1, dy 0) and a button offset by (100, 30), they are 100 and 30.
        const float along = v.x * dx + v.y * dy;
        const float across = std::fabs(v.x * dy - v.y * dx);
        if (along < 1.0f || across > 2.0f * along) continue; // not in that direction
        // Sideways distance costs double, so a button straight ahead beats a closer one off to the
        // side: an offset of (120, 0) scores 120, while (100, 30) scores 160. An offset of (10,
        // 30) never gets here, since 30 is more than twice 10.
        const float score = along + 2.0f * across;
        if (score < bestScore) {
            bestScore = score;
            best = b;
        }
    }
    return best;
}

// Takes the button unchecked; a later `update` runs `canFocus` on it and moves the focus on if it
// fails.
void FocusNavigator::focus(Button* button) {
    focused_ = Ref<Button>(button);
    showFrame();
}

void FocusNavigator::update() {
    Engine& engine = ui_.engine();
    const Input& in = engine.service<Input>();
    // The pointer takes over: the focus hides until a key asks for it again.
    const bool touched = pointerDown_;
    // Cleared even when nothing is focused; otherwise an old press would hide a focus shown later
    // by a key.
    pointerDown_ = false;
    if (touched && focused_) {
        focus(nullptr);
        return;
    }

    const bool arrows = !in.arrowsDrive();
    const bool tab = in.keyDown(Key::Tab);
    const bool back = tab && in.keyHeld(Key::Shift);
    const bool up = arrows && in.keyDown(Key::Up), down = arrows && in.keyDown(Key::Down);
    const bool left = arrows && in.keyDown(Key::Left), right = arrows && in.keyDown(Key::Right);
    const bool move = tab || up || down || left || right;

    Button* current = focused_.get();
    if (current && !canFocus(*current)) {
        // Its panel closed or something covers it: the focus goes on to the screen now in front, and this
        // frame's keys wait (Return must not press a button the player has not seen focused).
        const std::vector<Button*> now = candidates();
        focus(now.empty() ? nullptr : now.front());
        return;
    }
    if (move) {
        const std::vector<Button*> buttons = candidates();
        if (buttons.empty()) {
            focus(nullptr);
            return;
        }
        if (!current) {
            // With no focus yet, the first key only shows it: Shift+Tab starts at the last button,
            // every other movement key at the first.
            focus(back ? buttons.back() : buttons.front());
            return;
        }
        if (tab) {
            const auto at = std::find(buttons.begin(), buttons.end(), current);
            const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(buttons.size());
            const std::ptrdiff_t i = at == buttons.end() ? 0 : at - buttons.begin();
            // Adding `n` before the second remainder keeps the index from going negative. With 5
            // buttons, back from 0 gives (-1 % 5 + 5) % 5 = 4, and forward from 4 gives 0.
            focus(buttons[static_cast<std::size_t>(((back ? i - 1 : i + 1) % n + n) % n)]);
            return;
        }
        // Screen y grows upwards, so Up is +1. Right wins over Left and Up over Down when both go
        // down in one frame; Up with Right makes a diagonal.
        const float dx = right ? 1.0f : left ? -1.0f : 0.0f, dy = up ? 1.0f : down ? -1.0f : 0.0f;
        if (Button* next = nearestInDirection(buttons, dx, dy)) focus(next);
        return;
    }
    if (current && in.keyDown(Key::Return)) {
        // The click may close or destroy the button, so `current` is not touched after it.
        current->click();
        return;
    }
    if (current) showFrame(); // the button may have moved
}

void FocusNavigator::showFrame() {
    Button* b = focused_.get();
    if (!b) {
        if (SceneObject* f = frame_.get()) f->setActive(false);
        return;
    }
    Engine& engine = ui_.engine();
    // The frame is built once and then hidden or shown, not rebuilt for each focus.
    if (!frame_) {
        SceneObject& root = engine.createObject("FocusFrame");
        engine.keepAcrossScenes(root);
        root.add<Canvas>().sortingOrder = sortingOrder;
        SceneObject& box = engine.createObject("Box", &root);
        RectTransform& boxRect = box.add<RectTransform>();
        // With anchors and pivot at the bottom-left corner, the box's anchored position is simply
        // the screen position of its lower-left corner.
        boxRect.setAnchors({0.0f, 0.0f}, {0.0f, 0.0f});
        boxRect.setPivot({0.0f, 0.0f});
        struct Edge {
            const char* name;
            glm::vec2 min, max, pivot, size;
        };
        // Each edge is anchored along one side of the box with its pivot on that side, so it lies
        // inside the box and stretches with it; only the box needs resizing later.
        const Edge edges[] = {
            {"Top", {0, 1}, {1, 1}, {0.5f, 1}, {0, kFrameWidth}},
            {"Bottom", {0, 0}, {1, 0}, {0.5f, 0}, {0, kFrameWidth}},
            {"Left", {0, 0}, {0, 1}, {0, 0.5f}, {kFrameWidth, 0}},
            {"Right", {1, 0}, {1, 1}, {1, 0.5f}, {kFrameWidth, 0}},
        };
        for (const Edge& e : edges) {
            RectTransform& r = engine.createObject(e.name, &box).add<RectTransform>();
            r.setAnchors(e.min, e.max);
            r.setPivot(e.pivot);
            r.setSizeDelta(e.size);
            Image& image = r.object().add<Image>();
            image.color = {1.0f, 0.82f, 0.1f, 1.0f};
            // The frame lies on the topmost canvas, so edges that took hits would block taps on
            // what is under them and could make `canFocus` see a button as covered.
            image.raycastTarget = false;
        }
        frame_ = root;
    }
    SceneObject& root = *frame_;
    const ScreenBox s = screenBox(ui_, *ui_.rectOf(b->object()));
    // The overlay canvas has no reference resolution: its units are the screen's pixels.
    if (SceneObject* box = root.findChild("Box"))
        if (RectTransform* r = ui_.rectOf(*box)) {
            // The 4 pixels of the edge plus a gap of 2 make 6 on each side: a button from (100,
            // 50) to (300, 110) gets a box at (94, 44) of size 212 by 72.
            const glm::vec2 grow{kFrameWidth + 2.0f};
            r->setAnchoredPosition(s.min - grow);
            r->setSizeDelta(s.max - s.min + 2.0f * grow);
        }
    if (!root.activeSelf()) root.setActive(true);
}
