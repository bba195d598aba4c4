/*
 * Implements the kit behind the animation tests. Field text is parsed as JSON and read into an
 * Animator through its describe(), with a small reader that supplies the engine. State behaviours
 * write prefixed lines to the engine's log, and journal() picks them out again, so the prefix is
 * shared by both sides.
 */
#include "tests/anim/AnimTestKit.h"

namespace {
class TestFieldReader : public FieldReader {
public:
    explicit TestFieldReader(Engine& e) : engine_(e) {}
    // Throws rather than ignoring the reference, so that problemOf() returns this text for such
    // fields.
    void deferRef(const Json&, const char*, std::function<bool(SceneObject*, Behaviour*)>) override {
        throw FieldError("the animation tests use no references");
    }
    Engine& engine() override { return engine_; }

private:
    Engine& engine_;
};

void note(Animator& a, const AnimTestJournal& j, const char* what, const AnimatorStateInfo& s) {
    a.logInfo("journal: " + j.label + " " + what + " " + std::string(s.name));
}
} // namespace

void AnimTestJournal::onStateEnter(Animator& a, const AnimatorStateInfo& s) {
    ++enters;
    a.logInfo("journal: " + label + " enter " + std::string(s.name) + " " + std::to_string(enters));
}
void AnimTestJournal::onStateUpdate(Animator& a, const AnimatorStateInfo& s) {
    if (updates) note(a, *this, "update", s);
}
void AnimTestJournal::onStateExit(Animator& a, const AnimatorStateInfo& s) {
    note(a, *this, "exit", s);
}

AnimTest::AnimTest() {
    engine.registry.add<AnimTestGauge>("Gauge");
    animationTypes(engine.registry).addStateBehaviour<AnimTestJournal>("Journal");
}

Animator& AnimTest::animate(SceneObject& o, const std::string& fields) {
    const bool wasActive = o.activeSelf();
    o.setActive(false); // so that the fields are in place before onCreate, as when a scene is built
    Animator& a = o.add<Animator>();
    TestFieldReader reader(engine);
    readDescribedFields([&a](Describer& d) { a.describe(d); }, Json::parse(fields), reader);
    // An object that was inactive stays so, and its animator then waits for the test to activate
    // it.
    o.setActive(wasActive);
    return a;
}

std::string AnimTest::problemOf(const std::string& fields) {
    // Belongs to no object: the fields are read and checked, but nothing plays. Malformed JSON is
    // not a FieldError and escapes to the test.
    Animator a;
    TestFieldReader reader(engine);
    try {
        readDescribedFields([&a](Describer& d) { a.describe(d); }, Json::parse(fields), reader);
    } catch (const FieldError& e) {
        return e.what();
    }
    return "";
}

void AnimTest::frames(int n, float seconds) {
    for (int i = 0; i < n; ++i)
        engine.runFrame(seconds);
}

std::vector<std::string> AnimTest::journal() {
    std::vector<std::string> out;
    const auto& lines = engine.log.lines();
    // The index counts all log lines, not just journal ones, and so relies on the log keeping old
    // lines in place.
    for (; journalSeen_ < lines.size(); ++journalSeen_) {
        const std::string& t = lines[journalSeen_].text;
        // rfind from position 0 tests for the prefix, whose length is 9.
        if (t.rfind("journal: ", 0) == 0) out.push_back(t.substr(9));
    }
    return out;
}

std::vector<std::string> AnimTest::warnings() const {
    std::vector<std::string> out;
    for (const LogLine& l : engine.log.lines())
        if (l.level == LogLine::Level::Warning) out.push_back(l.text);
    return out;
}
