// Ocean glow: a cheap glow for the whole screen. Four taps on a turned square around the pixel
// keep only what is brighter than the threshold; the linear filter softens each tap.
// contrast and brightness shape the picture before the threshold (1.0 and 0.0 leave it as it is).
#version 110

uniform sampler2D Texture0;
uniform float viewportWidth;
uniform float viewportHeight;
uniform float contrast;
uniform float brightness;

varying vec2 texCoord;

const float threshold = 0.45;
// Reach of the glow in screen pixels.
const float spread = 5.0;
const float gain = 0.45;

vec3 brightPart(vec2 uv)
{
    vec3 colour = (texture2D(Texture0, uv).rgb - 0.5) * contrast + 0.5 + brightness;
    return max(colour - threshold, 0.0);
}

void main()
{
    vec2 pixel = vec2(spread / viewportWidth, spread / viewportHeight);
    vec3 sum = brightPart(texCoord + vec2(-1.0, -0.35) * pixel)
             + brightPart(texCoord + vec2(0.35, -1.0) * pixel)
             + brightPart(texCoord + vec2(1.0, 0.35) * pixel)
             + brightPart(texCoord + vec2(-0.35, 1.0) * pixel);
    gl_FragColor = vec4(sum * gain, 1.0);
}
