#include "ImageFiles.h"
#include "Assembler.h"
#include "PixelFormat.h"
#include "SyntheticSky.h"

#include <OpenEXR/ImfRgbaFile.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace nephora::cubemap {
namespace {

// A scratch folder of its own, removed afterwards.
class ImageFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Folder = std::filesystem::temp_directory_path() /
                   ("nephora-imagefiles-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_Folder);
    }
    void TearDown() override { std::filesystem::remove_all(m_Folder); }
    std::string Path(const std::string& name) const { return (m_Folder / name).string(); }

private:
    std::filesystem::path m_Folder;
};

float Half(float value) { return FromHalf(ToHalf(value)); }

// Written by OpenEXR itself, with a data window that does not start at the origin, as other tools
// write them: the top row comes first, every channel as stored.
TEST_F(ImageFilesTest, ExrFaceIsReadTopRowFirstFromItsDataWindow) {
    const int width = 4, height = 3;
    const auto texel = [](int x, int y) { return Imf::Rgba(0.25f * x, 1.5f * y, 8.0f + x + y, 0.5f); };
    std::vector<Imf::Rgba> texels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            texels.push_back(texel(x, y));
    Imf::Header header(Imath::Box2i({0, 0}, {15, 15}), Imath::Box2i({5, 7}, {5 + width - 1, 7 + height - 1}));
    {
        Imf::RgbaOutputFile file(Path("face.exr").c_str(), header, Imf::WRITE_RGBA);
        file.setFrameBuffer(texels.data() - 5 - 7 * width, 1, width);
        file.writePixels(height);
    }
    Image image;
    ASSERT_TRUE(ReadImage(Path("face.exr"), image)) << ReadImage(Path("face.exr"), image).Message();
    ASSERT_EQ(image.width, width);
    ASSERT_EQ(image.height, height);
    EXPECT_TRUE(image.floatingPoint);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Imf::Rgba want = texel(x, y);
            const Colour& got = image.At(x, y);
            EXPECT_EQ(got.r, static_cast<float>(want.r)) << x << ", " << y;
            EXPECT_EQ(got.g, static_cast<float>(want.g)) << x << ", " << y;
            EXPECT_EQ(got.b, static_cast<float>(want.b)) << x << ", " << y;
            EXPECT_EQ(got.a, static_cast<float>(want.a)) << x << ", " << y;
        }
}

// Six .exr faces make the same cube as any other face files: float faces, as stored in halves.
TEST_F(ImageFilesTest, ExrFacesMakeTheCube) {
    const int size = 8;
    const Cube exported = test::ExportedCube(size, [](const Vector3& d) {
        const Colour c = test::DirectionCode(d);
        return Colour{4 * c.r, 4 * c.g, 4 * c.b, c.a};
    });
    Request request;
    for (std::size_t f = 0; f < FaceCount; ++f) {
        request.faceFiles[f] = Path("face" + std::to_string(f) + ".exr");
        ASSERT_TRUE(WriteExr(request.faceFiles[f], {size, size, exported.faces[f].texels}));
    }
    Cube cube;
    bool floatFaces = false;
    ASSERT_TRUE(ReadFaces(request, cube, floatFaces));
    EXPECT_TRUE(floatFaces);
    ASSERT_EQ(cube.Size(), size);
    for (std::size_t f = 0; f < FaceCount; ++f)
        for (std::size_t i = 0; i < cube.faces[f].texels.size(); ++i) {
            const Colour &got = cube.faces[f].texels[i], &want = exported.faces[f].texels[i];
            ASSERT_EQ(got.r, Half(want.r)) << "face " << f << " texel " << i;
            ASSERT_EQ(got.g, Half(want.g)) << "face " << f << " texel " << i;
            ASSERT_EQ(got.b, Half(want.b)) << "face " << f << " texel " << i;
        }
}

// A damaged .exr is refused with its name and a reason, never read in part.
TEST_F(ImageFilesTest, DamagedExrIsRefused) {
    ASSERT_TRUE(WriteExr(Path("whole.exr"), {16, 16, std::vector<Colour>(256, Colour{1, 2, 3, 1})}));
    const auto size = std::filesystem::file_size(Path("whole.exr"));
    std::filesystem::copy_file(Path("whole.exr"), Path("truncated.exr"));
    std::filesystem::resize_file(Path("truncated.exr"), size - 100);
    std::ofstream(Path("magic.exr"), std::ios::binary) << "\x76\x2f\x31\x01" << std::string(64, 'x');
    for (const char* name : {"truncated.exr", "magic.exr"}) {
        Image image;
        const velk::base::Result read = ReadImage(Path(name), image);
        EXPECT_FALSE(read) << name;
        EXPECT_NE(read.Message().find(name), std::string::npos) << read.Message();
        EXPECT_NE(read.Message().find("OpenEXR"), std::string::npos) << read.Message();
    }
}

// A TGA header (uncompressed true colour, 24 bits) stating a size, without pixels.
std::string TgaHeader(int width, int height) {
    std::string header = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int value : {width, height})
        header += {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
    return header + std::string{24, 0};
}

// A JPEG start (after `fill` bytes 0xFF) and a Huffman table stating 423 codes, more than any table
// holds (stb would write past its own table).
std::string JpegWithOverfullHuffmanTable(int fill) {
    const unsigned char table[] = {0xFF, 0xC4, 0x00, 0x14, 0x00, 0x00, 0x60, 0x40, 0x00, 0x00, 0xE0,
                                   0x27, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08};
    return std::string(fill + 1, '\xFF') + "\xD8" + std::string(std::begin(table), std::end(table)) + "\xFF\xD9";
}

// Faces whose stated size no face may have, or that their file cannot hold, and files the image
// library would misread, are refused before anything is allocated or decoded, and the image is
// left as it was.
TEST_F(ImageFilesTest, ImpossibleFacesAreRefusedBeforeDecoding) {
    {
        Imf::Header header(100000, 1);
        Imf::RgbaOutputFile file(Path("wide.exr").c_str(), header, Imf::WRITE_RGBA);
    }
    const struct {
        const char* name;
        std::string bytes; // empty: written above
        const char* reason;
    } cases[] = {
        {"wide.tga", TgaHeader(20000, 1), "1 to 16384 pixels a side"},
        {"huge.tga", TgaHeader(16384, 16384), "more than its 18 bytes can hold"},
        {"wide.exr", "", "1 to 16384 pixels a side"},
        {"huffman.jpg", JpegWithOverfullHuffmanTable(0), "Huffman table"},
        {"filled-huffman.jpg", JpegWithOverfullHuffmanTable(3), "Huffman table"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.bytes.empty())
            std::ofstream(Path(c.name), std::ios::binary) << c.bytes;
        Image image{1, 1, {Colour{1, 2, 3, 4}}};
        const velk::base::Result read = ReadImage(Path(c.name), image);
        EXPECT_FALSE(read);
        EXPECT_NE(read.GetReason().find(c.reason), std::string::npos) << read.Message();
        EXPECT_EQ(image.width, 1);
        ASSERT_EQ(image.pixels.size(), 1u);
        EXPECT_EQ(image.pixels[0].a, 4.0f);
    }
}

} // namespace
} // namespace nephora::cubemap
