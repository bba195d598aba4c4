/*
 * Turns hard contacts with enemy vehicles into lost health and redraws the health bar from the
 * result. Each contact is filtered by tag and speed before damageFor sets its cost.
 */
#include "missions/CarHealthManager.h"

#include "platform/core/ContentCheck.h"

#include "missions/MissingReference.h"
#include "platform/physics/Contact.h"

#include <algorithm>
#include <glm/geometric.hpp>

void CarHealthManager::describe(Describer& d) {
    d.field("maxDamage", maxDamage);
    d.field("healthBar", healthBar);
    d.field("health", health);
}

// A hit at exactly 8 costs 5 whatever `maxDamage` is. At speed 16 with a `maxDamage` of 10 it
// costs 8 x 0.125 x 10 + 5 = 15.
int CarHealthManager::damageFor(float speed, int maxDamage) {
    if (!(speed >= 8.0f)) return 0; // soft, or not a number
    const float damage = (speed - 8.0f) * 0.125f * static_cast<float>(maxDamage) + 5.0f;
    // A NaN here (an infinite speed times a zero scale) counts as no damage.
    if (!(damage > 0.0f)) return 0;
    return static_cast<int>(std::min(damage, 100.0f));
}

void CarHealthManager::onContact(const Contact& contact) {
    SceneObject* other = contact.otherBody ? contact.otherBody : contact.otherObject;
    if (!other || !other->root().compareTag("Enemy")) return;
    const float speed = glm::length(contact.relativeVelocity);
    if (!(speed >= 8.0f)) return;
    health = std::clamp(health - damageFor(speed, maxDamage), 0, 100);
    // Health is already lowered here, so a missing bar costs only the display.
    if (!present(healthBar, "healthBar", *this, warned_)) return;
    Transform& bar = healthBar->object().transform;
    const glm::vec3 scale = bar.localScale();
    bar.setLocalScale({static_cast<float>(health) / 100.0f, scale.y, scale.z});
    if (health < 50) healthBar->color = {1.0f, 0.0f, 0.0f, 1.0f};
}

void CarHealthManager::checkContent(ContentCheck& check) {
    if (!healthBar) check.report(*this, "healthBar", "no bar to show the health on");
}
