#include "platform/input/DeviceTilt.h"

#include <algorithm>
#include <cmath>

static constexpr double degrees = 3.14159265358979323846 / 180.0;

glm::vec3 DeviceTilt::down(double beta, double gamma, double screenAngle) {
    // The device's frame is turned by Rz(alpha) Rx(beta) Ry(gamma) from the earth's; gravity, (0, 0, -1)
    // in the earth's frame, reads in the device's frame as below (alpha, about the vertical, drops out).
    const double b = beta * degrees, g = gamma * degrees, a = screenAngle * degrees;
    const double x = std::sin(g) * std::cos(b), y = -std::sin(b), z = -std::cos(g) * std::cos(b);
    // The screen's right and up, in the device's frame, for a screen turned by `screenAngle`.
    const double rightX = std::cos(a), rightY = -std::sin(a), upX = std::sin(a), upY = std::cos(a);
    return {static_cast<float>(x * rightX + y * rightY), static_cast<float>(x * upX + y * upY),
            static_cast<float>(z)};
}

glm::vec3 DeviceTilt::read(double beta, double gamma, double screenAngle) {
    glm::vec3 g = down(beta, gamma, screenAngle);
    const float roll = static_cast<float>(std::asin(std::clamp(g.x, -1.0f, 1.0f)) / degrees);
    if (calibrating_) {
        neutralRoll_ = roll;
        calibrating_ = false;
    }
    const float off = roll - neutralRoll_;
    const float past = std::max(std::fabs(off) - deadZoneDegrees, 0.0f) * sensitivity;
    const float steer = std::copysign(std::min(past, 90.0f), off);
    g.x = static_cast<float>(std::sin(steer * degrees));
    return g;
}
