#version 110
// Phong lighting of the ball's body, plus the neon room it mirrors: magenta and cyan above,
// dark purple below.
uniform vec3 LightPosition;
uniform vec3 EyePosition;
uniform vec4 Ambient;
uniform vec4 Diffuse;
uniform vec4 Specular;
uniform float SpecularPower;

varying vec3 normal;
varying vec3 position;

void main() {
    vec3 n = normalize(normal);
    vec3 toLight = normalize(LightPosition - position);
    vec3 toEye = normalize(EyePosition - position);
    float diffuse = max(dot(n, toLight), 0.0);
    float specular = pow(max(dot(reflect(-toLight, n), toEye), 0.0), SpecularPower);
    vec3 lit = Ambient.rgb + Diffuse.rgb * diffuse + Specular.rgb * specular;

    vec3 mirrored = reflect(-toEye, n);
    vec3 neon = mix(vec3(1.0, 0.1, 0.7), vec3(0.1, 0.9, 1.0), smoothstep(0.1, 0.8, mirrored.y));
    vec3 room = mix(vec3(0.08, 0.0, 0.16), neon, smoothstep(-0.4, 0.5, mirrored.y));
    gl_FragColor = vec4(lit * 0.7 + room * (0.25 + 0.5 * diffuse), 1.0);
}
