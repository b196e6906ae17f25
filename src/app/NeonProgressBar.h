#pragma once
// The loading bar of the show: a neon fill revealed from the left over a background picture.
#include <memory>
#include <string>

#include "stage/ProgressBar.h"

class Texture;

class NeonProgressBar : public ProgressBar {
public:
    NeonProgressBar();
    ~NeonProgressBar() override;

    // Loads the two pictures; when either is missing the bar is drawn plain (one log line).
    void setup() override;
    void draw() override;

    bool hasPictures() const { return background && fill; }

    static const char* const backgroundPath;
    static const char* const fillPath;

    std::unique_ptr<Texture> background;
    std::unique_ptr<Texture> fill;
    float shownFraction = 0.0f;
};
