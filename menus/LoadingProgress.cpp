#include "menus/LoadingProgress.h"

#include <cmath>

#include "match/NumberText.h"
#include "platform/media/UI.h"

namespace loadingprogress {

float Fraction(float progress) {
    const float f = progress / 0.9f;
    if (!(f > 0.0f)) return 0.0f;  // NaN too
    return f < 1.0f ? f : 1.0f;
}

std::string Percent(float progress) {
    // nearbyint under the default rounding mode sends halves to the even neighbour.
    const float whole = std::nearbyint(Fraction(progress) * 100.0f);
    return numbertext::Shortest(whole) + "%";
}

void Show(float progress, dw::Slider* slider, dw::Text* text) {
    if (slider) slider->SetValue(Fraction(progress));
    if (text) text->text = Percent(progress);
}

}  // namespace loadingprogress
