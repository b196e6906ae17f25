// The ground: its texture glows by itself, a soft highlight where the light glances off it,
// and it fades into the purple haze with distance from the eye.
#version 110

uniform sampler2D texture;
uniform vec3 LightPosition;
uniform vec3 EyePosition;
uniform vec4 Ambient;
uniform vec4 Diffuse;
uniform vec4 Specular;
uniform float SpecularPower;

varying vec3 position;
varying vec2 uv;

void main()
{
    vec3 colour = texture2D(texture, uv).rgb;
    vec3 toEye = EyePosition - position;
    vec3 v = normalize(toEye);
    vec3 l = normalize(vec3(LightPosition.x, abs(LightPosition.y), LightPosition.z) - position);
    vec3 h = normalize(l + v);
    float shine = pow(max(h.y, 0.0), SpecularPower);

    vec3 lit = Ambient.rgb + colour * (0.55 + Diffuse.rgb * 0.75) + Specular.rgb * shine * vec3(0.6, 0.2, 0.7);
    float haze = clamp((length(toEye) - 120.0) / 300.0, 0.0, 1.0);
    gl_FragColor = vec4(mix(lit, vec3(0.16, 0.03, 0.24), haze), 1.0);
}
