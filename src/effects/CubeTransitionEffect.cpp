#include "effects/CubeTransitionEffect.h"

#include <GL/glew.h>

#include "assets/FrameBufferObject.h"
#include "assets/Texture.h"
#include "base/TextUtils.h"
#include "runtime/EffectResources.h"
#include "script/ParameterGroup.h"

namespace {

// The picture spans 16/9 of the face's texture range in height, so it keeps its shape,
// centred, with the border colour above and below.
constexpr float vBottom = -0.39f;
constexpr float vTop = 1.39f;

constexpr float frontFace[4][3] = {
    {-1.0f, -1.0f, 1.0f}, {1.0f, -1.0f, 1.0f}, {1.0f, 1.0f, 1.0f}, {-1.0f, 1.0f, 1.0f}};
constexpr float rightFace[4][3] = {
    {1.0f, -1.0f, 1.0f}, {1.0f, -1.0f, -1.0f}, {1.0f, 1.0f, -1.0f}, {1.0f, 1.0f, 1.0f}};

void setMotion(TimeTween& tween, const Vec3& from, const ParameterGroup& group) {
    tween.start = Timestamp(group.get("p1"));
    tween.end = Timestamp(group.get("p2"));
    tween.from = from;
    tween.to = {toFloat(group.get("p3")), toFloat(group.get("p4")), toFloat(group.get("p5"))};
}

// A motion with a span that is over at time t.
bool finished(const TimeTween& tween, uint32_t t) {
    return tween.end.totalMilliseconds > tween.start.totalMilliseconds &&
           static_cast<int64_t>(t) > tween.end.totalMilliseconds;
}

} // namespace

std::unique_ptr<Effect> CubeTransitionEffect::clone() const {
    return std::make_unique<CubeTransitionEffect>();
}

void CubeTransitionEffect::reset() {
    angle = 0.0f;
}

void CubeTransitionEffect::init() {
    reset();
    buffersSet = false;
    borderColour = {0.0f, 0.0f, 0.0f, 0.0f};
    problem.forget();
}

void CubeTransitionEffect::callMethod(std::string method, ParameterGroup* group) {
    if (!group)
        return;
    if (method == "setBuffers") {
        buffersSet = true;
        if (FrameBufferObject* front = Pooled::framebuffer(group->get("p2"))) {
            frontBuffer = front;
            if (FrameBufferObject* side = Pooled::framebuffer(group->get("p3")))
                sideBuffer = side;
            else
                buffersSet = false;
        } else {
            buffersSet = false;
        }
        problem.forget();
    } else if (method == "easeIn" || method == "easeOut") {
        // The motion starts where the cube is at its start time, whether or not a frame was drawn
        // since the last motion (events replayed for a later start fire all at once).
        update(static_cast<uint32_t>(Timestamp(group->get("p1")).totalMilliseconds));
        setMotion(method == "easeIn" ? easeInTween : easeOutTween, position, *group);
    } else if (method == "rotateTo") {
        rotateTween.start = Timestamp(group->get("p1"));
        rotateTween.end = Timestamp(group->get("p2"));
        rotateTween.from = {toFloat(group->get("p3")), 0.0f, 0.0f};
        rotateTween.to = {toFloat(group->get("p4")), 0.0f, 0.0f};
    } else if (method == "setBorderColour") {
        borderColour = {toFloat(group->get("p2")), toFloat(group->get("p3")), toFloat(group->get("p4")),
                        1.0f};
    }
}

void CubeTransitionEffect::update(uint32_t t) {
    // Inside its span a motion moves the cube (the ease out over the ease in where both run).
    // Once no motion runs, the cube rests at the end of the one that ended last, also when no
    // frame fell inside it (a show started later, a rehearsal jump): where the played show leaves it.
    if (easeOutTween.covers(t)) {
        position = easedValueAt(easeOutTween, t, false);
    } else if (easeInTween.covers(t)) {
        position = easedValueAt(easeInTween, t, true);
    } else {
        const TimeTween* last = nullptr;
        for (const TimeTween* tween : {&easeInTween, &easeOutTween})
            if (finished(*tween, t) && (!last || tween->end.totalMilliseconds >= last->end.totalMilliseconds))
                last = tween;
        if (last)
            position = last->to;
    }
    if (rotateTween.covers(t))
        angle = valueAt(rotateTween, t)[0];
    else if (finished(rotateTween, t))
        angle = rotateTween.to[0];
}

void CubeTransitionEffect::drawFace(FrameBufferObject& buffer, const float corners[4][3]) {
    Texture& picture = *buffer.colorTexture;
    picture.bind();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, borderColour.data());
    const float uv[4][2] = {{0.0f, vBottom}, {1.0f, vBottom}, {1.0f, vTop}, {0.0f, vTop}};
    glBegin(GL_QUADS);
    for (int i = 0; i < 4; ++i) {
        glTexCoord2f(uv[i][0], uv[i][1]);
        glVertex3f(corners[i][0], corners[i][1], corners[i][2]);
    }
    glEnd();
    glBindTexture(picture.target, 0);
    glDisable(picture.target);
}

void CubeTransitionEffect::draw(uint32_t time) {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
    glTranslatef(0.0f, 0.0f, -2.0f);
    update(time);

    // An incomplete framebuffer cannot be bound: clearing it would clear the screen instead.
    std::string missing;
    if (!buffersSet || !frontBuffer || !sideBuffer)
        missing = "drawn before setBuffers found both framebuffers";
    else if (!frontBuffer->complete || !sideBuffer->complete)
        missing = "a framebuffer is incomplete";
    if (problem.report(missing.empty() ? missing
                                       : logPrefix("CubeTransitionEffect") + missing + ", nothing is drawn"))
        return;

    glTranslatef(position[0], position[1], position[2]);
    glRotatef(angle, 0.0f, -1.0f, 0.0f);
    // The pictures show as they were rendered, whatever colour an earlier effect left behind.
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    drawFace(*frontBuffer, frontFace);
    drawFace(*sideBuffer, rightFace);

    emptyFramebuffer(*frontBuffer);
    emptyFramebuffer(*sideBuffer);
}
