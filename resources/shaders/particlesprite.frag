// Point-sprite particles: the sprite picture tinted by the particle's colour; its alpha fades.
#version 110

uniform sampler2D particle;

varying vec4 colour;

void main()
{
    vec4 sprite = texture2D(particle, gl_TexCoord[0].st);
    gl_FragColor = vec4(colour.rgb * sprite.rgb, sprite.a * colour.a);
}
