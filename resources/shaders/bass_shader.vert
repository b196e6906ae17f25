// Lit solid models (the boombox, its speakers and the TV). Lighting works in the model's own
// coordinates, which are the world's for everything drawn without a transform of its own.
#version 110

varying vec3 position;
varying vec3 normal;

void main()
{
    position = gl_Vertex.xyz;
    normal = gl_Normal;
    gl_Position = ftransform();
}
