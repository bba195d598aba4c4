// Renderer: the common part of everything that draws a mesh: whether it draws, whether it casts shadows, and
// its material. Drawing itself is the windowed backend's business; here renderers are scene data that
// behaviours switch.
//
// A renderer draws while it is enabled on an active object (`setEnabled`, as for any behaviour).
// Its material is shared with every renderer that names the same asset until the renderer is asked for
// `material()`: the first such call gives it its own copy, and every later change through `material()`
// touches this renderer only. `sharedMaterial()` is the asset itself.
//
//     auto* marker = child.getInChildren<MeshRenderer>();
//     marker->setMaterial(greenMaterial);           // this renderer now uses greenMaterial itself
//     marker->material()->renderQueue = 2002;       // its own material (copied first if still shared)
//     marker->castShadows = false;
//
// `setMaterial` adopts the given material as the renderer's own (no copy is made later, so
// `material() == greenMaterial` holds afterwards); `setSharedMaterial` puts back a shared asset, which the
// next `material()` copies again.
//
// While registered, a renderer watches its Transform: a move of it or of an ancestor marks its placement for
// the render world to work out again, which otherwise keeps it from the frames before.
#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Transform.h"
#include "platform/render/Material.h"

class Renderer : public Behaviour {
public:
    bool castShadows = true;
    bool receiveShadows = true;

    /** The renderer's own material, copied from the shared one on first use; nullptr when it has none. */
    const MaterialHandle& material();
    /** Makes `m` the renderer's own material, as it is (no copy). */
    void setMaterial(MaterialHandle m);
    /** The material as set: the shared asset, or the renderer's own once it has one. */
    const MaterialHandle& sharedMaterial() const { return material_; }
    /** Sets a shared asset; the next material() call copies it. */
    void setSharedMaterial(MaterialHandle m);

    /** Draws this frame: enabled, on an active object. */
    bool isVisible() const { return isActiveAndEnabled(); }

    void describe(Describer& d) override;
    /** A renderer draws through the render world while enabled: it joins it here and leaves on disable. */
    void onEnable() override;
    void onDisable() override;

private:
    friend class RenderWorld;
    /** Notes a move of the renderer's transform or an ancestor, for the render world to place it again. */
    struct PlacementWatch final : TransformWatcher {
        bool moved = true; // since the render world last placed the renderer
        void transformMoved(bool) override { moved = true; }
    };

    MaterialHandle material_;
    bool ownsMaterial_ = false;
    int renderSlot_ = -1; // its place in the render world's list while registered
    // A member rather than a base, so that casts to the renderer kinds stay those of a single line of bases.
    PlacementWatch placement_;
};
