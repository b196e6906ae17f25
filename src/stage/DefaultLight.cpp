/*
 * Keeps light 0's colours and position in arrays that effects may change, and hands them to GL
 * with the state the main loop starts from. Changing an array does nothing in GL until
 * applyDefaultLight runs again.
 */
#include "stage/DefaultLight.h"

#include <GL/glew.h>

#include <algorithm>
#include <iterator>

namespace {
constexpr float kDefaultMaterial[4] = {0.75f, 0.75f, 0.75f, 1.0f};
constexpr float kDefaultPosition[4] = {0.0f, 0.0f, 2.0f, 1.0f};
} // namespace

// These start values and reset() use the same constants, so both give the same light.
float DefaultLight::ambient[4] = {kDefaultMaterial[0], kDefaultMaterial[1], kDefaultMaterial[2],
                                  kDefaultMaterial[3]};
float DefaultLight::diffuse[4] = {kDefaultMaterial[0], kDefaultMaterial[1], kDefaultMaterial[2],
                                  kDefaultMaterial[3]};
float DefaultLight::position[4] = {kDefaultPosition[0], kDefaultPosition[1], kDefaultPosition[2],
                                   kDefaultPosition[3]};

void DefaultLight::reset() {
    std::copy(std::begin(kDefaultMaterial), std::end(kDefaultMaterial), ambient);
    std::copy(std::begin(kDefaultMaterial), std::end(kDefaultMaterial), diffuse);
    std::copy(std::begin(kDefaultPosition), std::end(kDefaultPosition), position);
}

void applyDefaultLight() {
    glLightfv(GL_LIGHT0, GL_AMBIENT, DefaultLight::ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, DefaultLight::diffuse);
    // The fourth component is 1, so GL takes this as a point, (0, 0, 2), not as a direction.
    glLightfv(GL_LIGHT0, GL_POSITION, DefaultLight::position);
}

void prepareRunState() {
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    applyDefaultLight();
}
