#version 330
// "Velk/FastSkyDome": the sky colour looked up in the in-scatter table "fastSkyTexture" (rows:
// elevation from the zenith down to the nadir; columns: azimuth from north through east), times
// the sun's radiance. The view recompiles this program at each sky update.

uniform sampler2D fastSky;  // unit 0: in-scatter factor x exposure
uniform vec4 sunRadiance;   // light_specular_colour 4

in vec3 skyDirection;

out vec4 fragColour;

const float Pi = 3.14159265;

void main() {
    vec3 d = normalize(skyDirection);
    // The table's direction for azimuth a and elevation e is (-sin a cos e, cos a cos e, sin e);
    // its rows run over y = -sin e from -1 to 1.
    float azimuth = atan(-d.x, d.y);
    vec2 table = vec2(azimuth / (2.0 * Pi), 0.5 - 0.5 * d.z);
    vec3 inscatter = texture(fastSky, table).rgb;
    fragColour = vec4(inscatter * sunRadiance.rgb, 1.0);
}
