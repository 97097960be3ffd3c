/*
 * Tests ParseCommandLine, which turns a list of arguments into a ParsedCommandLine: on success its
 * error is empty and its request holds the six face files, the chosen outputs and the options; on
 * refusal the error names the cause. Faces() gives one import switch per face, and With() appends
 * further arguments to build each case. The tests show that argument order does not matter, that a
 * switch given in capitals still matches, and that a value after the ':' is kept exactly as
 * written. They also require every refusal message to fit on one line.
 */
#include "CommandLine.h"

#include <gtest/gtest.h>

namespace nephora::cubemap {
namespace {

// Each switch names its face by axis and sign, and each file name says a different side, so the
// face assertions below check that a file lands by its switch and not by its name.
std::vector<std::string> Faces() {
    return {"-importFaceZNeg:c_bottom.tga", "-importFaceZPos:c_top.tga",   "-importFaceXPos:c_left.tga",
            "-importFaceXNeg:c_right.tga",  "-importFaceYPos:c_front.tga", "-importFaceYNeg:c_back.tga"};
}

// The vector is taken by value and returned, so calls can be nested and the caller's lists stay
// untouched.
std::vector<std::string> With(std::vector<std::string> arguments, const std::vector<std::string>& more) {
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

TEST(CommandLineTest, TheExportPanesCommandLinesAreAccepted) {
    const ParsedCommandLine dds =
        ParseCommandLine(With(Faces(), {"-consoleErrorOutput", "-exportFilename:c.dds", "-exportCubeDDS",
                                        "-exportPixelFormat:DXT1", "-exit"}));
    ASSERT_EQ(dds.error, "");
    EXPECT_TRUE(dds.request.cubeDds);
    EXPECT_EQ(dds.request.ddsFile, "c.dds");
    EXPECT_EQ(dds.request.format, PixelFormat::DXT1);
    EXPECT_EQ(dds.request.faceFiles[PositiveX], "c_left.tga");
    EXPECT_EQ(dds.request.faceFiles[NegativeX], "c_right.tga");
    EXPECT_EQ(dds.request.faceFiles[PositiveY], "c_front.tga");
    EXPECT_EQ(dds.request.faceFiles[NegativeY], "c_back.tga");
    EXPECT_EQ(dds.request.faceFiles[PositiveZ], "c_top.tga");
    EXPECT_EQ(dds.request.faceFiles[NegativeZ], "c_bottom.tga");

    // The order is reversed here (-exit first, the faces last), so the parse must not depend on
    // where a switch sits.
    const ParsedCommandLine cross = ParseCommandLine(
        With({"-exit", "-exportPixelFormat:A16B16G16R16F", "-exportCubeCross", "-exportCrossPrefix:c"}, Faces()));
    ASSERT_EQ(cross.error, "");
    EXPECT_TRUE(cross.request.cubeCross);
    EXPECT_EQ(cross.request.crossPrefix, "c");
    EXPECT_EQ(cross.request.format, PixelFormat::A16B16G16R16F);
}

TEST(CommandLineTest, ValuesAreTakenAsTheyAre) {
    // The value holds spaces, quotes, shell syntax and a second colon; it comes back whole, so
    // only the first ':' splits the switch from its value.
    const std::string odd = "a b;'\"$(rm -rf x)`:c.dds";
    const ParsedCommandLine parsed = ParseCommandLine(With(Faces(), {"-exportCubeDDS", "-exportFilename:" + odd}));
    ASSERT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.request.ddsFile, odd);
}

TEST(CommandLineTest, FurtherOutputsAndOptions) {
    const ParsedCommandLine parsed =
        ParseCommandLine(With(Faces(), {"-EXPORTCUBEDDS", "-exportFilename:c.dds", "-exportMips", "-prefilterGGX",
                                        "-exportEquirect:p.exr", "-equirectWidth:512", "-exportIrradianceSH:sh.json"}));
    ASSERT_EQ(parsed.error, "");
    EXPECT_TRUE(parsed.request.mips);
    EXPECT_TRUE(parsed.request.prefilterGgx);
    EXPECT_EQ(parsed.request.equirectFile, "p.exr");
    EXPECT_EQ(parsed.request.equirectWidth, 512);
    EXPECT_EQ(parsed.request.shFile, "sh.json");
}

TEST(CommandLineTest, RefusalsNameTheirCause) {
    struct Case {
        std::vector<std::string> arguments;
        const char* reason;
    };
    const std::vector<std::string> dds = {"-exportCubeDDS", "-exportFilename:c.dds"};
    const Case cases[] = {
        {{}, "no work given"},
        {With(Faces(), {"-exportCubeDDS", "-exportFilename:c.dds", "-bogus"}), "unknown switch '-bogus'"},
        {With(Faces(), {"-importFaceWNeg:x.tga"}), "unknown switch '-importFaceWNeg'"},
        {With(Faces(), {"-exportCubeDDS"}), "-exportCubeDDS needs -exportFilename:"},
        {With(Faces(), {"-exportFilename:c.dds"}), "without -exportCubeDDS"},
        {With(Faces(), {"-exportCubeCross"}), "-exportCubeCross needs -exportCrossPrefix:"},
        {Faces(), "nothing to make"},
        {{"-exportCubeDDS", "-exportFilename:c.dds", "-importFaceZNeg:a.tga"}, "-importFaceXPos: is missing"},
        {With(Faces(), With(dds, {"-importFaceZNeg:again.tga"})), "-importFaceZNeg is given twice"},
        {With(Faces(), With(dds, {"-exportPixelFormat:DXT3"})), "unknown pixel format 'DXT3'"},
        {With(Faces(), With(dds, {"-exportPixelFormat"})), "needs a value"},
        {With(Faces(), With(dds, {"-exportCubeDDS:yes"})), "takes no value"},
        {With(Faces(), {"-exportFilename:", "-exportCubeDDS"}), "needs a value after the ':'"},
        {With(Faces(), {"-exportCubeCross", "-exportCrossPrefix:c", "-exportPixelFormat:DXT1"}),
         "the cross holds floats"},
        {With(Faces(), {"-exportMips", "-exportEquirect:p.hdr"}), "give -exportCubeDDS too"},
        {With(Faces(), {"-exportEquirect:p.jpg"}), "is not a .hdr, .exr or .png file"},
        {With(Faces(), {"-exportEquirect:p.hdr", "-equirectWidth:301"}), "not an even number"},
        {With(Faces(), {"-exportEquirect:p.hdr", "-equirectWidth:12x"}), "not an even number"},
        {With(Faces(), With(dds, {"-equirectWidth:64"})), "without -exportEquirect:"},
    };
    for (const Case& c : cases) {
        const ParsedCommandLine parsed = ParseCommandLine(c.arguments);
        // Each reason only has to appear somewhere in the message, so a message may add context
        // around it.
        EXPECT_NE(parsed.error.find(c.reason), std::string::npos)
            << "expected '" << c.reason << "', got '" << parsed.error << "'";
        // A newline in any message fails the test, which keeps every refusal on one line.
        EXPECT_EQ(parsed.error.find('\n'), std::string::npos) << parsed.error;
    }
}

} // namespace
} // namespace nephora::cubemap
