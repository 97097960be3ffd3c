#pragma once

// Tileable multi-octave value noise ("Perlin noise" in the interface names), the
// source of the cloud automaton's humidity field and of the baked noise textures.
// Float coordinates are in tile units: the field repeats every 1 along each axis.

namespace velk::clouds {

class NoiseInterface {
public:
    virtual ~NoiseInterface() = default;
    // Rebuild the lattice: `frequency` lattice cells per tile along each axis, values
    // drawn from `seed`, `octaves` octaves summed per lookup.
    virtual void SetNoiseFrequency(unsigned frequency, int seed, int octaves) = 0;
    // Integer form: lattice points directly, coarser octaves at halved coordinates.
    virtual float PerlinNoise3D(int x, int y, int z) const = 0;
    virtual float PerlinNoise3D(float x, float y, float z) const = 0;
    virtual float PerlinNoise2D(int x, int y) const = 0;
    virtual float PerlinNoise2D(float x, float y) const = 0;
};

} // namespace velk::clouds
