// The tween engine's own ease curves, as the clock reads them: the progress of a curve at a
// normalised time, in double so that long tweens keep their precision. ApplyEase (tween.h) is the
// same curve for the game. Depends on tween.h (Ease).
#pragma once

#include "platform/tween.h"

namespace numivo::tween_detail {

// Exactly 0 at the start and exactly 1 at the end, whatever the curve's rounding: tweens land on
// their end values bit for bit.
double EaseAt(Ease ease, double t);

}  // namespace numivo::tween_detail
