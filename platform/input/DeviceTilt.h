// DeviceTilt: turns a phone's orientation readings (a browser's deviceorientation angles) into the tilt
// that Input hands to the game: the direction of gravity in the screen's frame, in units of g, x to the
// right of the screen as the player sees it, y up the screen, z out of its front (-1 lying face up), as
// the accelerometer path of the window service gives it.
//
// Calibration keeps the pose the player holds the phone in as straight ahead: after calibrate(), the next
// reading becomes the neutral roll, and the sideways tilt is measured from it. Within `deadZoneDegrees`
// of the neutral roll the sideways tilt is 0; beyond it the angle past the dead zone counts, times
// `sensitivity`, so the steering grows smoothly from the edge of the dead zone.
//
//     DeviceTilt tilt;
//     tilt.calibrate();                                  // a level starts
//     glm::vec3 g = tilt.read(beta, gamma, screenAngle); // each deviceorientation event
//     input.setTilt(g);
//
// Angles are in degrees as the browser gives them: beta about the device's x axis (front to back),
// gamma about its y axis (left to right), and the screen's orientation angle (0 upright, 90 turned
// counter-clockwise to landscape, 270 or -90 clockwise).
#pragma once

#include <glm/vec3.hpp>

class DeviceTilt {
public:
    float deadZoneDegrees = 2.0f;
    float sensitivity = 1.0f;

    /** The next reading is taken as the neutral pose. */
    void calibrate() { calibrating_ = true; }
    bool calibrated() const { return !calibrating_; }
    /** The neutral roll, in degrees (0 until calibrated). */
    float neutralRollDegrees() const { return neutralRoll_; }

    /** The tilt for one reading (and, when asked, that reading taken as the neutral pose). */
    glm::vec3 read(double betaDegrees, double gammaDegrees, double screenAngleDegrees);

    /** Gravity in the screen's frame, uncalibrated: x right, y up the screen, z out of its front (in g). */
    static glm::vec3 down(double betaDegrees, double gammaDegrees, double screenAngleDegrees);

private:
    bool calibrating_ = true;
    float neutralRoll_ = 0.0f;
};
