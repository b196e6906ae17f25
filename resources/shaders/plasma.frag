// A plasma the music drives: four sine waves crossing, drawn as glowing lines of the tint over a
// dark violet; the bass moves the lines, each column of the picture is brightened by its band of
// the spectrum, and every kick lights the whole picture up.
// Written in what WebGL's GLSL ES also takes: loops with constant bounds, no array indexed by a
// variable, and high precision where the GPU has it (the phases come from seconds of demo time).
#ifdef GL_ES
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
#endif

// From the engine, every frame.
uniform float time;        // demo seconds
uniform vec2 resolution;   // pixels of the target
uniform float kick;        // 0 to 1, 1 while the beat latch is closed
uniform sampler2D spectrum; // one row of 32 bands, bass on the left, 0 to 1

// The script's own values (the block's "uniforms", moved by set and tween).
uniform float speed;       // how fast the waves run, 1.0 is calm
uniform vec3 tint;         // the colour the crests lean to

varying vec2 uv;

const float bands = 32.0;

void main()
{
    float t = time * speed;
    // Square units across the picture, whatever its shape.
    vec2 p = (uv - 0.5) * vec2(resolution.x / max(resolution.y, 1.0), 1.0) * 6.0;
    float v = sin(p.x + t)
            + sin(p.y * 1.3 - t * 0.7)
            + sin((p.x + p.y) * 0.7 + t * 1.1)
            + sin(length(p + vec2(sin(t * 0.5), cos(t * 0.3)) * 2.0) * 1.5 - t);

    // The bass: the mean of the four lowest bands.
    float bass = 0.0;
    for (int i = 0; i < 4; i++)
        bass += texture2D(spectrum, vec2((float(i) + 0.5) / bands, 0.5)).r;
    bass *= 0.25;

    // The band under this column, read at the middle of the band.
    float column = texture2D(spectrum, vec2((floor(uv.x * bands) + 0.5) / bands, 0.5)).r;

    // Dark violet between the waves, glowing contour lines of the tint along them.
    float wave = 0.5 + 0.5 * sin(v * 2.2 + bass * 4.0);
    float glow = wave * wave * wave * wave;
    vec3 depth = mix(vec3(0.04, 0.02, 0.10), vec3(0.30, 0.04, 0.38), 0.5 + 0.5 * sin(v * 0.8 + t * 0.3));
    vec3 colour = depth + tint * glow * (0.7 + 0.6 * column) + tint * 0.25 * kick;
    gl_FragColor = vec4(colour, 1.0);
}
