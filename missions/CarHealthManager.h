// CarHealthManager: on a vehicle, the damage that hard hits by enemy vehicles do, shown on a HUD bar.
//
// A contact with a body whose root object is tagged "Enemy", at a relative speed of 8 units per second or
// more, costs (speed - 8) x 0.125 x `maxDamage` + 5 health, truncated to a whole number. Health stays within
// 0 ... 100 and never rises; the bar's horizontal scale shows health / 100, and it turns red below 50.
// The cost of one hit is held to 0 ... 100 before it becomes a whole number, so a physics spike cannot
// overflow it, and a contact whose speed is not a number is no hit at all.
#pragma once

#include <string>
#include <vector>

#include "platform/core/SceneObject.h"
#include "platform/ui/Image.h"

class CarHealthManager : public Behaviour {
public:
    int maxDamage = 0;
    Ref<Image> healthBar;
    int health = 100;

    void describe(Describer& d) override;
    void checkContent(ContentCheck& check) override;
    void onContact(const Contact& contact) override;

    /** The health one hit at `speed` costs, or 0 for a hit softer than 8 units per second. */
    static int damageFor(float speed, int maxDamage);

private:
    std::vector<std::string> warned_;
};
