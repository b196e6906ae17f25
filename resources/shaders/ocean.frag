// Ocean shading: fine ripples on top of the swells bend the lookup into the reflected sky,
// the water darkens toward the viewer, and the ripples that mirror the sun glint.
#version 110

uniform sampler2D reflection;
uniform float waveframe;

varying vec3 surface;
varying vec2 texCoord;

// The eye sits 0.2 above the grid's origin; the sun low on the far horizon.
const vec3 eye = vec3(0.0, 0.2, 0.0);
const vec3 sunDirection = vec3(0.0, 0.06, -0.998);
const vec3 deepWater = vec3(0.03, 0.0, 0.09);
const vec3 haze = vec3(0.85, 0.25, 0.55);
const vec3 glintColour = vec3(1.0, 0.75, 0.55);

// The slope (d/dx, d/dz) of one swell of ocean.vert: direction, wave number, height, speed.
vec2 swellSlope(vec2 p, vec2 direction, float k, float height, float speed)
{
    return direction * (height * k * cos(dot(direction, p) * k + waveframe * speed));
}

void main()
{
    vec2 p = surface.xz;
    vec2 slope = swellSlope(p, vec2(0.0, 1.0), 1.1, 0.035, 1.0)
               + swellSlope(p, vec2(0.6, 0.8), 1.9, 0.018, 1.4)
               + swellSlope(p, vec2(-0.7, 0.7), 2.6, 0.010, 1.9);
    vec3 swellNormal = normalize(vec3(-slope.x, 1.0, -slope.y));

    // Ripples too small for the grid's rows.
    vec2 ripple = vec2(sin(p.x * 7.0 + p.y * 3.0 + waveframe * 2.3),
                       sin(p.y * 5.0 - p.x * 4.0 + waveframe * 1.7)) * 0.12;
    vec3 normal = normalize(swellNormal + vec3(ripple.x, 0.0, ripple.y));

    vec3 toSurface = surface - eye;
    float distance = length(toSurface);
    vec3 view = toSurface / distance;

    vec2 lookup = texCoord + vec2(normal.x * 0.03, normal.z * 0.2);
    vec3 sky = texture2D(reflection, lookup).rgb;

    // Seen at a grazing angle (far away) the water is a mirror; close by it is dark.
    float mirror = clamp(0.25 + distance / 12.0, 0.0, 0.95);
    vec3 colour = mix(deepWater, sky, mirror);
    colour = mix(colour, haze, smoothstep(14.0, 40.0, distance) * 0.45);

    float glint = pow(max(dot(reflect(view, normal), sunDirection), 0.0), 120.0);
    colour += glintColour * glint * 1.5;

    gl_FragColor = vec4(colour, 1.0);
}
