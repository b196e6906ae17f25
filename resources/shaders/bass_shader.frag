// Wrapped diffuse light, a specular highlight and a violet rim. A material colour with a channel
// at full strength is a neon strip: it shines by itself.
#version 110

uniform vec3 LightPosition;
uniform vec3 EyePosition;
uniform vec4 Ambient;
uniform vec4 Diffuse;
uniform vec4 Specular;
uniform float SpecularPower;

varying vec3 position;
varying vec3 normal;

void main()
{
    vec3 n = normalize(normal);
    vec3 l = normalize(LightPosition - position);
    vec3 v = normalize(EyePosition - position);
    vec3 h = normalize(l + v);
    vec3 base = gl_FrontMaterial.ambient.rgb;

    float wrapped = dot(n, l) * 0.5 + 0.5;
    float shine = pow(max(dot(n, h), 0.0), SpecularPower);
    float rim = pow(1.0 - max(dot(n, v), 0.0), 3.0);
    vec3 lit = base * (Ambient.rgb + Diffuse.rgb * wrapped) + Specular.rgb * shine * 0.6
               + rim * vec3(0.55, 0.15, 0.8) * 0.5;

    float neon = step(0.999, max(base.r, max(base.g, base.b)));
    vec3 glow = base * 1.1 + vec3(0.12) + rim * base * 0.4;
    gl_FragColor = vec4(mix(lit, glow, neon), 1.0);
}
