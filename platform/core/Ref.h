// References and lifetimes.
//
// Scene objects and behaviours are owned by their scene (objects) and by their object (behaviours); every
// other holder keeps a `Ref<T>`, a weak handle that reads absent once its target has been destroyed or its
// scene has gone. `Trackable` is the base of everything a `Ref` can point at: it owns a small shared life
// token that the target clears when it dies, so checking a reference costs one pointer read.
//
//     Ref<GameMenuManager> menuManager;          // a field that the scene file sets
//     if (menuManager) menuManager->ChangeMenu(*pausePanel);
//
// A `Ref` converts implicitly to a `Ref` of a base class and can be made from a plain pointer or reference.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

/** Shared between a target and every Ref to it; `alive` turns false when the target is destroyed. */
struct LifeToken {
    bool alive = true;
};

/** Base of scene objects and behaviours: anything a Ref can point at. Not copyable. */
class Trackable {
public:
    Trackable() : life_(std::make_shared<LifeToken>()) {}
    Trackable(const Trackable&) = delete;
    Trackable& operator=(const Trackable&) = delete;
    virtual ~Trackable() { life_->alive = false; }

    const std::shared_ptr<LifeToken>& lifeToken() const { return life_; }

private:
    std::shared_ptr<LifeToken> life_;
};

template <class T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : ptr_(target) {
        if (target) token_ = static_cast<const Trackable*>(target)->lifeToken();
    }
    Ref(T& target) : Ref(&target) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : token_(other.token()), ptr_(other.rawPointer()) {}

    /** The target, or nullptr when it was never set or has been destroyed. */
    T* get() const { return token_ && token_->alive ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }

    void reset() {
        token_.reset();
        ptr_ = nullptr;
    }

    /** True when both name the same live target, or both are absent. */
    template <class U> bool operator==(const Ref<U>& other) const {
        return static_cast<const void*>(get()) == static_cast<const void*>(other.get());
    }
    bool operator==(const T* other) const { return get() == other; }

    // For conversions and the engine's reference remapping; behaviours use get().
    const std::shared_ptr<LifeToken>& token() const { return token_; }
    T* rawPointer() const { return ptr_; }

private:
    std::shared_ptr<LifeToken> token_;
    T* ptr_ = nullptr;
};
