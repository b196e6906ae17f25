// Ocean surface: the flat grid is fanned out with distance so the sea reaches the sides of the
// view, and lifted by a few long swells that move with waveframe. Their slope is worked out per
// pixel in ocean.frag, so it does not depend on how coarse the grid's far rows are.
#version 110

uniform float waveframe;

varying vec3 surface; // position on the water, before the modelview
varying vec2 texCoord;

// The height of one swell: direction (xz), wave number, height, speed.
float swell(vec2 p, vec2 direction, float k, float height, float speed)
{
    return height * sin(dot(direction, p) * k + waveframe * speed);
}

void main()
{
    vec4 p = gl_Vertex;
    p.x *= 1.0 + max(-p.z, 0.0) * 0.9;
    p.y += swell(p.xz, vec2(0.0, 1.0), 1.1, 0.035, 1.0)
         + swell(p.xz, vec2(0.6, 0.8), 1.9, 0.018, 1.4)
         + swell(p.xz, vec2(-0.7, 0.7), 2.6, 0.010, 1.9);

    surface = p.xyz;
    texCoord = gl_MultiTexCoord0.xy;
    gl_Position = gl_ModelViewProjectionMatrix * p;
}
