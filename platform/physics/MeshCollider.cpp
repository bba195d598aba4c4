/*
 * Turns the vertex and index lists into a Bullet shape: a convex hull when asked for or on a
 * moving body, otherwise the exact triangles. The triangle shape reads `mesh_` without owning it,
 * so the mesh must outlive the shape.
 */
#include "platform/physics/MeshCollider.h"

#include "platform/core/Describer.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/BulletConvert.h"

#include <fmt/format.h>

MeshCollider::MeshCollider() = default;
// Members are destroyed before the base class, so the shape is dropped here, while its triangles
// still exist.
MeshCollider::~MeshCollider() {
    dropShape();
}

void MeshCollider::describe(Describer& d) {
    Collider::describe(d);
    d.field("vertices", vertices);
    d.field("indices", indices);
    d.field("convex", convex);
}

std::unique_ptr<btCollisionShape> MeshCollider::makeShape(const glm::vec3& scale, bool onMovingBody) {
    // Only the size of the scale counts: (-2, 1, 1) builds as (2, 1, 1), without mirroring.
    const glm::vec3 s = glm::abs(scale);
    if (convex || onMovingBody) {
        if (vertices.empty()) return std::make_unique<btEmptyShape>();
        auto hull = std::make_unique<btConvexHullShape>();
        for (const glm::vec3& v : vertices)
            hull->addPoint(toBt(v * s), false);
        hull->recalcLocalAabb();
        return hull;
    }
    // The world drops the old shape before it asks for a new one, so the old triangles can go now.
    auto mesh = std::make_unique<btTriangleMesh>();
    const int count = static_cast<int>(vertices.size());
    int skipped = 0;
    // Seven indices make two triangles, at 0 and 3; the seventh is reported below.
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const int a = indices[i], b = indices[i + 1], c = indices[i + 2];
        if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count) {
            ++skipped;
            continue;
        }
        mesh->addTriangle(toBt(vertices[a] * s), toBt(vertices[b] * s), toBt(vertices[c] * s), false);
    }
    if (skipped > 0)
        logWarning(fmt::format("{}: MeshCollider skipped {} triangle(s) with indices outside its {} vertices",
                               object().path(), skipped, count));
    if (indices.size() % 3 != 0)
        logWarning(fmt::format("{}: MeshCollider ignores {} index(es) left over after the last triangle",
                               object().path(), indices.size() % 3));
    if (mesh->getNumTriangles() == 0) {
        mesh_.reset();
        return std::make_unique<btEmptyShape>();
    }
    auto shape = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true);
    // Moving the pointer leaves the mesh at its address, which the shape holds.
    mesh_ = std::move(mesh);
    return shape;
}
