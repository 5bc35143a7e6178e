#include "app/host/Phone.h"

// A desktop window has no notch, no motor and its own pixels.
namespace phone {

Margins SafeMargins() { return {}; }
void Vibrate(int) {}
bool TouchFirst() { return false; }
void SetPixelRatioCap(float) {}
bool TapTargetsWanted() { return false; }
void ReportTapTargets(const char*) {}

}  // namespace phone
