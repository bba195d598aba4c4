// Small scenes for the physics tests: boxes, bodies, and a behaviour that writes down what it hears.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Contact.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "tests/support/TestEngine.h"

/** Writes "label enter OTHER" / "label leave OTHER" / "label contact OTHER" for every event it hears. */
struct EventLog : Behaviour {
    std::vector<std::string>* journal = nullptr;
    std::vector<Contact> contacts;
    std::string label;
    std::function<void(Collider&)> onEnter; // runs after the line is written

    void onTriggerEnter(Collider& c) override {
        journal->push_back(label + " enter " + c.object().name);
        if (onEnter) onEnter(c);
    }
    void onTriggerLeave(Collider& c) override { journal->push_back(label + " leave " + c.object().name); }
    void onContact(const Contact& c) override {
        journal->push_back(label + " contact " + c.otherObject->name);
        contacts.push_back(c);
    }
};

struct PhysicsTestKit : ::testing::Test {
    TestEngine engine;
    std::vector<std::string> journal;

    PhysicsWorld& physics() { return engine.service<PhysicsWorld>(); }

    /** An object with a box collider (and an EventLog labelled with its name). */
    SceneObject& box(const std::string& name, const glm::vec3& position, const glm::vec3& size,
                     bool trigger = false, SceneObject* parent = nullptr) {
        SceneObject& o = engine.createObject(name, parent);
        if (parent)
            o.transform.setLocalPosition(position);
        else
            o.transform.setPosition(position);
        auto& c = o.add<BoxCollider>();
        c.size = size;
        c.isTrigger = trigger;
        listen(o);
        return o;
    }

    EventLog& listen(SceneObject& o) {
        if (EventLog* l = o.get<EventLog>()) return *l;
        auto& l = o.add<EventLog>();
        l.journal = &journal;
        l.label = o.name;
        return l;
    }

    /** A body without gravity gliding at `velocity`. */
    RigidBody& glide(SceneObject& o, const glm::vec3& velocity, float mass = 1.0f) {
        auto& b = o.add<RigidBody>();
        b.useGravity = false;
        b.mass = mass;
        b.velocity = velocity;
        return b;
    }

    /** Physics steps of 0.02 s, one per frame. */
    void steps(int n) {
        for (int i = 0; i < n; ++i)
            engine.runFrame(0.02f);
    }

    std::vector<std::string> take() {
        std::vector<std::string> out;
        out.swap(journal);
        return out;
    }

    bool logged(const std::string& fragment) const {
        for (const LogLine& l : engine.log.lines())
            if (l.text.find(fragment) != std::string::npos) return true;
        return false;
    }
};
