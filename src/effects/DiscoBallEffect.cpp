#include "effects/DiscoBallEffect.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <numeric>
#include <utility>

#include "assets/Random.h"
#include "assets/ScreenSpace.h"
#include "assets/Shader.h"
#include "assets/Texture.h"
#include "runtime/EffectResources.h"
#include "script/ParameterGroup.h"

namespace {

// The same colours on every run.
constexpr unsigned facetSeed = 123456;

// Puts `items` into the order of `order` (item i moves to where its index stands).
template <typename T> void permute(std::vector<T>& items, const std::vector<size_t>& order) {
    std::vector<T> sorted;
    sorted.reserve(items.size());
    for (size_t index : order)
        sorted.push_back(std::move(items[index]));
    items = std::move(sorted);
}

} // namespace

std::unique_ptr<Effect> DiscoBallEffect::clone() const {
    return std::make_unique<DiscoBallEffect>();
}

void DiscoBallEffect::reset() {
    spin = 0.0f;
    roomSpin = 0.0f;
    glint = 0.0f;
}

void DiscoBallEffect::init() {
    reset();
    auto report = [this](const std::string& what, const std::string& part) {
        std::cout << logPrefix("DiscoBallEffect") << what << " not found, " << part << " not drawn"
                  << std::endl;
    };
    auto object = [&](const std::string& name, const char* part) -> Object3D* {
        Object3D* found = Pooled::object(name);
        if (!found)
            report("object '" + name + "'", part);
        return found;
    };
    auto texture = [&](const std::string& name, const char* part) -> Texture* {
        Texture* found = Pooled::texture(name);
        if (!found)
            report("texture '" + name + "'", part);
        return found;
    };

    ballObject = object(parameter("discoballA"), "the ball's body is");
    facetObject = object(parameter("discoballB"), "the mirror facets are");
    lightTexture = texture(parameter("lighttex"), "the mirror facets are");
    roomObject = object("cube", "the room is");
    logoTexture = texture("vrllogo", "the room is");
    const std::string shaderName = parameter("discoball_shader");
    ballShader = Pooled::shader(shaderName);
    if (!ballShader)
        report("shader '" + shaderName + "'", "the ball's body is");

    if (facets.empty())
        collectFacets();
    glintThreshold = 0.985f;
}

void DiscoBallEffect::collectFacets() {
    if (!facetObject || !facetObject->root)
        return;
    // A child without a mesh has nothing to draw or to glint with.
    size_t found = 0;
    for (const auto& child : facetObject->root->children)
        if (child && child->mesh && ++found <= maxFacets)
            facets.push_back(child->mesh.get());
    // Each facet is a draw of its own every frame: beyond this many a frame takes seconds.
    if (found > maxFacets)
        std::cout << logPrefix("DiscoBallEffect") << "object '" << parameter("discoballB") << "' holds "
                  << found << " facets, more than the " << maxFacets << " the ball draws; the first "
                  << maxFacets << " are drawn" << std::endl;
    facetCount = static_cast<int>(facets.size());
    facetDirections.assign(facets.size(), {0.0f, 0.0f, 0.0f});
    facetColors.assign(facets.size(), MeshMaterial{});

    std::srand(facetSeed);
    auto next = [] { return static_cast<float>(randomUpTo32767()) / 32767.0f; };
    for (size_t i = 0; i < facets.size(); ++i) {
        // The facet draws with the colour the effect hands it, not its own.
        facets[i]->material.reset();
        MeshMaterial& colour = facetColors[i];
        colour.diffuse = {0.5f, 0.5f, 0.5f};
        colour.emission = {0.0f, 0.0f, 0.0f};
        const float r = next();
        const float g = next();
        const float b = next();
        colour.ambient = {r, g, b};
    }
}

void DiscoBallEffect::analyseFacets(const float m[16]) {
    glint = 0.0f;
    const size_t count = facets.size();
    for (size_t i = 0; i < count; ++i) {
        const auto& v = facets[i]->vectors[0];
        std::array<float, 3> d{m[0] * v[0] + m[4] * v[1] + m[8] * v[2],
                               m[1] * v[0] + m[5] * v[1] + m[9] * v[2],
                               m[2] * v[0] + m[6] * v[1] + m[10] * v[2]};
        // A zero vector has no direction: it stays zero and never glints.
        const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        if (length > 0.0f)
            for (float& c : d)
                c /= length;
        facetDirections[i] = d;
    }

    // Farthest first, equal depths in the order of the last frame. A stable sort rather than the
    // selection sort, whose work grows with the square of the facets.
    order.resize(count);
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [this](size_t a, size_t b) { return facetDirections[a][2] < facetDirections[b][2]; });
    permute(facetDirections, order);
    permute(facets, order);
    permute(facetColors, order);

    for (size_t i = 0; i < count; ++i) {
        const float z = facetDirections[i][2];
        if (z > glintThreshold) {
            const float e = std::sin(z - glintThreshold) * (1.0f / (1.0f - glintThreshold)) * 0.8f;
            if (e > glint) {
                glint = e;
                glintFacet = static_cast<int>(i);
            }
        }
    }
}

void DiscoBallEffect::advance(uint32_t time) {
    const float dt = frameStep(time);
    spin += dt * spinPerMs;
    roomSpin += dt * roomSpinPerMs;
}

void DiscoBallEffect::callMethod(std::string method, ParameterGroup* group) {
    if (!group)
        return;
    if (method == "setRenderTarget")
        setRenderTarget(group->get("p2"));
}

void DiscoBallEffect::drawRoom(float turn) {
    if (!roomObject || !logoTexture)
        return;
    glPushMatrix();
    glEnable(GL_COLOR_MATERIAL);
    glColor4f(0.5f, 0.5f, 0.5f, 1.0f);
    glTranslatef(0.0f, 0.0f, -16.0f);
    glRotatef(turn, 0.5f, 1.0f, 0.0f);
    glScalef(50.0f, 50.0f, 50.0f);
    // Seen from inside. A box seen from inside never hides part of itself and lies behind the
    // ball, so it needs no depth test (a software renderer pays for one on every pixel).
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    logoTexture->wrap = GL_REPEAT;
    logoTexture->bind();
    roomObject->draw();
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glBindTexture(logoTexture->target, 0);
    glDisable(logoTexture->target);
    glPopMatrix();
}

void DiscoBallEffect::drawBody() {
    if (!ballObject || !ballShader)
        return;
    glEnable(GL_COLOR_MATERIAL);
    glDisable(GL_CULL_FACE);
    glUseProgram(ballShader->program);
    ballShader->setUniform3f("LightPosition", -20.0f, -20.0f, 100.0f);
    ballShader->setUniform3f("EyePosition", 0.0f, 0.0f, 0.0f);
    ballShader->setUniform4f("Ambient", 0.3f, 0.3f, 0.3f, 1.0f);
    ballShader->setUniform4f("Diffuse", 0.3f, 0.3f, 0.3f, 1.0f);
    ballShader->setUniform4f("Specular", 0.25f, 0.25f, 0.25f, 1.0f);
    ballShader->setUniform1f("SpecularPower", 5.0f);
    ballObject->draw();
    resetShaderState();
    glEnable(GL_CULL_FACE);
}

void DiscoBallEffect::drawFacets() {
    if (facets.empty() || !lightTexture)
        return;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_DST_ALPHA);
    lightTexture->bind();
    for (size_t i = 0; i < facets.size(); ++i) {
        const Rgb& colour = facetColors[i].ambient;
        glColor3f(colour[0], colour[1], colour[2]);
        drawMesh(facetColors[i], *facets[i]);
    }
    glBindTexture(lightTexture->target, 0);
    glDisable(lightTexture->target);
    glDisable(GL_BLEND);
    glDisable(GL_COLOR_MATERIAL);
}

void DiscoBallEffect::drawFlash() {
    if (glint == 0.0f || glintFacet < 0 || static_cast<size_t>(glintFacet) >= facetColors.size())
        return;
    ScreenSpaceGuard screen;
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_COLOR_MATERIAL);
    const Rgb& colour = facetColors[static_cast<size_t>(glintFacet)].ambient;
    glColor4f(colour[0], colour[1], colour[2], glint);
    glBegin(GL_QUADS);
    glVertex2f(-1.0f, -1.0f);
    glVertex2f(1.0f, -1.0f);
    glVertex2f(1.0f, 1.0f);
    glVertex2f(-1.0f, 1.0f);
    glEnd();
    glDisable(GL_BLEND);
    glDisable(GL_COLOR_MATERIAL);
}

void DiscoBallEffect::advanceTo(uint32_t time) {
    advance(time);
}

void DiscoBallEffect::draw(uint32_t time) {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);

    // The frame shows the turns one frame at 60 frames/s before its own time, as it always did at
    // that rate; taken from this frame's time, any frame rate shows the same turn at the same time.
    advance(time);
    const float shownSpin = spin - spinPerMs * referenceFrame;
    drawRoom(roomSpin - roomSpinPerMs * referenceFrame);

    // The ball sways left and right while it turns; this stays for the rest of the frame.
    glTranslatef(std::sin(shownSpin / 80.0f) * 5.0f, 0.0f, 0.0f);
    glTranslatef(0.0f, 0.0f, -16.0f);
    glRotatef(shownSpin, 0.4f, -3.0f, 0.0f);

    drawBody();

    float modelview[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    analyseFacets(modelview);

    drawFacets();
    drawFlash();
}

std::vector<ShaderUse> DiscoBallEffect::shaderUses(const ParameterGroup& group) const {
    return {{group.get("discoball_shader"), {"SpecularPower"}}};
}
