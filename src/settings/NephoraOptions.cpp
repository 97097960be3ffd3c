/*
 * Reads and writes two options files. The main file is a fixed sequence of newline-ended items:
 * two numbers, six flags as raw bytes, the HDR bit depth, further flags and numbers, then each
 * string field on its own line. Strict helpers read these and fail on any item that is out of
 * shape. Read stops at the first bad item, so the fields read before it keep their new values and
 * the rest keep whatever they held. The added file holds name=value lines that are read leniently,
 * and both files are saved through WriteStreamAtomically.
 */
#include "settings/NephoraOptions.h"

#include "base/Files.h"
#include "base/TextFunctions.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace {

// No line of the file is longer than this (a path); a longer one is damage, not data.
constexpr std::size_t MaximumLineLength = 4096;
// The fields that hold paths: written by older versions with "\\" between folders.
constexpr NephoraOptions::StringField PathFields[] = {
    NephoraOptions::CubeMapToolPath,      NephoraOptions::CloudDialogDirectory, NephoraOptions::CubeMapDirectory,
    NephoraOptions::SkyGradientDirectory, NephoraOptions::ScreenshotDirectory,  NephoraOptions::CurrentDocumentPath,
    NephoraOptions::SunFlareTexture};

// One line without its "\n"; false at the end of the stream or for a line that is too long.
bool ReadLine(std::istream& stream, std::string& line) {
    // Bytes are taken one at a time, so a "\r" stays part of the line, and a line that is too long
    // is refused without growing further.
    line.clear();
    for (std::istream::int_type c = stream.get(); c != std::istream::traits_type::eof(); c = stream.get()) {
        if (c == '\n')
            return true;
        // A line of exactly MaximumLineLength characters is accepted; one more character before
        // the "\n" fails the read.
        if (line.size() == MaximumLineLength)
            return false;
        line.push_back(static_cast<char>(c));
    }
    // An item without its "\n" fails, but line still holds the text read so far, which ReadAdded
    // relies on.
    return false; // every item ends with "\n"
}

// A whole line that is one number of type T, and nothing else.
template <class T> bool ReadNumber(std::istream& stream, T& value) {
    std::string line;
    if (!ReadLine(stream, line) || line.empty())
        return false;
    std::istringstream text(line);
    T read{};
    // Surrounding whitespace is allowed, anything else is not: " 12 " reads as 12, while "12x" or
    // "1 2" fails.
    if (!(text >> read) || !(text >> std::ws).eof())
        return false;
    // Infinity and NaN parse as floating-point values but are refused.
    if constexpr (std::is_floating_point_v<T>)
        if (!std::isfinite(read))
            return false;
    // The target is written only on success, so a bad item leaves the field unchanged.
    value = read;
    return true;
}

// One raw byte, then the "\n" that ends its item.
bool ReadByte(std::istream& stream, unsigned char& value) {
    const auto c = stream.get();
    // The value is the raw byte, not a digit: a true flag is byte 1, not the character "1".
    if (c == std::istream::traits_type::eof() || stream.get() != '\n')
        return false;
    value = static_cast<unsigned char>(c);
    return true;
}

bool ReadBool(std::istream& stream, bool& value) {
    unsigned char byte = 0;
    // Only bytes 0 and 1 are accepted; the character "0" (byte 48) fails.
    if (!ReadByte(stream, byte) || byte > 1)
        return false;
    value = byte == 1;
    return true;
}

} // namespace

std::array<std::string, NephoraOptions::StringFieldCount> NephoraOptions::DefaultStrings() {
    return {"nephora-cubemap",
            "Cloud Presets",
            "Saved Skies",
            "",
            "Saved Skies",
            "Cloud Presets/Example.cloud.xml",
            "tga",
            "jpg",
            "jpg",
            "cloudcube",
            "sky_gradient",
            "nephora",
            "Sun.dds"};
}

bool NephoraOptions::Read(std::istream& stream) {
    if (!ReadNumber(stream, reservedCount) || !ReadNumber(stream, skyTextureSize))
        return false;
    // The order here must match the order in Write, since items carry no names.
    for (bool* flag : {&showToolTips, &includeSkyColour, &makeCubeDDS, &logMessages, &logErrors, &hdrExport})
        if (!ReadBool(stream, *flag))
            return false;
    unsigned char bits = 0;
    // Only the bit depths 16 and 32 are accepted, and hdrBits is assigned only after that check.
    if (!ReadByte(stream, bits) || (bits != 16 && bits != 32))
        return false;
    hdrBits = bits;
    if (!ReadBool(stream, makeCubeCross) || !ReadNumber(stream, sunFlareScale) ||
        !ReadNumber(stream, sunFlareBrightness) || !ReadBool(stream, includeSun) || !ReadBool(stream, applyExposure))
        return false;
    // Strings are read in the array's StringField order, and all StringFieldCount lines must be
    // present.
    for (std::string& text : strings) {
        std::string line;
        if (!ReadLine(stream, line))
            return false;
        // Reading into a local first means a line that is too long leaves this field as it was.
        text = line;
    }
    // Paths from the platform the format comes from use "\" between folders.
    for (StringField field : PathFields)
        std::replace(strings[field].begin(), strings[field].end(), '\\', '/');
    return true;
}

void NephoraOptions::Write(std::ostream& stream) const {
    // Numbers are written as text and flags as raw bytes 0 or 1, mirroring the readers above.
    stream << reservedCount << '\n' << skyTextureSize << '\n';
    for (bool flag : {showToolTips, includeSkyColour, makeCubeDDS, logMessages, logErrors, hdrExport})
        stream << static_cast<char>(flag ? 1 : 0) << '\n';
    // hdrBits goes out as a single byte, so 16 or 32 round-trips through ReadByte.
    stream << static_cast<char>(hdrBits) << '\n' << static_cast<char>(makeCubeCross ? 1 : 0) << '\n';
    stream << sunFlareScale << '\n' << sunFlareBrightness << '\n';
    stream << static_cast<char>(includeSun ? 1 : 0) << '\n' << static_cast<char>(applyExposure ? 1 : 0) << '\n';
    for (const std::string& text : strings)
        stream << text << '\n';
}

velk::base::Result NephoraOptions::Load(const std::string& path) {
    // Binary mode keeps the flag bytes and each "\n" exactly as written, with no newline
    // translation.
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return velk::base::Result::Failure(path, "cannot be opened");
    // A failed Read has already assigned the fields before the bad item.
    if (!Read(file))
        return velk::base::Result::Failure(path, "is incomplete or damaged; the rest keeps its defaults");
    return {};
}

velk::base::Result NephoraOptions::Save(const std::string& path) const {
    return velk::base::WriteStreamAtomically(path, [this](std::ostream& file) { Write(file); });
}

void NephoraOptions::ReadAdded(std::istream& stream) {
    std::string line;
    for (bool more = true; more;) {
        // When the last line lacks its "\n", ReadLine returns false but line still holds the text,
        // so it is parsed before the loop ends; a line that is too long also ends the loop.
        more = ReadLine(stream, line); // the last line may lack its "\n"
        if (const std::size_t equals = line.find('='); equals != std::string::npos) {
            const std::string name = line.substr(0, equals);
            const std::optional<unsigned> value = velk::base::WholeUnsigned(line.substr(equals + 1));
            // Unknown names and out-of-range values are skipped and leave the field as it was:
            // ExportSamples must be 1 to MaxExportSamples, and SunFile must be 0 or 1.
            if (name == "ExportSamples" && value && *value >= 1 && *value <= MaxExportSamples)
                exportSamples = *value;
            if (name == "SunFile" && value && *value <= 1)
                writeSunFile = *value == 1;
        }
    }
}

void NephoraOptions::WriteAdded(std::ostream& stream) const {
    stream << "ExportSamples=" << exportSamples << '\n' << "SunFile=" << (writeSunFile ? 1 : 0) << '\n';
}

velk::base::Result NephoraOptions::LoadAdded(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return velk::base::Result::Failure(path, "cannot be opened");
    ReadAdded(file);
    // Only a file that cannot be opened fails; problems in its content never do.
    return {};
}

velk::base::Result NephoraOptions::SaveAdded(const std::string& path) const {
    return velk::base::WriteStreamAtomically(path, [this](std::ostream& file) { WriteAdded(file); });
}
