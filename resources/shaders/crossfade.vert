// Blend pass: a screen quad with identity matrices; the texture coordinate goes through.
#version 110

varying vec2 texCoord;

void main()
{
    texCoord = gl_MultiTexCoord0.xy;
    gl_Position = ftransform();
}
