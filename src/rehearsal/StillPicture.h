#pragma once
// The picture a paused rehearsal keeps showing: a copy of the window, in a texture released with
// its owner.
class StillPicture {
public:
    StillPicture() = default;
    ~StillPicture();
    StillPicture(const StillPicture&) = delete;
    StillPicture& operator=(const StillPicture&) = delete;

    // Copies the whole back buffer of a w x h window.
    void grab(int w, int h);
    // Draws it over the whole window, leaving the GL state as it found it.
    void draw() const;
    bool empty() const { return texture == 0; }

private:
    unsigned int texture = 0;
    int width = 0;
    int height = 0;
};
