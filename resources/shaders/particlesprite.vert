// Point-sprite particles: each one flies out from where it was put with its velocity, slowed
// by drag and rising like an ember, fades out at the end of its life and starts again.
// Time and StartTime are in the caller's units; nothing shows before a particle's start.
#version 110

uniform float Time;
uniform float PointSize;

attribute vec3 Velocity;
attribute float StartTime;

varying vec4 colour;

const vec3 cyan = vec3(0.25, 0.9, 1.0);
const vec3 pink = vec3(1.0, 0.25, 0.8);

void main()
{
    // A number of its own for every particle, so equal start times still drift apart.
    float seed = fract(dot(gl_Color.rgb, vec3(3.1, 5.7, 7.3)) + dot(Velocity, vec3(31.0, 37.0, 41.0)));
    float age = Time - StartTime;
    float life = 24.0 + 16.0 * seed;
    float cycle = mod(max(age, 0.0), life);
    float k = cycle / life;

    vec3 p = gl_Vertex.xyz + Velocity * 32.0 * (1.0 - exp(-cycle / 6.0));
    p.y += 0.0015 * cycle * cycle;
    vec4 eyePosition = gl_ModelViewMatrix * vec4(p, 1.0);

    float fade = smoothstep(0.0, 0.06, k) * (1.0 - smoothstep(0.55, 1.0, k));
    float twinkle = 0.75 + 0.25 * sin(age * 3.0 + seed * 6.2832);
    float level = max(max(gl_Color.r, gl_Color.g), gl_Color.b);
    vec3 hue = mix(seed < 0.5 ? cyan : pink, gl_Color.rgb, 0.15);
    colour = vec4(hue * (0.4 + 0.6 * level), fade * twinkle);

    gl_PointSize = PointSize * 4.0 * (0.6 + 0.4 * fade) / max(length(eyePosition.xyz), 0.5);
    gl_TexCoord[0] = vec4(0.0);
    gl_Position = gl_ProjectionMatrix * eyePosition;
    if (age < 0.0)
        gl_Position = vec4(0.0, 0.0, -2.0, 1.0); // not born yet: outside the view
}
