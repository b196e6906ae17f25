// Bloom pass: keeps the bright parts of the picture and blurs them.
// contrast and brightness shape the picture before the bright pass: at 1.0 and 0.0 the picture is
// taken as it is; more contrast separates bright from dark, more brightness lets more of it glow.
// The effect hands over a picture averaged down by halves to no less than the bloom buffer's
// size, so nine wide taps give a glow as soft as a dense gaussian; the buffer is drawn scaled up,
// so a small one keeps the pass cheap. The taps are spaced for a bloom buffer of 3/8 of the
// picture's size each way (the shipped show): 2.5 pixels of a buffer half the picture's size.
#version 110

uniform sampler2D Texture0;
uniform float viewportWidth;
uniform float viewportHeight;
uniform float contrast;
uniform float brightness;

varying vec2 texCoord;

// Only what lies above this level glows.
const float threshold = 0.5;
// Distance between two taps, in pixels of the bloom buffer (2.5 x 3/8 / 1/2).
const float tapSpacing = 1.875;

vec3 brightPass(vec2 uv)
{
    vec3 colour = texture2D(Texture0, uv).rgb;
    colour = clamp((colour - 0.5) * contrast + 0.5 + brightness, 0.0, 1.0);
    return max(colour - threshold, 0.0) / (1.0 - threshold);
}

void main()
{
    vec2 texel = vec2(tapSpacing / viewportWidth, tapSpacing / viewportHeight);
    vec2 dx = vec2(texel.x, 0.0);
    vec2 dy = vec2(0.0, texel.y);
    // Weights 1/2 in the middle and 1/4 either side, along each axis.
    vec3 middle = brightPass(texCoord) * 0.5 + (brightPass(texCoord - dx) + brightPass(texCoord + dx)) * 0.25;
    vec3 below = brightPass(texCoord - dy) * 0.5 +
                 (brightPass(texCoord - dy - dx) + brightPass(texCoord - dy + dx)) * 0.25;
    vec3 above = brightPass(texCoord + dy) * 0.5 +
                 (brightPass(texCoord + dy - dx) + brightPass(texCoord + dy + dx)) * 0.25;
    gl_FragColor = vec4(middle * 0.5 + (below + above) * 0.25, 1.0);
}
