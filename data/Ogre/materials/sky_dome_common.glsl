// Shared by the sky dome fragment programs: the sky of the atmospheric model, rebuilt per pixel
// from a baked in-scatter table and the scattering parameters that the view hands to every shader
// through the fog and light settings at each sky update.
//
// The tables hold, per direction, the sunlight scattered towards the eye along the whole ray
// (attenuated on its way) before the phase functions weight it: the in-scatter factor F, times
// the exposure. The model's sky colour along that ray is F times the phase-weighted scattering
// ratio
//     K(cos t) = PR(cos t)*R/(R + M) + PM(cos t)*M/(R + M)      per channel,
//     PR = 3/(16pi)*(1 + cos^2 t),  PM = (1 - g)^2/(4pi)*(1 + g^2 - 2g*cos t)^-1.5,
// t being the angle between the view direction and the direction to the sun, R and M the Rayleigh
// and Mie coefficients and g the Mie eccentricity (the model keeps (1 - g)^2 in the numerator).
// K alone depends on where the sun stands relative to the pixel, so the tables change only with
// the sky while the glow around the sun and its reddening come out per pixel.
//
// Table rows, and texels of the 1D table: index k of N is the elevation e with
// sin e = 1 - 2k/(N - 1), the zenith at index 0 and the nadir at N - 1. Columns of the 2D table:
// index j of M is the azimuth a = 2pi*j/M, direction (-sin a*cos e, -cos a*cos e, sin e) in the world
// frame (x east, y north, z up).

layout(binding = 1) uniform sampler1D groundLight; // unit 1: the ground's light x exposure by elevation (zero when off)

uniform vec4 sunDirection;     // light_direction 0: sunlight's direction of travel, world frame
uniform vec4 mieShare;         // fog_params: density, start, end = M/(R + M) per channel
uniform float mieEccentricity; // light_power 1: g

vec3 PhaseWeightedRatio(vec3 viewDirection) {
    float cosTheta = -dot(viewDirection, sunDirection.xyz);
    float g = clamp(mieEccentricity, -0.99, 0.99);
    float rayleigh = 0.0596831 * (1.0 + cosTheta * cosTheta);
    float base = 1.0 + g * g - 2.0 * g * cosTheta;
    float mie = (1.0 - g) * (1.0 - g) * 0.0795775 * inversesqrt(base * base * base);
    return mix(vec3(rayleigh), vec3(mie), mieShare.xyz);
}

// Texture coordinate of the texel centre for the elevation of a unit direction, N texels.
float ElevationCoordinate(vec3 viewDirection, float texels) {
    float index = (1.0 - viewDirection.z) * 0.5 * (texels - 1.0);
    return (index + 0.5) / texels;
}

// The light a diffuse ground reflects towards the eye below the horizon, dimmed by the air between
// (the tables' in-scatter ends on the ground already); it takes no phase function.
vec3 GroundLight(vec3 viewDirection) {
    return texture(groundLight, ElevationCoordinate(viewDirection, float(textureSize(groundLight, 0)))).rgb;
}
