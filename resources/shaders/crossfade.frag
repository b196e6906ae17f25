// Cross-fade: opacity 1.0 shows the source alone, 0.0 the destination alone.
#version 110

uniform sampler2D source;
uniform sampler2D destination;
uniform float opacity;

varying vec2 texCoord;

void main()
{
    vec4 s = texture2D(source, texCoord);
    vec4 d = texture2D(destination, texCoord);
    gl_FragColor = mix(d, s, opacity);
}
