// The points of a merge, "+ 128", over the merged block: the request writes the text, then grows
// it and lifts it off the block; the label fades out over the end of its half second. The label's
// rectangle is fitted to the text, so it is the text's box. Depends on the pools and the UI text.
#pragma once

#include "core/recycler.h"

namespace numivo {

class TextLabel;

class ScoreEffect : public Recycler {
public:
    TextLabel* m_Txt = nullptr;

    // Writes "+ points" and fits the label's rectangle to it.
    void SetPoints(int points);
    void OnEnable() override;
    void Update() override;

    static constexpr float kLifeSeconds = 0.5f;

private:
    void SetFade(float f);
    float age_ = 0;
    float outlineAlpha_ = -1;  // the outline's own alpha, read the first time it is needed
};

}  // namespace numivo
