// Bloom pass: keeps the bright parts of the picture and blurs them.
// contrast and brightness shape the picture before the bright pass: at 1.0 and 0.0 the picture is
// taken as it is; more contrast separates bright from dark, more brightness lets more of it glow.
#version 110

uniform sampler2D Texture0;
uniform float viewportWidth;
uniform float viewportHeight;
uniform float contrast;
uniform float brightness;

varying vec2 texCoord;

// Only what lies above this level glows.
const float threshold = 0.5;
// Distance between two blur taps, in pixels of the bloom buffer.
const float tapSpacing = 3.0;
// Width of the gaussian, in taps.
const float sigma = 1.2;

vec3 brightPass(vec2 uv)
{
    vec3 colour = texture2D(Texture0, uv).rgb;
    colour = clamp((colour - 0.5) * contrast + 0.5 + brightness, 0.0, 1.0);
    return max(colour - threshold, 0.0) / (1.0 - threshold);
}

void main()
{
    vec2 texel = vec2(tapSpacing / viewportWidth, tapSpacing / viewportHeight);
    vec3 sum = vec3(0.0);
    float weights = 0.0;
    for (int y = -2; y <= 2; ++y) {
        for (int x = -2; x <= 2; ++x) {
            vec2 offset = vec2(float(x), float(y));
            float weight = exp(-dot(offset, offset) / (2.0 * sigma * sigma));
            sum += brightPass(texCoord + offset * texel) * weight;
            weights += weight;
        }
    }
    gl_FragColor = vec4(sum / weights, 1.0);
}
