#pragma once

#include "graph/meta/Node.h"

#include <array>
#include <cstddef>
#include <string>

namespace velk::visual::representation {

// The shader settings of the 3D view as a graph node: the sunlight multiplier that scales every
// sky and cloud colour, and the HDR divisor and sky brightness that set the exposure of the
// sky-light texture. The four flags and the remaining numbers are carried and persisted only.
//
// The values live in a file of their own beside the program's working files, <working
// directory>/<name>.bin, read when the node is made and written when it goes. One value per line,
// each line ended by a single line feed (0x0A), in this order:
//     the four flags, each one raw byte 0x00 or 0x01 (not a digit)
//     sunlight multiplier
//     carried integer
//     HDR divisor
//     sky brightness
//     carried float
//     the four carried floats
// Numbers are written as a standard stream formats them (6 significant digits) and read back with
// the stream's extraction, which skips the line ends.
class ShaderOptions : public graph::meta::Node {
public:
    static constexpr const char* DefaultName = "shader_options";

    // Takes the file path from the working directory and reads the file when it can be opened.
    explicit ShaderOptions(std::string name = DefaultName);
    // Writes the file, unless the path is empty.
    ~ShaderOptions() override;
    ShaderOptions(const ShaderOptions&) = delete;
    ShaderOptions& operator=(const ShaderOptions&) = delete;

    const std::string& GetName() const { return m_Name; }
    const std::string& GetFilePath() const { return m_FilePath; }
    // Where the values are saved from now on (nothing is read); empty: nowhere.
    void SetFilePath(const std::string& path) { m_FilePath = path; }

    // No shader options file is larger than this.
    static constexpr std::size_t LargestFileBytes = 4096;

    // Reads the file; values up to the first one that cannot be read are taken, the rest keep what
    // they had. A sunlight multiplier or HDR divisor that is not a number above 0 is not taken
    // (with a message on standard error) and the values after it are read. False when the file
    // cannot be opened, ends early or holds a number that is not taken; a file larger than
    // LargestFileBytes is not read at all.
    bool Load();
    // Writes a complete file next to the old one and then puts it in the old one's place, so that
    // a crash while writing never leaves a half-written file. False, with the reason on standard
    // error, when the file cannot be written.
    bool Save() const;

    bool GetFlag(unsigned index) const { return m_Flags.at(index); }
    void SetFlag(unsigned index, bool value) { m_Flags.at(index) = value; }
    float GetSunlightMultiplier() const { return m_SunlightMultiplier; }
    void SetSunlightMultiplier(float multiplier) { m_SunlightMultiplier = multiplier; }
    float GetHDRDivisor() const { return m_HDRDivisor; }
    void SetHDRDivisor(float divisor) { m_HDRDivisor = divisor; }
    float GetSkyBrightness() const { return m_SkyBrightness; }
    void SetSkyBrightness(float brightness) { m_SkyBrightness = brightness; }
    int GetCarriedInteger() const { return m_CarriedInteger; }
    void SetCarriedInteger(int value) { m_CarriedInteger = value; }
    float GetCarriedFloat() const { return m_CarriedFloat; }
    void SetCarriedFloat(float value) { m_CarriedFloat = value; }
    float GetCarriedFloats(unsigned index) const { return m_CarriedFloats.at(index); }
    void SetCarriedFloats(unsigned index, float value) { m_CarriedFloats.at(index) = value; }

private:
    std::string m_Name;
    std::string m_FilePath;
    std::array<bool, 4> m_Flags{true, true, true, false};
    float m_SunlightMultiplier = 1.25f;
    float m_HDRDivisor = 15.0f;
    float m_SkyBrightness = 40.0f;
    float m_CarriedFloat = 3.0f;
    int m_CarriedInteger = 1;
    std::array<float, 4> m_CarriedFloats{0.5f, 0.25f, 0.1f, 3.0f};
};

} // namespace velk::visual::representation
