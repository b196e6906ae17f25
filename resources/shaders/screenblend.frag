// Screen blend: the source lightens the destination as light on a projection screen would;
// black in the source leaves the destination as it is. opacity scales the source's light.
#version 110

uniform sampler2D source;
uniform sampler2D destination;
uniform float opacity;

varying vec2 texCoord;

void main()
{
    vec3 s = texture2D(source, texCoord).rgb * opacity;
    vec3 d = texture2D(destination, texCoord).rgb;
    gl_FragColor = vec4(1.0 - (1.0 - s) * (1.0 - d), 1.0);
}
