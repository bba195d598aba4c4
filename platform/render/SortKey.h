// SortKey: the packed 64-bit key that orders a frame's draw items, one sort per frame, lowest first.
//
// Opaque items sort before see-through ones; opaque items in view before those drawn only into the shadow
// map; then by material draw order (render queue), shader, texture and mesh, so that runs of one state
// become one instanced draw; shadow casters before non-casters; and near to far last (front to back, so
// that depth testing rejects hidden fragments before they are shaded). See-through items sort by render
// queue, then far to near (back to front, for blending), then shader, texture and mesh.
//
// Each field is named by where it sits and how wide it is; `put` saturates a value to the field's width,
// so a texture or mesh id too large for its field sorts with the largest instead of wrapping into a
// neighbour. The fields of each layout are checked at compile time to fit 64 bits without overlapping.
//
//     std::uint64_t key = SortKey::Opaque::queue.put(2000) | SortKey::Opaque::mesh.put(meshId) | ...;
#pragma once

#include <cstdint>

struct SortKey {
    struct Field {
        unsigned shift, bits;
        constexpr std::uint64_t max() const { return bits >= 64 ? ~0ull : (1ull << bits) - 1; }
        constexpr std::uint64_t mask() const { return max() << shift; }
        constexpr std::uint64_t put(std::uint64_t v) const { return (v > max() ? max() : v) << shift; }
        constexpr std::uint64_t get(std::uint64_t key) const { return (key >> shift) & max(); }
    };

    /** Set for see-through items, in both layouts: every opaque item sorts first. */
    static constexpr Field transparent{63, 1};

    struct Opaque {
        static constexpr Field shadowOnly{62, 1};
        static constexpr Field queue{50, 12};
        static constexpr Field shader{47, 3};
        static constexpr Field texture{35, 12};
        static constexpr Field mesh{21, 14};
        static constexpr Field noShadow{20, 1};
        static constexpr Field depth{0, 20};
    };
    struct Transparent {
        static constexpr Field queue{50, 12};
        static constexpr Field farness{29, 21}; // the depth field's max minus the depth: far first
        static constexpr Field shader{26, 3};
        static constexpr Field texture{14, 12};
        static constexpr Field mesh{0, 14};
    };

    /** True when the fields fit in 64 bits and no two of them share a bit. */
    template <std::size_t N> static constexpr bool fits(const Field (&fields)[N]) {
        std::uint64_t used = 0;
        for (const Field& f : fields) {
            if (f.bits == 0 || f.shift + f.bits > 64) return false;
            if (used & f.mask()) return false;
            used |= f.mask();
        }
        return true;
    }
};

inline constexpr SortKey::Field kOpaqueLayout[] = {
    SortKey::transparent,     SortKey::Opaque::shadowOnly, SortKey::Opaque::queue,    SortKey::Opaque::shader,
    SortKey::Opaque::texture, SortKey::Opaque::mesh,       SortKey::Opaque::noShadow, SortKey::Opaque::depth};
inline constexpr SortKey::Field kTransparentLayout[] = {
    SortKey::transparent,         SortKey::Transparent::queue,   SortKey::Transparent::farness,
    SortKey::Transparent::shader, SortKey::Transparent::texture, SortKey::Transparent::mesh};
static_assert(SortKey::fits(kOpaqueLayout), "the opaque sort key's fields overlap or pass 64 bits");
static_assert(SortKey::fits(kTransparentLayout), "the see-through sort key's fields overlap or pass 64 bits");
static_assert(SortKey::Opaque::queue.max() >= 4095 && SortKey::Transparent::queue.max() >= 4095,
              "render queues up to 4095 keep their order");
