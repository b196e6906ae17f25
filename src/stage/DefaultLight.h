#pragma once
// Light 0 as every frame starts it: the default material's colours and the light position. Effects
// may change them (the boombox moves the light with its camera); reset() puts them back.
struct DefaultLight {
    static float ambient[4];
    static float diffuse[4];
    static float position[4];
    static void reset();
};

// Sets light 0 from DefaultLight, in the coordinates of the current modelview matrix.
void applyDefaultLight();
// The GL state and light the main loop starts from: back faces culled, depth test, light 0 lit
// as applyDefaultLight sets it (in the coordinates of the current modelview matrix).
void prepareRunState();
