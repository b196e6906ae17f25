#include "effects/NeonRibbonEffect.h"

#include <GL/glew.h>

#include <algorithm>

#include "assets/PolygonMesh.h"
#include "assets/Texture.h"
#include "assets/VBODynamic.h"
#include "base/Timestamp.h"
#include "core/Screen.h"
#include "runtime/EffectResources.h"
#include "script/ParameterGroup.h"

namespace {

const std::array<float, 4> ribbonColor{1.0f, 1.0f, 1.0f, 1.5f};

constexpr float floorHeight = -5.0f;
constexpr float floorHalfSize = 40.0f;
// The view's turn about the tip, degrees per millisecond.
constexpr float turnPerMs = 0.05f;

} // namespace

NeonRibbon::NeonRibbon(int count, float pathScale, const std::array<float, 4>& drawColor)
    : pointCount(std::max(count, 0)), scale(pathScale), color(drawColor) {
    mesh = std::make_unique<PolygonMesh>(0, pointCount, 0);
    points = mesh->positions.data();
    // Points 2i and 2i + 1 are the ends of one segment: samples 0, 1, 1, 2, 2, ... make the
    // separate segments join into one polyline.
    for (int j = 0; j < pointCount; ++j) {
        const int k = (j + 1) / 2;
        points[3 * j + 0] = noise.noise1(k) * scale - 1.0f;
        points[3 * j + 1] = noise.noise2(k, k) * scale - 1.0f;
        points[3 * j + 2] = noise.noise3(k, k, k) * scale - 1.0f;
    }
    buffer = std::make_unique<VBODynamic>(*mesh);
}

NeonRibbon::~NeonRibbon() = default;

Vec3 NeonRibbon::point(int j) const {
    if (pointCount == 0)
        return {0.0f, 0.0f, 0.0f};
    j = std::clamp(j, 0, pointCount - 1);
    return {points[3 * j], points[3 * j + 1], points[3 * j + 2]};
}

NeonRibbonEffect::NeonRibbonEffect() = default;
NeonRibbonEffect::~NeonRibbonEffect() = default;

std::unique_ptr<Effect> NeonRibbonEffect::clone() const {
    return std::make_unique<NeonRibbonEffect>();
}

void NeonRibbonEffect::init() {
    floorName = parameter("checkerfloor");
    floorTexture = Pooled::texture(floorName);
    floorProblem.forget();
    pointCount = 10000;
    ribbon1 = std::make_unique<NeonRibbon>(pointCount, 40.0f, ribbonColor);
    ribbon2 = std::make_unique<NeonRibbon>(pointCount, 41.0f, ribbonColor);
}

void NeonRibbonEffect::callMethod(std::string method, ParameterGroup* group) {
    if (!group)
        return;
    if (method == "setRenderTarget") {
        setRenderTarget(group->get("p2"));
    } else if (method == "setTimeInterval") {
        growTween.start = Timestamp(group->get("p2"));
        growTween.end = Timestamp(group->get("p3"));
        growTween.from = {0.0f, 0.0f, 0.0f};
        growTween.to = {static_cast<float>(pointCount / 2), 0.0f, 0.0f};
    }
}

void NeonRibbonEffect::drawFloor() {
    if (floorProblem.report(floorTexture ? std::string()
                                         : logPrefix("NeonRibbonEffect") + "texture '" + floorName +
                                               "' not found, the floor is not drawn"))
        return;
    floorTexture->bind();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(-floorHalfSize, floorHeight, floorHalfSize);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3f(floorHalfSize, floorHeight, floorHalfSize);
    glTexCoord2f(1.0f, 1.0f);
    glVertex3f(floorHalfSize, floorHeight, -floorHalfSize);
    glTexCoord2f(0.0f, 1.0f);
    glVertex3f(-floorHalfSize, floorHeight, -floorHalfSize);
    glEnd();
    glBindTexture(floorTexture->target, 0);
    glDisable(floorTexture->target);
}

void NeonRibbonEffect::advanceTo(uint32_t time) {
    if (growTween.covers(time) && ribbon1 && ribbon2)
        ribbon1->angle += frameStep(time) * turnPerMs;
}

void NeonRibbonEffect::draw(uint32_t time) {
    glEnable(GL_DEPTH_TEST);
    // Unlit, as every frame after the first shows it (the effects before it switch lighting
    // off): the first frame after a start position would otherwise show the lines dimmed.
    glDisable(GL_LIGHTING);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -10.0f);

    if (!growTween.covers(time) || !ribbon1 || !ribbon2)
        return;

    const float grown = valueAt(growTween, time)[0];
    // The frame shows the turn one frame at 60 frames/s before its own time, as it always did at
    // that rate; taken from this frame's time, not from the previous frame's, any frame rate shows
    // the same turn at the same time.
    advanceTo(time);
    const float angle = ribbon1->angle - turnPerMs * referenceFrame;

    // The tip of the first line stays in one place on screen while the world turns about it.
    const int count = static_cast<int>(grown);
    const Vec3 tip = ribbon1->point(count);
    glTranslatef(1.0f - tip[0], 1.0f - tip[1], -3.0f - tip[2]);
    glRotatef(angle, tip[0], tip[1], tip[2]);

    drawFloor();

    // Ten window pixels wide, whatever size of framebuffer the lines are drawn into.
    const float lineWidth = std::max(1.0f, 10.0f * Screen::pixelScale());
    for (NeonRibbon* ribbon : {ribbon1.get(), ribbon2.get()}) {
        glLineWidth(lineWidth);
        glColor4f(ribbon->color[0], ribbon->color[1], ribbon->color[2], ribbon->color[3]);
        ribbon->buffer->drawArrays(count, GL_LINES);
        glLineWidth(1.0f);
    }
}
