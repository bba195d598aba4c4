// Numbers read into fields: whatever does not fit the field, or is not finite, is refused with a message.
#include "platform/core/Describer.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

// A row with a message must throw a FieldError whose text contains it, and a row with an empty
// message must not throw. The rows share their target variables, so what the last accepted reads
// stored is still there for the checks after the loop.
TEST(DescriberNumbersTest, ValuesThatDoNotFitTheirFieldAreRefused) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        std::function<void()> read;
        const char* message; // "" when the value is taken
    };
    float f = 0;
    double d = 0;
    int i = 0;
    glm::vec3 v3{};
    glm::vec4 v4{};
    glm::quat q{};
    const Case cases[] = {
        {"float 1e39", [&] { readValue(f, Json(1e39)); }, "1e+39 does not fit a float"},
        {"float -1e39", [&] { readValue(f, Json(-1e39)); }, "does not fit a float"},
        {"float NaN", [&] { readValue(f, Json(nan)); }, "not finite"},
        {"double infinity", [&] { readValue(d, Json(inf)); }, "not finite"},
        {"int from unsigned 64 bits", [&] { readValue(i, Json(18446744073709551000u)); }, "is out of range"},
        {"int 2^31", [&] { readValue(i, Json(2147483648)); }, "is out of range"},
        {"int from a whole float beyond 32 bits", [&] { readValue(i, Json(1e10)); }, "is out of range"},
        {"int NaN", [&] { readValue(i, Json(nan)); }, "not finite"},
        {"vector part",
         [&] {
             // The bad number sits between good ones, so a check of the first part alone would
             // miss it.
             readValue(v3, Json::array({0, 1e39, 0}));
         },
         "does not fit a float"},
        {"colour part NaN",
         [&] {
             readValue(v4, Json::array({1, 1, 1, nan}));
         },
         "not finite"},
        {"rotation part",
         [&] {
             // A rotation is read here from three numbers although its target is a quaternion.
             readValue(q, Json::array({0, 0, -inf}));
         },
         "not finite"},
        {"float at the edge", [&] { readValue(f, Json(3.4028234e38)); }, ""},
        {"int at the edges", [&] { readValue(i, Json(-2147483648LL)); }, ""},
        {"int from unsigned that fits", [&] { readValue(i, Json(2147483647u)); }, ""},
        {"double beyond a float", [&] { readValue(d, Json(1e300)); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.read();
            // Reached when the read did not throw, so it fails a row that expected a refusal.
            EXPECT_STREQ(c.message, "");
        } catch (const FieldError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            // Searching for an empty string succeeds in any text, so the check above cannot catch
            // a throw in a row that expected none; this one does.
            EXPECT_STRNE(c.message, "") << e.what();
        }
    }
    // Left by the last int row, which overwrote the -2147483648 of the row before it.
    EXPECT_EQ(i, 2147483647);
    EXPECT_EQ(d, 1e300);
}

TEST(DescriberNumbersTest, DepthIsMeasuredWithoutRecursion) {
    Json deep = 1;
    // Wraps the value in one more array each time, which gives 200000 levels; a function that
    // called itself once per level could run out of stack on it.
    for (int k = 0; k < 200000; ++k)
        deep = Json::array({std::move(deep)});
    EXPECT_EQ(jsonDepth(deep), 200000u);
    EXPECT_EQ(jsonDepth(Json(3)), 0u);
    // The levels are the outer object, the array in "a", the object inside it and the empty array
    // in "b": an empty container counts too.
    EXPECT_EQ(jsonDepth(Json::parse(R"({"a": [1, {"b": []}], "c": 2})")), 4u);
    EXPECT_EQ(shortJson(deep), "a value nested deeper than 64 levels"); // never dumped
}
