// ClickEvent: what a button does when it is clicked: operations bound in the scene file, then listeners
// added by code.
//
// In a scene file the event is a list of bindings; each names a target object, optionally the component
// type on it (otherwise the first behaviour there that has the operation), the operation, and the
// argument the operation takes ("int", "float", "bool", "text" or "object"):
//
//     "onClick": [
//       {"target": "/Canvas/Hub", "operation": "Open_menu", "text": "Store"},
//       {"target": "/Canvas/Hub", "component": "MenuManagerNew", "operation": "Unlock_Model"}
//     ]
//
// From code:
//
//     int id = button.onClick.addListener([this] { NextScreen(); });
//     button.onClick.removeListener(id);
//
// A binding that cannot be called (absent target, no such operation, wrong argument) is reported as a
// warning naming the button and the binding, and the others still run. Copies of a button copy its
// bindings (references inside the copy point into the copy), not its code listeners.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Describer.h"
#include "platform/core/Ref.h"

class Engine;
class SceneObject;

struct ClickBinding {
    Ref<SceneObject> target;
    /** Type name of the component to call; empty: the first behaviour on the target with the operation. */
    std::string component;
    std::string operation;
    int intArgument = 0;
    float floatArgument = 0.0f;
    bool boolArgument = false;
    std::string textArgument;
    Ref<SceneObject> objectArgument;

    void describe(Describer& d);
    /** Calls the bound operation; false with the reason in `error` when it cannot. */
    bool call(std::string& error) const;
};

class ClickEvent {
public:
    std::vector<ClickBinding> bindings;

    /** Adds a listener called on every click, after the bindings; returns an id for removeListener. */
    int addListener(std::function<void()> listener);
    void removeListener(int id);

    /**
     * Runs the bindings, then the listeners, each as it stood when the click began. Stops when `owner`
     * dies during a call. Problems with bindings are logged to `engine` as warnings prefixed with `where`.
     */
    void invoke(Engine& engine, const Trackable& owner, std::string_view where) const;

private:
    struct Listener {
        int id;
        std::function<void()> call;
    };
    std::vector<Listener> listeners_;
    int nextId_ = 1;
};

/** A click event is written in files as its list of bindings. */
template <> struct FieldTraits<ClickEvent> {
    static constexpr const char* kind = "list";
    static void read(ClickEvent& v, const Json& j, FieldReader& r) {
        FieldTraits<std::vector<ClickBinding>>::read(v.bindings, j, r);
    }
    static void write(const ClickEvent& v, Json& out) {
        FieldTraits<std::vector<ClickBinding>>::write(v.bindings, out);
    }
    static void copy(ClickEvent& d, const ClickEvent& s, const RefRemap& m) {
        FieldTraits<std::vector<ClickBinding>>::copy(d.bindings, s.bindings, m);
    }
};
