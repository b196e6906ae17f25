// The textured ground plane.
#version 110

varying vec3 position;
varying vec2 uv;

void main()
{
    position = gl_Vertex.xyz;
    uv = gl_MultiTexCoord0.xy;
    gl_Position = ftransform();
}
