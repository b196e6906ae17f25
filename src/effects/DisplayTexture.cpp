/*
 * Places one textured rectangle in the frame and animates its position, angles, opacity and
 * texture coordinates. Timeline calls arrive in callMethod, which either changes a value at once
 * or records a span with its start and target. Each frame, update derives alpha, position and
 * angle from the absolute time, then advance adds the spin and scroll that build up from elapsed
 * time. draw and advanceTo both take these steps once per call, so state moves on alike whether or
 * not a picture is made.
 */
#include "effects/DisplayTexture.h"

#include <GL/glew.h>

#include <optional>

#include "assets/FrameBufferObject.h"
#include "assets/Texture.h"
#include "base/TextUtils.h"
#include "runtime/EffectResources.h"
#include "script/ParameterGroup.h"

namespace {

// Where demo time t lies in the span, limited to at most 1. A span without length
// jumps to its end when its time comes instead of dividing by zero.
double spanProgress(const Timestamp& start, const Timestamp& end, uint32_t t) {
    // The subtraction below runs in double because a time before the start has to come out
    // negative; in uint32_t it would wrap to a huge value and count as finished. A span from 1000
    // to 3000 gives 0.25 at 1500, and 1.0 from 3000 on.
    const double s = static_cast<double>(static_cast<uint32_t>(start.totalMilliseconds));
    const double e = static_cast<double>(static_cast<uint32_t>(end.totalMilliseconds));
    const double now = static_cast<double>(t);
    if (e == s)
        return now >= s ? 1.0 : 0.0;
    const double progress = (now - s) / (e - s);
    return progress > 1.0 ? 1.0 : progress;
}

Vec3 floats(const ParameterGroup* group, const char* x, const char* y, const char* z) {
    return {toFloat(group->get(x)), toFloat(group->get(y)), toFloat(group->get(z))};
}

} // namespace

std::unique_ptr<Effect> DisplayTexture::clone() const {
    return std::make_unique<DisplayTexture>();
}

void DisplayTexture::reset() {
    // 1.0 marks a span as idle. The members are constructed with 0.0, which update would take for
    // running spans, so reset has to come before the first frame.
    moveProgress = 1.0;
    fadeUpProgress = 1.0;
    fadeDownProgress = 1.0;
    angle = {0.0f, 0.0f, 0.0f};
    rotateProgress = 1.0;
    u = 0.0f;
    v = 0.0f;
    scrolling = false;
}

void DisplayTexture::init() {
    reset();
    if (params) {
        position = floats(params, "xpos", "ypos", "zpos");
        rotationSpeed = floats(params, "xrot", "yrot", "zrot");
        setTextureByName(parameter("texture"));
        xscale = toFloat(parameter("xscale"));
        yscale = toFloat(parameter("yscale"));
        const std::string blend = parameter("alphablend");
        // Only the exact texts "1" and "true" turn blending on; an empty or differently written
        // value leaves the picture opaque.
        alphablend = blend == "1" || blend == "true";
    }
    alpha = 1.0f;
}

void DisplayTexture::callMethod(std::string method, ParameterGroup* group) {
    if (!group)
        return;
    if (method == "setRenderTarget") {
        setRenderTarget(group->get("p2"));
    } else if (method == "fadeUp") {
        // Both fades share fadeStart and fadeEnd, so starting one marks the other finished.
        // Otherwise both would write alpha from the same span.
        fadeUpProgress = 0.0;
        fadeDownProgress = 1.0;
        alpha = 0.0f;
        fadeStart = Timestamp(group->get("p1"));
        fadeEnd = Timestamp(group->get("p2"));
    } else if (method == "fadeDown") {
        alpha = 1.0f;
        fadeUpProgress = 1.0;
        fadeDownProgress = 0.0;
        fadeStart = Timestamp(group->get("p1"));
        fadeEnd = Timestamp(group->get("p2"));
    } else if (method == "moveTo") {
        // The start point is the position at the moment of the call, not the one at p1.
        moveFrom = position;
        moveProgress = 0.0;
        moveStart = Timestamp(group->get("p1"));
        moveEnd = Timestamp(group->get("p2"));
        moveTarget = floats(group, "p3", "p4", "p5");
    } else if (method == "easeIn" || method == "easeOut") {
        moveStart = Timestamp(group->get("p1"));
        moveEnd = Timestamp(group->get("p2"));
        moveFrom = position;
        moveTarget = floats(group, "p3", "p4", "p5");
        // Each direction has its own tween, so an easeIn and an easeOut can wait side by side,
        // while a second easeIn replaces the first. Both start from the position at their call.
        TimeTween& tween = method == "easeIn" ? easeInMove : easeOutMove;
        tween.start = moveStart;
        tween.end = moveEnd;
        tween.from = moveFrom;
        tween.to = moveTarget;
    } else if (method == "setScaleValue") {
        xscale = toFloat(group->get("p2"));
        yscale = toFloat(group->get("p3"));
    } else if (method == "setTexture") {
        setTextureByName(group->get("p2"));
    } else if (method == "setRotation") {
        rotationSpeed = floats(group, "p2", "p3", "p4");
    } else if (method == "rotate") {
        rotateStart = Timestamp(group->get("p1"));
        rotateEnd = Timestamp(group->get("p2"));
        rotateTarget = floats(group, "p3", "p4", "p5");
        rotateProgress = 0.0;
        rotateFromTaken = false;
    } else if (method == "setPosition") {
        position = floats(group, "p2", "p3", "p4");
    } else if (method == "setTransparency") {
        alpha = toFloat(group->get("p2"));
    } else if (method == "scrollTexture") {
        scrolling = true;
        uSpeed = toFloat(group->get("p2"));
        vSpeed = toFloat(group->get("p3"));
    }
}

void DisplayTexture::setTextureByName(const std::string& name) {
    // The name is kept even when the lookup finds nothing, because draw puts it into its report.
    textureName = name;
    texture = Pooled::texture(name);
    // A new name that is missing too deserves its own report.
    textureProblem.forget();
}

void DisplayTexture::update(uint32_t time) {
    // The frame that reaches 1.0 still writes the final alpha; after that the block is skipped, so
    // a later setTransparency holds.
    if (fadeUpProgress != 1.0) {
        fadeUpProgress = spanProgress(fadeStart, fadeEnd, time);
        alpha = static_cast<float>(fadeUpProgress);
    }
    if (fadeDownProgress != 1.0) {
        fadeDownProgress = spanProgress(fadeStart, fadeEnd, time);
        alpha = static_cast<float>(1.0 - fadeDownProgress);
    }
    if (moveProgress != 1.0) {
        moveProgress = spanProgress(moveStart, moveEnd, time);
        position = lerp3(moveTarget, moveFrom, static_cast<float>(moveProgress));
    }
    // A turn starts from the angles it finds at its start, so that a jump, a start position and
    // any frame rate show the same angles at the same time (without a spin, which counts frames).
    if (rotateProgress != 1.0 && time >= static_cast<uint32_t>(rotateStart.totalMilliseconds)) {
        // Taken once per "rotate": reading the angle again each frame would interpolate from an
        // already turned value and bend the linear turn.
        if (!rotateFromTaken) {
            rotateFrom = angle;
            rotateFromTaken = true;
        }
        rotateProgress = spanProgress(rotateStart, rotateEnd, time);
        angle = lerp3(rotateTarget, rotateFrom, static_cast<float>(rotateProgress));
    }
    // An eased move overrides a straight one; after its window it leaves the last position.
    if (easeInMove.covers(time))
        position = easedValueAt(easeInMove, time, true);
    // Evaluated last, so the easeOut wins wherever both windows cover the same time.
    if (easeOutMove.covers(time))
        position = easedValueAt(easeOutMove, time, false);
}

void DisplayTexture::advance(float dt) {
    // Speeds count per 20 ms: at 1.5 degrees and a step of 40 ms, f is 2 and the angle grows by 3
    // degrees.
    const float f = dt / 20.0f;
    // A running turn sets the angles itself.
    if (rotateProgress == 1.0 || !rotateFromTaken)
        for (int i = 0; i < 3; ++i)
            angle[i] += rotationSpeed[i] * f;
    if (scrolling) {
        u += uSpeed * dt;
        v += vSpeed * dt;
    }
}

void DisplayTexture::advanceTo(uint32_t time) {
    const float dt = frameStep(time);
    update(time);
    advance(dt);
}

void DisplayTexture::draw(uint32_t time) {
    const float dt = frameStep(time);
    update(time);

    if (textureProblem.report(texture ? std::string()
                                      : logPrefix("DisplayTexture") + "texture '" + textureName +
                                            "' not found, nothing is drawn")) {
        // The elapsed time was already taken by frameStep, so spin and scroll must use it here or
        // lose this frame's share.
        advance(dt);
        return;
    }

    // Scrolling moves the coordinates outside 0 to 1, which needs repetition; at rest, clamping
    // keeps filtering from mixing in the opposite edge.
    texture->wrap = scrolling ? GL_REPEAT : GL_CLAMP_TO_EDGE;

    // The projection stays the frame's; only the modelview starts from the identity.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_LIGHTING);
    if (alphablend) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_ALPHA_TEST);
        // Drops fragments whose alpha is zero.
        glAlphaFunc(GL_GREATER, 0.0f);
    }

    texture->bind();
    // An opaque picture at full alpha is a plain copy of its texels: through the copy shader and
    // into the target's colour alone (nothing here tests or writes depth) the software renderer
    // draws it on its fast path.
    std::optional<ColourOnlyGuard> colourOnly;
    // useCopyShader stands last so that it is only called once the picture qualifies.
    if (!alphablend && alpha >= 1.0f && texture->target == GL_TEXTURE_2D && painter.useCopyShader())
        colourOnly.emplace();

    glPushMatrix();
    // GL applies the last call to the vertices first: the rectangle turns about z, then y, then x
    // around its own centre, and is moved afterwards.
    glTranslatef(position[0], position[1], position[2]);
    glRotatef(angle[0], 1.0f, 0.0f, 0.0f);
    glRotatef(angle[1], 0.0f, 1.0f, 0.0f);
    glRotatef(angle[2], 0.0f, 0.0f, 1.0f);

    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glColor4f(1.0f, 1.0f, 1.0f, alpha);

    glBegin(GL_QUADS);
    // Scroll offsets shift the whole window: u = 0.25 shows 0.25 to 1.25.
    glTexCoord2f(u, v + 1.0f);
    glVertex2f(-xscale, yscale);
    glTexCoord2f(u + 1.0f, v + 1.0f);
    glVertex2f(xscale, yscale);
    glTexCoord2f(u + 1.0f, v);
    glVertex2f(xscale, -yscale);
    glTexCoord2f(u, v);
    glVertex2f(-xscale, -yscale);
    glEnd();
    glPopMatrix();
    if (colourOnly) {
        // The program and the guard must go before later drawing, which would otherwise run
        // through the copy shader.
        glUseProgram(0);
        colourOnly.reset();
    }

    // Comes after the quad, so this step of spin and scroll shows in the next frame.
    advance(dt);

    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glBindTexture(texture->target, 0);
    glDisable(texture->target);
    glDisable(GL_COLOR_MATERIAL);

    // Both stacks are popped to match the pushes above, ending with the modelview as the current
    // matrix.
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}
