// nephora-make-view-textures DIRECTORY: draws the images that the view's materials name but that
// no other part of the program supplies, into DIRECTORY (the textures folder of the run-time
// data). Everything here is computed; nothing is copied from elsewhere.
//
//   flare_sun.png, flare_halo.png, flare_burst.png   additive lens-flare sprites (black = nothing)
//   flare_moon.png                                   the moon disc, with alpha
//   space_{fr,bk,lf,rt,up,dn}.png                    star field faces of "Examples/SpaceSkyBox"
//   stash_{bottom,top,left,right,front,back}.tga     a plain sky for "SkyBox/Generated" until the
//                                                    view has rendered and stashed its own cube

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

// Built on its own, without the libraries' include path.
#include "../../math/Angles.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using velk::math::Pi;

struct Image {
    int size;
    int channels;
    std::vector<std::uint8_t> pixels;

    Image(int size, int channels) : size(size), channels(channels), pixels(size * size * channels, 0) {}
    std::uint8_t* At(int x, int y) { return &pixels[(y * size + x) * channels]; }
};

std::uint8_t Byte(float value) { return static_cast<std::uint8_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f); }

float SmoothStep(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// Calls shade(u, v) for every pixel centre, u and v in [-1, 1] from the image centre.
template <class Shade> void ForEachPixel(Image& image, Shade shade) {
    for (int y = 0; y < image.size; ++y)
        for (int x = 0; x < image.size; ++x) {
            const float u = (x + 0.5f) / image.size * 2.0f - 1.0f;
            const float v = (y + 0.5f) / image.size * 2.0f - 1.0f;
            shade(image.At(x, y), u, v);
        }
}

// A small deterministic generator (xorshift) so that every build draws the same pictures.
class Random {
public:
    explicit Random(std::uint32_t seed) : m_State(seed ? seed : 1u) {}
    std::uint32_t Next() {
        m_State ^= m_State << 13;
        m_State ^= m_State >> 17;
        m_State ^= m_State << 5;
        return m_State;
    }
    float Uniform() { return (Next() & 0xFFFFFF) / float(0x1000000); }

private:
    std::uint32_t m_State;
};

// The sun: a white core with a warm glow falling off with the distance from the centre.
Image Sun() {
    Image image(128, 3);
    ForEachPixel(image, [](std::uint8_t* pixel, float u, float v) {
        const float r = std::sqrt(u * u + v * v);
        const float core = 1.0f - SmoothStep(0.10f, 0.16f, r);
        const float glow = std::exp(-r * 6.0f) * (1.0f - SmoothStep(0.8f, 1.0f, r));
        pixel[0] = Byte(core + glow);
        pixel[1] = Byte(core + glow * 0.9f);
        pixel[2] = Byte(core + glow * 0.7f);
    });
    return image;
}

// A thin soft ring, faintly coloured from red outside to blue inside, as a lens ghost.
Image Halo() {
    Image image(128, 3);
    ForEachPixel(image, [](std::uint8_t* pixel, float u, float v) {
        const float r = std::sqrt(u * u + v * v);
        const float ring = std::exp(-std::pow((r - 0.75f) / 0.07f, 2.0f)) * 0.6f;
        const float tint = std::clamp((r - 0.68f) / 0.14f, 0.0f, 1.0f);
        pixel[0] = Byte(ring * (0.6f + 0.4f * tint));
        pixel[1] = Byte(ring * 0.8f);
        pixel[2] = Byte(ring * (1.0f - 0.4f * tint));
    });
    return image;
}

// A starburst: twelve rays of uneven length around a small bright centre.
Image Burst() {
    Image image(128, 3);
    Random random(7);
    std::array<float, 12> rayLength{};
    for (float& length : rayLength)
        length = 0.5f + 0.5f * random.Uniform();
    ForEachPixel(image, [&](std::uint8_t* pixel, float u, float v) {
        const float r = std::sqrt(u * u + v * v);
        const float angle = std::atan2(v, u) + Pi;
        const float sector = angle / (2.0f * Pi) * rayLength.size();
        const int ray = static_cast<int>(sector) % static_cast<int>(rayLength.size());
        const float offAxis = std::abs(sector - std::floor(sector) - 0.5f) * 2.0f;
        const float rays = std::exp(-offAxis * offAxis * 40.0f) * std::max(0.0f, 1.0f - r / rayLength[ray]);
        const float centre = std::exp(-r * 12.0f);
        const float value = std::min(1.0f, rays * 0.7f + centre);
        pixel[0] = Byte(value);
        pixel[1] = Byte(value * 0.95f);
        pixel[2] = Byte(value * 0.85f);
    });
    return image;
}

// The moon: a grey disc with darker maria, lit evenly, transparent outside.
Image Moon() {
    Image image(128, 4);
    Random random(11);
    struct Mare {
        float u, v, radius;
    };
    std::vector<Mare> maria;
    for (int i = 0; i < 9; ++i)
        maria.push_back(
            {random.Uniform() * 1.2f - 0.6f, random.Uniform() * 1.2f - 0.6f, 0.08f + 0.2f * random.Uniform()});
    ForEachPixel(image, [&](std::uint8_t* pixel, float u, float v) {
        const float r = std::sqrt(u * u + v * v);
        float shade = 0.85f;
        for (const Mare& mare : maria) {
            const float d = std::hypot(u - mare.u, v - mare.v);
            shade -= 0.18f * (1.0f - SmoothStep(mare.radius * 0.6f, mare.radius, d));
        }
        const float limb = std::sqrt(std::max(0.0f, 1.0f - std::pow(r / 0.9f, 2.0f)));
        shade *= 0.75f + 0.25f * limb;
        pixel[0] = pixel[1] = Byte(shade);
        pixel[2] = Byte(shade * 1.03f);
        pixel[3] = Byte(1.0f - SmoothStep(0.86f, 0.9f, r));
    });
    return image;
}

// One face of the star field: a few hundred point stars of random brightness and slight colour
// on black, a different sky on every face.
Image Stars(std::uint32_t seed) {
    Image image(256, 3);
    Random random(seed);
    for (int star = 0; star < 400; ++star) {
        const int x = static_cast<int>(random.Uniform() * image.size);
        const int y = static_cast<int>(random.Uniform() * image.size);
        const float brightness = std::pow(random.Uniform(), 3.0f);
        const float warmth = random.Uniform() * 0.3f - 0.15f;
        std::uint8_t* pixel = image.At(x, y);
        pixel[0] = Byte(brightness * (1.0f + warmth));
        pixel[1] = Byte(brightness);
        pixel[2] = Byte(brightness * (1.0f - warmth));
    }
    return image;
}

// A plain daytime sky cube face: deep blue at the zenith, pale at the horizon, grey-brown ground.
// Side faces run from the zenith (top row) to the nadir (bottom row).
enum class Face { Bottom, Top, Side };
Image PlainSky(Face face) {
    Image image(64, 3);
    const auto colourAt = [](float elevation) {
        struct Colour {
            float r, g, b;
        };
        if (elevation < 0.0f)
            return Colour{0.35f, 0.32f, 0.28f};
        const float t = std::sqrt(elevation);
        return Colour{0.75f - 0.5f * t, 0.85f - 0.4f * t, 0.95f - 0.1f * t};
    };
    ForEachPixel(image, [&](std::uint8_t* pixel, float u, float v) {
        float elevation = 1.0f;
        if (face == Face::Bottom)
            elevation = -1.0f;
        else if (face == Face::Side)
            elevation = std::atan2(-v, std::sqrt(1.0f + u * u)) / (Pi / 2.0f);
        const auto colour = colourAt(elevation);
        pixel[0] = Byte(colour.r);
        pixel[1] = Byte(colour.g);
        pixel[2] = Byte(colour.b);
    });
    return image;
}

bool WritePng(const std::filesystem::path& file, const Image& image) {
    return stbi_write_png(file.c_str(), image.size, image.size, image.channels, image.pixels.data(),
                          image.size * image.channels) != 0;
}

bool WriteTga(const std::filesystem::path& file, const Image& image) {
    return stbi_write_tga(file.c_str(), image.size, image.size, image.channels, image.pixels.data()) != 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
        return 2;
    }
    const std::filesystem::path directory = argv[1];
    std::filesystem::create_directories(directory);

    bool written = WritePng(directory / "flare_sun.png", Sun()) && WritePng(directory / "flare_halo.png", Halo()) &&
                   WritePng(directory / "flare_burst.png", Burst()) && WritePng(directory / "flare_moon.png", Moon());

    constexpr std::array<const char*, 6> SpaceFaces = {"fr", "bk", "lf", "rt", "up", "dn"};
    for (std::size_t face = 0; face < SpaceFaces.size(); ++face)
        written = written && WritePng(directory / (std::string("space_") + SpaceFaces[face] + ".png"),
                                      Stars(static_cast<std::uint32_t>(101 + face)));

    written = written && WriteTga(directory / "stash_bottom.tga", PlainSky(Face::Bottom)) &&
              WriteTga(directory / "stash_top.tga", PlainSky(Face::Top));
    for (const char* side : {"left", "right", "front", "back"})
        written = written && WriteTga(directory / (std::string("stash_") + side + ".tga"), PlainSky(Face::Side));

    if (!written) {
        std::fprintf(stderr, "%s: could not write the images into %s\n", argv[0], directory.c_str());
        return 1;
    }
    return 0;
}
