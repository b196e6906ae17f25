#version 110
// Blocks glow cyan when low and magenta when high, darker towards their base, with a bright rim
// round each top and the turning flare of the texture washing over them.
uniform sampler2D texture;

varying float height;
varying float top;
varying vec2 carpet;

void main() {
    float level = clamp((height - 20.0) / 60.0, 0.0, 1.0);
    vec3 colour = mix(vec3(0.0, 0.8, 1.0), vec3(1.0, 0.1, 0.75), level);
    // Sides fade to dark at the base; tops (top = 1 on all four corners) stay bright.
    colour *= 0.15 + 0.85 * top * top;

    // Each block is 10 units wide in every 20: distance to the nearest edge of its top.
    vec2 cell = mod(carpet + 160.0, 20.0);
    vec2 edge = min(cell, 10.0 - cell);
    float rim = (1.0 - smoothstep(0.3, 1.5, min(edge.x, edge.y))) * step(0.999, top);

    vec4 flare = texture2D(texture, gl_TexCoord[0].xy);
    colour += flare.rgb * flare.a * 0.6 * top;
    colour = mix(colour, vec3(1.0, 0.85, 1.0), rim * 0.5);
    gl_FragColor = vec4(colour, 1.0);
}
