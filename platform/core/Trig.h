#pragma once
// Trigonometry that gives the same bits on every build. The C libraries of the desktop and of the
// browser build round their sinf, cosf, tanf, asinf, acosf and atan2f differently in the last
// bit for some arguments, and a match that turns, aims or projects through them would then come
// out differently on a phone and on a desktop. These use only addition, subtraction,
// multiplication, division and square root (which IEEE 754 rounds exactly everywhere), work in
// double and round once to float. The simulation uses these, never the C library's.
//
// Angles are in degrees where the game keeps them in degrees: a right angle is reduced exactly, so
// CosDeg(90) is 0 and a quarter turn is exactly a quarter turn.
namespace dw {

float SinDeg(float degrees);
float CosDeg(float degrees);
float TanDeg(float degrees);
// Both at once, in double (for rotations built from the half angle).
void SinCosDeg(double degrees, double& sin, double& cos);

// In degrees: AsinDeg in [-90, 90], Atan2Deg in [-180, 180]. Asin of a value outside [-1, 1] is NaN.
float AsinDeg(float x);
float Atan2Deg(float y, float x);

}  // namespace dw
