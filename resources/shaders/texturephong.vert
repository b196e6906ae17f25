// Textured Phong surface: lit per pixel in eye space; the texture coordinate goes through.
#version 110

varying vec3 eyeNormal;
varying vec3 eyeVertex;
varying vec2 texCoord;

void main()
{
    vec4 vertex = gl_ModelViewMatrix * gl_Vertex;
    eyeVertex = vertex.xyz;
    eyeNormal = gl_NormalMatrix * gl_Normal;
    texCoord = gl_MultiTexCoord0.xy;
    gl_Position = gl_ProjectionMatrix * vertex;
}
