#include "effects/NeonRibbonEffect.h"

#include <iostream>

#include <GL/glew.h>

#include <algorithm>
#include <iostream>

#include "assets/PolygonMesh.h"
#include "assets/Texture.h"
#include "assets/VBODynamic.h"
#include "base/TextUtils.h"
#include "base/Timestamp.h"
#include "runtime/EffectResources.h"
#include "script/ParameterGroup.h"
#include "stage/Screen.h"

namespace {

constexpr float floorHeight = -5.0f;
// The floor's side over which its picture is shown once.
constexpr float floorTile = 40.0f;

// "a, b, c, ..." into values; false unless exactly n numbers.
template <size_t n> bool readNumbers(const std::string& text, std::array<float, n>& values) {
    StringTokenizer tokens(text, ",");
    if (tokens.countTokens() != static_cast<int>(n))
        return false;
    for (float& value : values) {
        const std::string token = trim(tokens.nextToken());
        if (!isFloat(token))
            return false;
        value = toFloat(token);
    }
    return true;
}

} // namespace

NeonRibbon::NeonRibbon(int count, float pathScale, const std::array<float, 4>& drawColor, int octaves)
    : pointCount(std::max(count, 0)), scale(pathScale), color(drawColor) {
    noise.octaves = octaves;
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
    readLook();
    pointCount = 10000;
    ribbon1 = std::make_unique<NeonRibbon>(pointCount, 40.0f, look.color1, look.octaves);
    ribbon2 = std::make_unique<NeonRibbon>(pointCount, 41.0f, look.color2, look.octaves);
}

void NeonRibbonEffect::readLook() {
    look = NeonRibbonLook();
    // A value that does not read keeps the original look; the definition file checks the types.
    auto number = [this](const char* name, float& value) {
        const std::string text = trim(parameter(name));
        if (isFloat(text))
            value = toFloat(text);
    };
    const std::string octaves = trim(parameter("octaves"));
    if (isInteger(octaves))
        look.octaves = std::clamp(toInt(octaves), 1, 8);
    // A value the script gives that does not read is worth a word; the words of the definition's
    // defaults (white, original, none) name the original look.
    auto unread = [this](const char* name, const char* form, const char* original) {
        if (parameterGiven(name) && trim(parameter(name)) != original)
            std::cout << logPrefix("NeonRibbonEffect") << name << " '" << parameter(name) << "' is not "
                      << form << ", the original look is kept" << std::endl;
    };
    if (!readNumbers(parameter("color1"), look.color1))
        unread("color1", "r, g, b, a", "white");
    if (!readNumbers(parameter("color2"), look.color2))
        unread("color2", "r, g, b, a", "white");
    number("turnspeed", look.turnSpeed);
    const std::string level = trim(parameter("level"));
    look.level = level == "1" || level == "true";
    number("pitch", look.pitch);
    number("heightscale", look.heightScale);
    if (!readNumbers(parameter("tip"), look.tip))
        unread("tip", "x, y, z", "original");
    const std::string trail = trim(parameter("trail"));
    if (isInteger(trail))
        look.trail = std::max(toInt(trail), 0);
    number("floorsize", look.floorSize);
    const std::string ceiling = trim(parameter("ceiling"));
    look.hasCeiling = isFloat(ceiling);
    if (!look.hasCeiling)
        unread("ceiling", "a height or none", "none");
    if (look.hasCeiling)
        look.ceiling = toFloat(ceiling);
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
        // A new flight turns from the start again: played through or started inside it, the
        // view shows the same turn, whatever earlier flights turned.
        if (ribbon1)
            ribbon1->angle = 10.0f;
    }
}

void NeonRibbonEffect::drawFloor() {
    if (floorProblem.report(floorTexture ? std::string()
                                         : logPrefix("NeonRibbonEffect") + "texture '" + floorName +
                                               "' not found, the floor is not drawn"))
        return;
    const float half = look.floorSize;
    // The picture repeats every floorTile, so a larger floor keeps the size of its squares.
    const float repeats = half / floorTile;
    if (repeats > 1.0f)
        floorTexture->wrap = GL_REPEAT;
    floorTexture->bind();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(-half, floorHeight, half);
    glTexCoord2f(repeats, 0.0f);
    glVertex3f(half, floorHeight, half);
    glTexCoord2f(repeats, repeats);
    glVertex3f(half, floorHeight, -half);
    glTexCoord2f(0.0f, repeats);
    glVertex3f(-half, floorHeight, -half);
    glEnd();
    glBindTexture(floorTexture->target, 0);
    glDisable(floorTexture->target);
}

void NeonRibbonEffect::advanceTo(uint32_t time) {
    if (growTween.covers(time) && ribbon1 && ribbon2)
        ribbon1->angle += frameStep(time) * look.turnSpeed;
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
    const float angle = ribbon1->angle - look.turnSpeed * referenceFrame;

    const int count = static_cast<int>(grown);
    placeView(ribbon1->point(count), angle);
    drawFloor();
    drawLines(count);
}

void NeonRibbonEffect::placeView(const Vec3& tip, float angle) {
    if (!look.level) {
        // The tip of the first line stays in one place on screen while the world turns about the
        // axis through the origin and the tip.
        glTranslatef(look.tip[0] - tip[0], look.tip[1] - tip[1], look.tip[2] - tip[2]);
        glRotatef(angle, tip[0], tip[1], tip[2]);
        return;
    }
    // Level: the world turns about the vertical through the tip, so the floor stays flat and the
    // horizon level; the pitch tilts the view about the tip. Heights are scaled about the tip so
    // that the lines sweep low over the floor instead of climbing across the sky.
    glTranslatef(look.tip[0], look.tip[1], look.tip[2]);
    glRotatef(look.pitch, 1.0f, 0.0f, 0.0f);
    glRotatef(angle, 0.0f, 1.0f, 0.0f);
    glScalef(1.0f, look.heightScale, 1.0f);
    glTranslatef(-tip[0], -tip[1], -tip[2]);
}

void NeonRibbonEffect::drawLines(int count) {
    // Points 2i and 2i + 1 make one segment: the trail starts on an even point.
    int first = 0;
    if (look.trail > 0 && count > look.trail)
        first = (count - look.trail) & ~1;
    const bool clipped = look.hasCeiling;
    if (clipped) {
        // Nothing above the ceiling, a height on the picture (-1 bottom, 1 top): a plane through
        // the eye, given in eye space, kept where projection y / -z stays below it.
        float projection[16];
        glGetFloatv(GL_PROJECTION_MATRIX, projection);
        const GLdouble plane[4] = {0.0, -projection[5], -(projection[9] + look.ceiling), 0.0};
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        glClipPlane(GL_CLIP_PLANE0, plane);
        glPopMatrix();
        glEnable(GL_CLIP_PLANE0);
    }
    // Ten window pixels wide, whatever size of framebuffer the lines are drawn into.
    const float lineWidth = std::max(1.0f, 10.0f * Screen::pixelScale());
    for (NeonRibbon* ribbon : {ribbon1.get(), ribbon2.get()}) {
        glLineWidth(lineWidth);
        glColor4f(ribbon->color[0], ribbon->color[1], ribbon->color[2], ribbon->color[3]);
        if (first == 0)
            ribbon->buffer->drawArrays(count, GL_LINES);
        else
            ribbon->buffer->drawRange(first, count - first, GL_LINES);
        glLineWidth(1.0f);
    }
    if (clipped)
        glDisable(GL_CLIP_PLANE0);
}
