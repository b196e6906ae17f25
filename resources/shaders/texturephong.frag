// Textured Phong surface. The light sits at LightPosition relative to the viewer, so a surface
// keeps its look while the camera flies. The texture's alpha marks the parts that glow by
// themselves (an LED's lens) and get the surface colour at full strength.
#version 110

uniform sampler2D texture;
uniform vec3 LightPosition;
uniform vec3 EyePosition;
uniform vec4 Ambient;
uniform vec4 Diffuse;
uniform vec4 Specular;
uniform float SpecularPower;

varying vec3 eyeNormal;
varying vec3 eyeVertex;
varying vec2 texCoord;

void main()
{
    vec4 surface = texture2D(texture, texCoord);
    vec3 n = normalize(eyeNormal);
    vec3 toLight = normalize(LightPosition - eyeVertex);
    vec3 toEye = normalize(-eyeVertex);
    float lambert = max(dot(n, toLight), 0.0);
    float highlight = 0.0;
    if (lambert > 0.0)
        highlight = pow(max(dot(n, normalize(toLight + toEye)), 0.0), SpecularPower);

    vec3 lit = surface.rgb * (Ambient.rgb + Diffuse.rgb * lambert);
    vec3 glow = surface.a * surface.rgb * (Ambient.rgb + Diffuse.rgb);
    gl_FragColor = vec4(lit + glow + Specular.rgb * highlight, 1.0);
}
