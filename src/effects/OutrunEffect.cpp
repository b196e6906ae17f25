#include "effects/OutrunEffect.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <vector>

#include "assets/Binary.h"
#include "assets/ScreenSpace.h"
#include "assets/Texture.h"
#include "assets/VBODynamic.h"
#include "base/SetupLog.h"
#include "base/TextUtils.h"
#include "runtime/EffectResources.h"
#include "script/ParameterGroup.h"
#include "stage/Screen.h"

namespace {

constexpr float vergeReach = 45.0f;
constexpr float hillScale = 2.7f;
constexpr float turnScale = 2.0f;
constexpr int vertexCapacity = 112000;
// The backdrop picture is two views wide: the 3-unit quad shows 0.75 of it, one view half of it,
// so no view shows it twice. The pan was tuned for a picture that repeats 2.5 times across the
// quad; in widths of this one, 10/3 as wide, it is scaled by the same factor as the span, so the
// hills move on the screen as fast as they were tuned to.
constexpr float backdropSpan = 0.75f;
constexpr float backdropPanScale = backdropSpan / 2.5f;
// The sun is its own picture, drawn between the backdrop's sky and its hills: its middle stands
// this high above the backdrop's bottom edge (the hills' foot is at 0.43), and the picture, disc
// and halo, is this large on the screen (1.6 times the disc's radius of 0.15, 16:9 round).
constexpr float sunCentreHeight = 0.49f;
constexpr float sunHalfWidth = 0.24f;
constexpr float sunHalfHeight = sunHalfWidth * 16.0f / 9.0f;

// Keeps a scroll offset inside one period; exactly 0 counts as a full period. A slow frame can
// move the road by several periods at once: it is brought back by all of them, not just one.
float wrapInto(float value, float period) {
    if (value >= period)
        return std::fmod(value, period);
    if (value <= 0.0f)
        return std::fmod(value, period) + period;
    return value;
}

void applyTween(const TimeTween& tween, uint32_t t, float& value) {
    if (tween.covers(t))
        value = valueAt(tween, t)[0];
}

// The road holds the ramp; before the first init there is no road and only the times are kept.
void setRamp(TimeTween* tween, Timestamp& start, Timestamp& end, const ParameterGroup& group) {
    start = Timestamp(group.get("p1"));
    end = Timestamp(group.get("p2"));
    if (!tween)
        return;
    tween->start = start;
    tween->end = end;
    tween->from = {toFloat(group.get("p3")), 0.0f, 0.0f};
    tween->to = {toFloat(group.get("p4")), 0.0f, 0.0f};
}

void unbindTexture(const Texture& texture) {
    glBindTexture(texture.target, 0);
    glDisable(texture.target);
}

} // namespace

// ---------------------------------------------------------------------------------------------

RoadTilemap::RoadTilemap() : tileSize(width / static_cast<float>(tilesAcross)) {
    quadsPerRow = tilesAcross + 2;
}

RoadTilemap::~RoadTilemap() {
    if (colourTexture != 0)
        glDeleteTextures(1, &colourTexture);
}

float RoadTilemap::bend(float d) const {
    return std::cos(d * tileSize) - 1.0f;
}

void RoadTilemap::generate() {
    const int rows = repeats * rowsPerRepeat;
    generatedRows = std::min(rows, capacity / (quadsPerRow * 4 * 3));
    // Stepping by subtraction, row after row, as the tiles of each row were laid out: a strip's
    // corners sit exactly on the edges of its rows.
    rowEdges.assign(static_cast<size_t>(generatedRows) + 1, 0.0f);
    float z = -1.0f;
    for (int row = 0; row <= generatedRows; ++row) {
        rowEdges[static_cast<size_t>(row)] = z;
        z = z - tileSize;
    }
    SetupLog::out() << "Tilemap genereated " << generatedFloats() << " / " << capacity << std::endl;
    buffer = std::make_unique<VBODynamic>(3, 0, vertexCapacity, 0);
}

void RoadTilemap::fillColours(const float* map) {
    colours = map;
    if (map)
        buildColourTexture();
}

void RoadTilemap::buildColourTexture() {
    std::vector<uint8_t> texels(static_cast<size_t>(tilesAcross) * rowsPerRepeat * 3);
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = static_cast<uint8_t>(std::lround(std::clamp(colours[i], 0.0f, 1.0f) * 255.0f));
    if (colourTexture == 0)
        glGenTextures(1, &colourTexture);
    glBindTexture(GL_TEXTURE_2D, colourTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Past the outer tiles lie the verges, which take their colours; the rows repeat.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, tilesAcross, rowsPerRepeat, 0, GL_RGB, GL_UNSIGNED_BYTE,
                 texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
}

int RoadTilemap::stripRows(int row, int viewHeight) const {
    // A chord of depth D at distance d strays turnScale * turn * tileSize^2 * D^2 / 8 from the
    // curve, and a unit at distance d spans viewHeight / 1.125 / d pixels: in the sharpest curve
    // (turn 4) the strip is as deep as keeps that within a quarter of a pixel.
    constexpr float sharpestTurn = 4.0f;
    const float strayPerSquareDepth = turnScale * sharpestTurn * tileSize * tileSize / 8.0f;
    const float pixelsPerUnit = static_cast<float>(std::max(1, viewHeight)) / (2.0f * 0.5625f);
    const float distance = 1.0f + static_cast<float>(row) * tileSize;
    const float depth = std::sqrt(0.25f * distance / (strayPerSquareDepth * pixelsPerUnit));
    return std::max(1, static_cast<int>(depth / tileSize));
}

void RoadTilemap::deform(int viewHeight) {
    strips.clear();
    if (rowEdges.empty())
        return;
    // u runs across the tiles (0 at the left edge of the first, 1 at the right of the last).
    auto stripCorner = [this](float x, float shift, float y, float z, float v) {
        strips.insert(strips.end(), {x / width + 0.5f, v, x + shift, y, z});
    };
    for (int first = 0; first < generatedRows;) {
        const int last = std::min(first + stripRows(first, viewHeight), generatedRows) - 1;
        // The bend at the near edge of the first row and at the far edge of the last one.
        const float b0 = bend(rowEdges[static_cast<size_t>(first)] + scroll);
        const float lastNear = rowEdges[static_cast<size_t>(last)] + scroll;
        const float b1 = bend(lastNear - tileSize);
        const float nearX = turnScale * turn * b0;
        const float nearY = hillScale * hill * b0;
        const float farX = turnScale * turn * b1;
        const float farY = hillScale * hill * b1;
        // The strip's corners: the outer verge edges, bent.
        const float z0 = rowEdges[static_cast<size_t>(first)];
        const float z1 = rowEdges[static_cast<size_t>(last) + 1];
        const float v0 = static_cast<float>(first) / static_cast<float>(rowsPerRepeat);
        const float v1 = static_cast<float>(last + 1) / static_cast<float>(rowsPerRepeat);
        stripCorner(-vergeReach, nearX, nearY, z0, v0);
        stripCorner(vergeReach, nearX, nearY, z0, v0);
        stripCorner(vergeReach, farX, farY, z1, v1);
        stripCorner(-vergeReach, farX, farY, z1, v1);
        first = last + 1;
    }
}

void RoadTilemap::draw() const {
    if (colourTexture == 0 || strips.empty())
        return;
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, colourTexture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glInterleavedArrays(GL_T2F_V3F, 0, strips.data());
    glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(strips.size() / 5));
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
}

// ---------------------------------------------------------------------------------------------

OutrunEffect::~OutrunEffect() = default;

std::unique_ptr<Effect> OutrunEffect::clone() const {
    return std::make_unique<OutrunEffect>();
}

Texture* OutrunEffect::lookUpTexture(const std::string& what, const std::string& name) const {
    Texture* found = Pooled::texture(name);
    if (!found)
        std::cout << logPrefix("OutrunEffect") << what << " '" << name << "' not found, it is not drawn"
                  << std::endl;
    return found;
}

void OutrunEffect::takeRoadmap() {
    const std::string name = parameter("roadmap");
    roadmapData = Pooled::binary(name);
    if (!roadmapData)
        std::cout << logPrefix("OutrunEffect") << "colour map '" << name
                  << "' not found, the road is not drawn" << std::endl;
    else if (roadmapData->size() < minimumRoadmapBytes)
        std::cout << logPrefix("OutrunEffect") << "colour map '" << name << "' holds " << roadmapData->size()
                  << " bytes, " << minimumRoadmapBytes << " needed, the road is not drawn" << std::endl;
}

void OutrunEffect::init() {
    takeRoadmap();
    const bool usable = roadmapData && roadmapData->size() >= minimumRoadmapBytes;
    if (!road) {
        road = std::make_unique<RoadTilemap>();
        road->generate();
        coloured = false;
    }
    // A short map would be read past its end: such a road keeps no colours and is not drawn.
    if (usable && !coloured) {
        road->fillColours(roadmapData->asFloats(minimumRoadmapBytes));
        coloured = true;
    }
    reset();
    road->cameraHeight = -0.75f;
    treeTexture = lookUpTexture("tree texture", parameter("treetex"));
    backgroundTexture = lookUpTexture("backdrop texture", parameter("outrunbg"));
    // The sun is ours, not part of the classic road: missing, it is worth a word only when the
    // script asked for one.
    sunTexture = parameterGiven("sun") ? lookUpTexture("sun texture", parameter("sun"))
                                       : Pooled::texture(parameter("sun"));
    carTexture = lookUpTexture("car texture", parameter("car_straight"));
}

void OutrunEffect::reset() {
    if (!road)
        return;
    road->scroll = 0.0f;
    road->treeScroll = 0.0f;
    road->turn = 0.0f;
    road->hill = 0.0f;
    road->speed = 0.005f;
    lagged = {road->speed, road->speed, road->turn, road->hill, {road->speed, road->turn, road->hill}};
}

void OutrunEffect::callMethod(std::string method, ParameterGroup* group) {
    if (!group)
        return;
    if (method == "softTurn") {
        setRamp(road ? &road->turnTween : nullptr, turnStart, turnEnd, *group);
    } else if (method == "softHill") {
        setRamp(road ? &road->hillTween : nullptr, hillStart, hillEnd, *group);
    } else if (method == "softSpeed") {
        setRamp(road ? &road->speedTween : nullptr, speedStart, speedEnd, *group);
    } else if (method == "car_texture") {
        // p2 names one of the effect's own parameters, whose value names the texture.
        const std::string key = group->get("p2");
        if (params && params->contains(key)) {
            carTexture = lookUpTexture("car texture", parameter(key));
        } else {
            carTexture = nullptr;
            std::cout << logPrefix("OutrunEffect") << "no parameter '" << key
                      << "' names a car texture, it is not drawn" << std::endl;
        }
    } else if (method == "setRenderTarget") {
        setRenderTarget(group->get("p2"));
    }
}

void OutrunEffect::advanceTo(uint32_t time) {
    if (!road)
        return;
    RoadTilemap& r = *road;
    // Tuned per frame at 60 frames/s, the road moved at the previous frame's speed, the trees at
    // this frame's, the backdrop panned with the previous frame's curve: half a frame behind and
    // ahead of the frame's time. Taken a millisecond at a time with the ramps where they stood
    // that much earlier or later, every frame rate covers the same distance by the same time.
    const int steps = static_cast<int>(std::lround(frameStep(time)));
    // Half a frame from the middle of each millisecond's step, which ends at u: 9 ms back, 8 ahead.
    const uint32_t behind = static_cast<uint32_t>(std::lround(referenceFrame / 2.0f + 0.5f));
    const uint32_t ahead = static_cast<uint32_t>(std::lround(referenceFrame / 2.0f - 0.5f));
    const float panPerMs = backdropPanScale * turnScale * r.bend(3.0f) / 30.0f / referenceFrame;
    const float rowsLength = static_cast<float>(r.rowsPerRepeat) * r.tileSize;
    const float spacing = (r.width / static_cast<float>(r.tilesAcross)) * static_cast<float>(r.repeats);
    float roadDistance = 0.0f;
    float treeDistance = 0.0f;
    // A value set on the road from outside a ramp holds from now on.
    if (r.speed != lagged.seen[0])
        lagged.speed = lagged.treeSpeed = r.speed;
    if (r.turn != lagged.seen[1])
        lagged.turn = r.turn;
    if (r.hill != lagged.seen[2])
        lagged.hill = r.hill;
    for (int i = steps - 1; i >= 0; --i) {
        const uint32_t u = time - static_cast<uint32_t>(i);
        if (u >= behind) {
            applyTween(r.speedTween, u - behind, lagged.speed);
            applyTween(r.turnTween, u - behind, lagged.turn);
        }
        applyTween(r.speedTween, u + ahead, lagged.treeSpeed);
        r.backgroundScroll += panPerMs * lagged.turn;
        roadDistance += lagged.speed;
        treeDistance += lagged.treeSpeed;
    }
    r.scroll = wrapInto(r.scroll + roadDistance, rowsLength);
    r.treeScroll = wrapInto(r.treeScroll + treeDistance, spacing);
    // The backdrop stands where the hill stood a frame at 60 frames/s before.
    const uint32_t frame = static_cast<uint32_t>(std::lround(referenceFrame));
    if (time >= frame)
        applyTween(r.hillTween, time - frame, lagged.hill);
    applyTween(r.turnTween, time, r.turn);
    applyTween(r.hillTween, time, r.hill);
    applyTween(r.speedTween, time, r.speed);
    lagged.seen = {r.speed, r.turn, r.hill};
}

void OutrunEffect::draw(uint32_t time) {
    if (!road)
        return;
    advanceTo(time);

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_DEPTH_TEST);

    drawBackdrop(lagged.hill);
    glEnable(GL_DEPTH_TEST);
    drawRoad();
    drawHaze();
    drawTrees();
    drawCar();

    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
}

float OutrunEffect::vanishingPointX() const {
    // The middle of the road where its last row ends, through the projection the road is drawn
    // with: on a straight road the middle of the view, in a curve where the road disappears.
    const RoadTilemap& r = *road;
    const float z = r.rowEdges.empty() ? -18.0f : r.rowEdges.back();
    const float x = turnScale * r.turn * r.bend(z);
    GLfloat p[16];
    glGetFloatv(GL_PROJECTION_MATRIX, p);
    const float w = p[3] * x + p[11] * z + p[15];
    return w > 0.0f ? (p[0] * x + p[8] * z + p[12]) / w : 0.0f;
}

void OutrunEffect::drawBackdrop(float hill) {
    if (!backgroundTexture)
        return;
    const float sunX = sunTexture ? vanishingPointX() : 0.0f;
    backgroundTexture->bind();
    {
        ScreenSpaceGuard screen;
        glEnable(GL_COLOR_MATERIAL);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        const float a = hillScale * hill * road->bend(-4.8f) - 0.5f;
        const float u0 = road->backgroundScroll;
        // The picture's alpha marks its hills; this pass draws it whole and opaque, as an RGB
        // picture would be.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_REPLACE);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_PRIMARY_COLOR);
        drawBackdropPart(-1.5f, 1.5f, u0, a);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_TEXTURE);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_MODULATE);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        if (sunTexture) {
            const float sunY = a + sunCentreHeight;
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            sunTexture->bind();
            glBegin(GL_QUADS);
            glTexCoord2f(0.0f, 0.0f);
            glVertex2f(sunX - sunHalfWidth, sunY - sunHalfHeight);
            glTexCoord2f(1.0f, 0.0f);
            glVertex2f(sunX + sunHalfWidth, sunY - sunHalfHeight);
            glTexCoord2f(1.0f, 1.0f);
            glVertex2f(sunX + sunHalfWidth, sunY + sunHalfHeight);
            glTexCoord2f(0.0f, 1.0f);
            glVertex2f(sunX - sunHalfWidth, sunY + sunHalfHeight);
            glEnd();
            // The hills in front of the sun again, over the sun's width only.
            backgroundTexture->bind();
            drawBackdropPart(sunX - sunHalfWidth, sunX + sunHalfWidth, u0, a);
            glDisable(GL_BLEND);
        }
        glDisable(GL_COLOR_MATERIAL);
    }
    // The sun shares the backdrop's target: one unbind serves both.
    unbindTexture(*backgroundTexture);
}

void OutrunEffect::drawBackdropPart(float x0, float x1, float u0, float a) const {
    // The whole quad runs from -1.5 to 1.5 and shows backdropSpan picture widths from u0.
    auto u = [u0](float x) { return u0 + (x + 1.5f) / 3.0f * backdropSpan; };
    glBegin(GL_QUADS);
    glTexCoord2f(u(x0), 0.0f);
    glVertex2f(x0, a);
    glTexCoord2f(u(x1), 0.0f);
    glVertex2f(x1, a);
    glTexCoord2f(u(x1), 1.0f);
    glVertex2f(x1, a + 1.0f);
    glTexCoord2f(u(x0), 1.0f);
    glVertex2f(x0, a + 1.0f);
    glEnd();
}

void OutrunEffect::drawRoad() {
    RoadTilemap& r = *road;
    glPushMatrix();
    if (coloured) {
        r.deform(Screen::viewportHeight());
        glTranslatef(0.0f, r.cameraHeight, r.scroll);
        r.draw();
    }
    glPopMatrix();
}

void OutrunEffect::drawHaze() {
    glDisable(GL_DEPTH_TEST);
    {
        ScreenSpaceGuard screen;
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        const float top = std::max(0.0f, hillScale * road->hill * road->bend(-5.3f)) - 0.07f;
        glBegin(GL_QUADS);
        glColor4f(0.45f, 0.0f, 0.75f, 0.0f);
        glVertex2f(-1.5f, -1.0f);
        glVertex2f(1.5f, -1.0f);
        glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
        glVertex2f(1.5f, top);
        glVertex2f(-1.5f, top);
        glEnd();
        glDisable(GL_BLEND);
    }
    glEnable(GL_DEPTH_TEST);
}

void OutrunEffect::drawTrees() {
    RoadTilemap& r = *road;
    const float spacing = (r.width / static_cast<float>(r.tilesAcross)) * static_cast<float>(r.repeats);
    if (!treeTexture)
        return;
    treeTexture->bind();
    glPushMatrix();
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glTranslatef(0.0f, r.cameraHeight - 0.8124f, r.treeScroll);

    // Only the left part of the picture holds the palm; the left tree shows it mirrored.
    constexpr float treeWidth = 1.6248f;
    constexpr float treeHeight = 2.8512f;
    constexpr float uMax = 0.4062f;
    // Only the parts of the picture that show are drawn (most of the quad is sky between the
    // fronds and beside the trunk).
    const Texture& picture = *treeTexture;
    auto tree = [&picture](float left, float bottom, float z, float uLeft, float uRight) {
        const float corners[4][3] = {{left, bottom, z},
                                     {left + treeWidth, bottom, z},
                                     {left + treeWidth, bottom + treeHeight, z},
                                     {left, bottom + treeHeight, z}};
        drawVisiblePart(picture, corners, uLeft, 0.0f, uRight, 1.0f);
    };
    // The farthest pair first; they fade in as they come closer (the farthest is still invisible).
    for (int i = 1; i < 10; ++i) {
        const float z = -15.0f + static_cast<float>(i) * spacing;
        const float d = r.treeScroll + z;
        const float xs = turnScale * r.turn * r.bend(d);
        const float ys = hillScale * r.hill * r.bend(d);
        glColor4f(0.0f, 0.0f, 0.0f, 0.1f * static_cast<float>(i));
        tree(xs - 2.7f, ys, z, uMax, 0.0f);
        tree(xs + 1.15f, ys, z, 0.0f, uMax);
    }
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glPopMatrix();
    unbindTexture(*treeTexture);
}

void OutrunEffect::drawCar() {
    glLoadIdentity();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_COLOR_MATERIAL);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    if (carTexture) {
        carTexture->bind();
        glBegin(GL_QUADS);
        glTexCoord2f(0.0f, 0.0f);
        glVertex3f(-1.55f, -4.4f, -6.0f);
        glTexCoord2f(1.0f, 0.0f);
        glVertex3f(1.75f, -4.4f, -6.0f);
        glTexCoord2f(1.0f, 1.0f);
        glVertex3f(1.75f, -1.4f, -6.0f);
        glTexCoord2f(0.0f, 1.0f);
        glVertex3f(-1.55f, -1.4f, -6.0f);
        glEnd();
        unbindTexture(*carTexture);
    }
    glDisable(GL_BLEND);
    glDisable(GL_COLOR_MATERIAL);
}
