// Ocean surface: the flat grid is fanned out with distance so the sea reaches the sides of the
// view, and lifted by a few long swells that move with waveframe. The grid carries no normals,
// so the swells' slope is worked out here.
#version 110

uniform float waveframe;

varying vec3 surface;     // position on the water, before the modelview
varying vec3 swellNormal; // normal of the swells alone
varying vec2 texCoord;

// One swell: direction (xz), wave number, height, speed.
vec3 swell(vec2 p, vec2 direction, float k, float height, float speed)
{
    float phase = dot(direction, p) * k + waveframe * speed;
    float slope = height * k * cos(phase);
    return vec3(height * sin(phase), slope * direction.x, slope * direction.y);
}

void main()
{
    vec4 p = gl_Vertex;
    p.x *= 1.0 + max(-p.z, 0.0) * 0.9;

    vec3 sum = swell(p.xz, vec2(0.0, 1.0), 1.1, 0.035, 1.0)
             + swell(p.xz, vec2(0.6, 0.8), 1.9, 0.018, 1.4)
             + swell(p.xz, vec2(-0.7, 0.7), 2.6, 0.010, 1.9);
    p.y += sum.x;

    surface = p.xyz;
    swellNormal = normalize(vec3(-sum.y, 1.0, -sum.z));
    texCoord = gl_MultiTexCoord0.xy;
    gl_Position = gl_ModelViewProjectionMatrix * p;
}
