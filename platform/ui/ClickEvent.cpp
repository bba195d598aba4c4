/*
 * Turns one click into calls. `invoke` copies the bindings and listeners, then has each binding
 * look through its target's behaviours afresh, so nothing found on one click is reused on the
 * next. A binding that fails hands its reason back through `error`, which `invoke` logs before
 * going on. The death of the owner ends the run early.
 */
#include "platform/ui/ClickEvent.h"

#include <algorithm>
#include <fmt/format.h>
#include <memory>

#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/core/SceneObject.h"

void ClickBinding::describe(Describer& d) {
    d.field("target", target);
    d.field("component", component);
    d.field("operation", operation);
    d.field("int", intArgument);
    d.field("float", floatArgument);
    d.field("bool", boolArgument);
    d.field("text", textArgument);
    d.field("object", objectArgument);
}

bool ClickBinding::call(std::string& error) const {
    SceneObject* o = target.get();
    if (!o || o->isDestroying()) {
        error = "its target is absent";
        return false;
    }
    OperationInfo op;
    Behaviour* receiver = nullptr;
    for (const auto& b : o->behaviours()) {
        if (b->isDestroying()) continue;
        // With no component named, the order of the behaviours decides: the first live one with
        // the operation wins. With one named, later behaviours of that type are still tried if an
        // earlier one lacks the operation.
        if (!component.empty() && b->typeName() != component) continue;
        if (findOperation(*b, operation, op)) {
            receiver = b.get();
            break;
        }
    }
    if (!receiver) {
        error = component.empty()
                    ? fmt::format("no behaviour on {} has an operation {}", o->path(), operation)
                    : fmt::format("no {} on {} with an operation {}", component, o->path(), operation);
        return false;
    }
    OpArg arg;
    arg.kind = op.arg;
    arg.intValue = intArgument;
    arg.floatValue = floatArgument;
    arg.boolValue = boolArgument;
    arg.text = textArgument;
    arg.object = objectArgument.get();
    if (op.arg == ArgKind::Object && !arg.object) {
        error = fmt::format("{} takes an object and the binding names none that exists", operation);
        return false;
    }
    return callOperation(*receiver, operation, arg, &error);
}

int ClickEvent::addListener(std::function<void()> listener) {
    // Ids count up and are not reused after a removal, so an old id cannot remove a newer
    // listener.
    const int id = nextId_++;
    listeners_.push_back(Listener{id, std::move(listener)});
    return id;
}

void ClickEvent::removeListener(int id) {
    listeners_.erase(
        std::remove_if(listeners_.begin(), listeners_.end(), [id](const Listener& l) { return l.id == id; }),
        listeners_.end());
}

void ClickEvent::invoke(Engine& engine, const Trackable& owner, std::string_view where) const {
    // Copies: a call may change the bindings or listeners, or destroy the button that holds them.
    const std::shared_ptr<LifeToken> life = owner.lifeToken();
    const std::vector<ClickBinding> calls = bindings;
    const std::vector<Listener> listeners = listeners_;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        std::string error;
        if (!calls[i].call(error))
            engine.log.warning(fmt::format("{}: onClick [{}] {}: {}", where, i, calls[i].operation, error));
        if (!life->alive) return;
    }
    // A listener removed during this click is still called, because the loop walks the copy; one
    // added during it waits for the next click.
    for (const Listener& l : listeners) {
        l.call();
        if (!life->alive) return;
    }
}
