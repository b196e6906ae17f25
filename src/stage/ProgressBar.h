#pragma once
// The loading bar: one step per loading step, redrawn (and swapped) at each.
#include <memory>

class Texture;

class ProgressBar {
public:
    ProgressBar() = default;
    ProgressBar(int total);
    virtual ~ProgressBar() = default;
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    virtual void draw();
    virtual void setup() {}

    void step();
    void setTotal(int steps) { total = steps; }

    // The bar that loading steps advance (ProgressBar::active); owned by the loader.
    static ProgressBar* active;

    float height = 0.09f;
    float width = 1.2f;
    float centreY = 0.0f;
    float progress = 0.0f;
    int total = 1;
    int count = 0;
};

// Advances the active bar, if there is one.
void progressStep();
