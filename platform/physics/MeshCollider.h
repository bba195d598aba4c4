// MeshCollider: a triangle mesh given inline as vertices (in the object's local units) and a list of
// indices, three per triangle. On a static object it collides as the exact triangles; with `convex`, or on
// a moving body (where Bullet has no triangle-against-triangle test), it collides as the convex hull of the
// vertices. Triangles whose indices fall outside the vertex list are skipped with a warning.
//
//     auto& rock = engine.createObject("Rock").add<MeshCollider>();
//     rock.vertices = {{0, 0, 0}, {4, 0, 0}, {0, 0, 4}, {0, 2, 0}};
//     rock.indices = {0, 1, 2, 0, 3, 1, 0, 2, 3, 1, 3, 2};
#pragma once

#include <vector>

#include "platform/physics/Collider.h"

class btTriangleMesh;

class MeshCollider : public Collider {
public:
    MeshCollider();
    ~MeshCollider() override;

    std::vector<glm::vec3> vertices;
    std::vector<int> indices;
    bool convex = false;

    void describe(Describer& d) override;

protected:
    std::unique_ptr<btCollisionShape> makeShape(const glm::vec3& scale, bool onMovingBody) override;

private:
    std::unique_ptr<btTriangleMesh> mesh_; // the triangles the current shape reads
};
