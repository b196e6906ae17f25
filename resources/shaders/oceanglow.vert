// Ocean glow: the screen quad with its texture coordinate.
#version 110

varying vec2 texCoord;

void main()
{
    texCoord = gl_MultiTexCoord0.xy;
    gl_Position = ftransform();
}
