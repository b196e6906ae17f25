// The quad of a ShaderEffect: its corners arrive at -1..1 whatever the camera, and uv runs from 0
// at the lower left to 1 at the upper right of the target. Any ShaderEffect pair can copy it as it
// is; it uses no matrix, so it also runs where the fixed-function ones are gone (WebGL).

varying vec2 uv;

void main()
{
    uv = gl_Vertex.xy * 0.5 + 0.5;
    gl_Position = vec4(gl_Vertex.xy, 0.0, 1.0);
}
