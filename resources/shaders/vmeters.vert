#version 110
// The pixel carpet: the blocks carry no colours or texture coordinates, everything comes from
// the position. The carpet's 320 x 320 units take the texture once, turned by the texture matrix
// about the carpet's centre.
varying float height;
varying float top;
varying vec2 carpet;

void main() {
    height = gl_Vertex.z;
    top = gl_Vertex.z > 0.0 ? 1.0 : 0.0;
    carpet = gl_Vertex.xy;
    vec4 turned = gl_TextureMatrix[0] * vec4(gl_Vertex.xy / 320.0, 0.0, 1.0);
    gl_TexCoord[0] = vec4(turned.xy + 0.5, 0.0, 1.0);
    gl_Position = ftransform();
}
