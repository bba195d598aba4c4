// Slots: the process-wide state of one world, kept across scene changes and made fresh with every engine.
//
// The game's shared flags and its `instance` slots live here instead of in statics, so a new engine (each
// test, each scenario) starts from defaults with nothing left over from the last one. A slot is keyed by its
// C++ type (and, where two classes each keep a value of the same type, by the class that owns it) and is
// value-initialised on first use.
//
//     struct GamePlayFlags { bool levelClear = false; bool gameOver = false; };
//     engine.slots.get<GamePlayFlags>().levelClear = true;
//     Ref<MenuManagerNew>& instance = engine.slots.get<Ref<MenuManagerNew>>();
//     std::shared_ptr<AsyncLoad>& load = engine.slots.get<std::shared_ptr<AsyncLoad>, TaptoContinue>();
#pragma once

#include <map>
#include <memory>
#include <typeindex>

class Slots {
public:
    Slots() = default;
    Slots(const Slots&) = delete;
    Slots& operator=(const Slots&) = delete;

    /** The slot of type T (of `Owner`'s, when given), made with T{} on first use. */
    template <class T, class Owner = void> T& get() {
        using Slot = Holder<T, Owner>;
        auto it = slots_.find(typeid(Slot));
        if (it == slots_.end()) it = slots_.emplace(typeid(Slot), std::make_unique<Slot>()).first;
        return static_cast<Slot&>(*it->second).value;
    }
    /** Forgets every slot (the engine does this when it shuts down). */
    void clear() { slots_.clear(); }

private:
    struct Base {
        virtual ~Base() = default;
    };
    template <class T, class Owner> struct Holder : Base { T value{}; };
    std::map<std::type_index, std::unique_ptr<Base>> slots_;
};
