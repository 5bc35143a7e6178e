#pragma once
#include <string>

namespace dw {
class Slider;
class Text;
}  // namespace dw

// The progress display of the loading screens: a bar and a percentage text. A scene load reports
// 0 to 0.9 while it loads, so 0.9 reads as a full bar.
namespace loadingprogress {

// progress / 0.9 in single precision, clamped to 0..1.
float Fraction(float progress);
// The fraction × 100 rounded to the nearest whole number, halves to the even one, followed by
// "%": 0%, 56%, 100%.
std::string Percent(float progress);
// Sets the bar to the fraction and the text to the percentage; either may be absent.
void Show(float progress, dw::Slider* slider, dw::Text* text);

}  // namespace loadingprogress
