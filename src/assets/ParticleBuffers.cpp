/*
 * Fills CPU arrays of particle data with random values, copies them into four GL vertex buffers
 * and draws them as additively blended point sprites. fill writes the arrays and ends in upload,
 * which makes the buffers on its first call and afterwards replaces their contents. draw takes the
 * particle data from the GL buffers, so a change to the arrays shows only after the next upload,
 * and it does nothing until the vertex buffer exists. Filling, uploading and drawing need a
 * current GL context.
 */
#include "assets/ParticleBuffers.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>

#include "assets/GLBuffer.h"
#include "assets/GLError.h"
#include "assets/Random.h"
#include "assets/Shader.h"
#include "assets/Texture.h"
#include "base/SetupLog.h"

ParticleBuffers::~ParticleBuffers() {
    deleteBuffer(vertexBuffer);
    deleteBuffer(colorBuffer);
    deleteBuffer(velocityBuffer);
    deleteBuffer(startBuffer);
}

void ParticleBuffers::fill() {
    auto u = [] { return static_cast<float>(randomUpTo32767()) / 32767.0f; };
    int index = 0;
    for (int row = 0; row < rows; ++row) {
        // The second test stops the walk at the arrays' end when rows * columns exceeds
        // particleCount; with a smaller grid the particles past it keep their old values.
        for (int column = 0; column < columns && index < particleCount; ++column, ++index) {
            float* position = positions + 3 * index;
            for (int k = 0; k < 3; ++k)
                position[k] = u() * 0.01f - 0.005f;
            float* color = colors + 3 * index;
            for (int k = 0; k < 3; ++k)
                color[k] = u();
            float* velocity = velocities + 3 * index;
            // u() lies in 0 to 1, so each velocity component lies in -0.1 to 0.1: 0.75 gives 0.25
            // / 5 = 0.05.
            for (int k = 0; k < 3; ++k)
                velocity[k] = (u() - 0.5f) / 5.0f;
            startTimes[index] = u() * 100.0f;
        }
    }
    if (verbose)
        SetupLog::out() << "Index = " << index << std::endl;
    upload();
}

void ParticleBuffers::upload() {
    struct Upload {
        uint32_t* buffer;
        const float* data;
        int bytes;
        const char* title;
    };
    // Three floats take 12 bytes, so 100 particles need 1200 bytes a buffer; a start time is one
    // float, 400 bytes in all.
    const Upload uploads[] = {{&vertexBuffer, positions, 12 * particleCount, "VertexBuffer: "},
                              {&colorBuffer, colors, 12 * particleCount, "ColorBuffer: "},
                              {&velocityBuffer, velocities, 12 * particleCount, "VelocityBuffer: "},
                              {&startBuffer, startTimes, 4 * particleCount, "StartBuffer: "}};
    for (const Upload& upload : uploads) {
        if (*upload.buffer == 0) {
            GLuint name = 0;
            glGenBuffers(1, &name);
            *upload.buffer = name;
        }
        glBindBuffer(GL_ARRAY_BUFFER, *upload.buffer);
        glBufferData(GL_ARRAY_BUFFER, upload.bytes, upload.data, GL_STREAM_DRAW);
        if (verbose)
            SetupLog::out() << upload.title << *upload.buffer << std::endl;
        validateBuffer();
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
}

// These must stay in step with the setUniform1f calls in draw; the sampler is not a float and is
// left out.
const std::vector<std::string>& ParticleBuffers::shaderUniforms() {
    static const std::vector<std::string> names{"Time", "PointSize"};
    return names;
}

void ParticleBuffers::draw(Shader* shader, Texture* texture, float time, float sizeScale) {
    if (shader == nullptr || texture == nullptr || vertexBuffer == 0)
        return;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);

    // glUniform calls write to the program in use, so it is bound before the first uniform is set.
    glUseProgram(shader->program);
    shader->setUniform1f("Time", time);
    texture->bindSampler0(shader, "particle");
    shader->setUniform1f("PointSize", pointSize * sizeScale);

    const GLfloat attenuation[3] = {1.0f, 0.0f, 0.01f};
    glPointParameterfv(GL_POINT_DISTANCE_ATTENUATION, attenuation);
    glTexEnvi(GL_POINT_SPRITE, GL_COORD_REPLACE, GL_TRUE);
    glEnable(GL_POINT_SPRITE);
    glEnable(GL_VERTEX_PROGRAM_POINT_SIZE);

    velocityLocation = glGetAttribLocation(shader->program, "Velocity");
    startTimeLocation = glGetAttribLocation(shader->program, "StartTime");

    // A pointer call records the buffer bound at that moment, so each bind comes before its
    // pointer call.
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glVertexPointer(3, GL_FLOAT, 0, byteOffset(0));
    glEnableClientState(GL_VERTEX_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, colorBuffer);
    glColorPointer(3, GL_FLOAT, 0, byteOffset(0));
    glEnableClientState(GL_COLOR_ARRAY);
    // A shader without one of the attributes still draws; the attribute is simply not fed.
    if (startTimeLocation >= 0) {
        glBindBuffer(GL_ARRAY_BUFFER, startBuffer);
        glVertexAttribPointer(startTimeLocation, 1, GL_FLOAT, GL_FALSE, 0, byteOffset(0));
        glEnableVertexAttribArray(startTimeLocation);
    }
    if (velocityLocation >= 0) {
        glBindBuffer(GL_ARRAY_BUFFER, velocityBuffer);
        glVertexAttribPointer(velocityLocation, 3, GL_FLOAT, GL_FALSE, 0, byteOffset(0));
        glEnableVertexAttribArray(velocityLocation);
    }
    // A 12 x 10 grid would ask for 120 points and is held to the 100 stored; a negative product
    // draws none.
    glDrawArrays(GL_POINTS, 0, std::clamp(rows * columns, 0, particleCount));
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    if (startTimeLocation >= 0)
        glDisableVertexAttribArray(startTimeLocation);
    if (velocityLocation >= 0)
        glDisableVertexAttribArray(velocityLocation);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    glDisable(GL_POINT_SPRITE);
    glDisable(GL_VERTEX_PROGRAM_POINT_SIZE);
    glUseProgram(0);
    // Unit 1 comes first so that unit 0 is the active one afterwards.
    glActiveTexture(GL_TEXTURE1);
    glDisable(GL_TEXTURE_2D);
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
}
