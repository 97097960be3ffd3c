#include "settings/NephoraOptions.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>

namespace {

std::string Bytes(const NephoraOptions& options) {
    std::ostringstream stream;
    options.Write(stream);
    return stream.str();
}

// The defaults, byte for byte: two decimal ints, raw bytes for the one-byte fields, floats in the
// stream's default notation, then the strings, each item ended by "\n".
TEST(NephoraOptionsFile, TheDefaultsByteForByte) {
    const std::string expected = std::string("8\n256\n") + "\x01\n\x01\n" + std::string("\x00\n", 2) +
                                 std::string("\x00\n", 2) + std::string("\x00\n", 2) + "\x01\n" + "\x10\n" +
                                 std::string("\x00\n", 2) + "1\n1\n" + std::string("\x00\n", 2) +
                                 std::string("\x00\n", 2) +
                                 "nephora-cubemap\nCloud Presets\nSaved Skies\n\nSaved Skies\n"
                                 "Cloud Presets/Example.cloud.xml\ntga\njpg\njpg\ncloudcube\nsky_gradient\nnephora\n"
                                 "Sun.dds\n";
    EXPECT_EQ(Bytes(NephoraOptions()), expected);
}

TEST(NephoraOptionsFile, WhatIsWrittenReadsBack) {
    NephoraOptions written;
    written.reservedCount = 3;
    written.skyTextureSize = 1024;
    written.showToolTips = false;
    written.makeCubeDDS = true;
    written.hdrBits = 32; // the byte 0x20, a space: read as a raw byte, not skipped
    written.sunFlareScale = 0.25f;
    written.sunFlareBrightness = 1.0f; // written "1", read back as 1
    written.applyExposure = true;
    written.strings[NephoraOptions::CurrentDocumentPath] = "My Clouds/a b.cloud.xml";
    written.strings[NephoraOptions::SkyGradientDirectory] = "";
    std::istringstream stream(Bytes(written));
    NephoraOptions read;
    ASSERT_TRUE(read.Read(stream));
    EXPECT_EQ(Bytes(read), Bytes(written));
    EXPECT_EQ(read.hdrBits, 32);
    EXPECT_EQ(read.sunFlareBrightness, 1.0f);
}

// The options added since the layout was fixed, in a file of their own: what is wholly a number in
// range is read, anything else passed over.
TEST(NephoraOptionsFile, TheAddedOptionsReadWhatTheyKnow) {
    const std::pair<const char*, unsigned> cases[] = {
        {"ExportSamples=8\n", 8},
        {"Other=5\nExportSamples=12", 12}, // the last line without its "\n"
        {"ExportSamples=1024\n", 1024},
        {"ExportSamples=0\n", 32},
        {"ExportSamples=1025\n", 32},
        {"ExportSamples=8x\n", 32},
        {"ExportSamples=-4\n", 32},
        {"ExportSamples\n", 32},
        {"", 32},
    };
    for (const auto& [text, samples] : cases) {
        std::istringstream stream(text);
        NephoraOptions read;
        read.ReadAdded(stream);
        EXPECT_EQ(read.exportSamples, samples) << text;
    }
    const std::pair<const char*, bool> sunFiles[] = {
        {"SunFile=1\n", true}, {"SunFile=0\n", false}, {"SunFile=2\n", false}, {"SunFile=yes\n", false}};
    for (const auto& [text, sunFile] : sunFiles) {
        std::istringstream stream(text);
        NephoraOptions read;
        read.ReadAdded(stream);
        EXPECT_EQ(read.writeSunFile, sunFile) << text;
    }
    NephoraOptions written;
    written.exportSamples = 7;
    written.writeSunFile = true;
    std::ostringstream out;
    written.WriteAdded(out);
    EXPECT_EQ(out.str(), "ExportSamples=7\nSunFile=1\n");
    EXPECT_EQ(Bytes(written), Bytes(NephoraOptions())) << "the options file keeps its layout";
}

// Damage: the fields before it are read, the rest keep their defaults; nothing crashes.
TEST(NephoraOptionsFile, AShortOrDamagedFileKeepsTheRest) {
    NephoraOptions changed;
    changed.skyTextureSize = 512;
    changed.showToolTips = false;
    changed.hdrBits = 32;
    changed.strings[NephoraOptions::ScreenshotBaseName] = "shot";
    const std::string whole = Bytes(changed);
    struct Case {
        std::string bytes;
        int skyTextureSize;
        bool showToolTips;
    };
    const Case cases[] = {
        {"", 256, true},
        {whole.substr(0, 4), 256, true},                      // inside the second int
        {whole.substr(0, 6), 512, true},                      // before the first byte field
        {whole.substr(0, 8), 512, false},                     // after it
        {"8\n512\n\x07\n", 512, true},                        // a bool that is neither 0 nor 1
        {"8\nwide\n", 256, true},                             // not a number
        {"8\n" + std::string(100000, '5') + "\n", 256, true}, // a line far too long
    };
    for (const Case& c : cases) {
        std::istringstream stream(c.bytes);
        NephoraOptions read;
        EXPECT_FALSE(read.Read(stream));
        EXPECT_EQ(read.skyTextureSize, c.skyTextureSize);
        EXPECT_EQ(read.showToolTips, c.showToolTips);
        EXPECT_EQ(read.strings, NephoraOptions::DefaultStrings());
    }
}

TEST(NephoraOptionsFile, OlderPathsWithBackslashesAreConverted) {
    NephoraOptions written;
    written.strings[NephoraOptions::CurrentDocumentPath] = "Cloud Presets\\Example.cloud.xml";
    written.strings[NephoraOptions::ScreenshotBaseName] = "a\\b"; // not a path: kept
    std::istringstream stream(Bytes(written));
    NephoraOptions read;
    ASSERT_TRUE(read.Read(stream));
    EXPECT_EQ(read.strings[NephoraOptions::CurrentDocumentPath], "Cloud Presets/Example.cloud.xml");
    EXPECT_EQ(read.strings[NephoraOptions::ScreenshotBaseName], "a\\b");
}

} // namespace
