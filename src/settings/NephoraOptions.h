#pragma once

#include "base/Result.h"

#include <array>
#include <istream>
#include <ostream>
#include <string>

// The user's options: one process-wide record, filled with its defaults before the application
// starts, read from "NephoraOptions.bin" in the workspace and written back when the program ends.
//
// The file is text, written and read in binary mode, each item followed by "\n":
//
//   reservedCount            decimal int
//   skyTextureSize           decimal int
//   showToolTips … makeCubeCross   eight raw bytes: a bool is 0x00 or 0x01, hdrBits 0x10 or 0x20
//   sunFlareScale            float, the stream's default notation ("1", "0.25")
//   sunFlareBrightness       float
//   includeSun, applyExposure      two raw bytes
//   strings[0] … strings[12]       one line each
//
// The one-byte fields are read as raw bytes (0x20, 32-bit HDR, is a space, and must not be skipped
// as one). Reading stops at the first item that is missing or damaged; what was read before it is
// kept, the rest keeps its defaults.
struct NephoraOptions {
    // The strings, by their place in the file.
    enum StringField {
        CubeMapToolPath = 0,
        CloudDialogDirectory,
        CubeMapDirectory,
        SkyGradientDirectory,
        ScreenshotDirectory,
        CurrentDocumentPath,
        CubeMapImageType,
        ScreenshotImageType,
        SkyGradientImageType,
        CubeMapBaseName,
        SkyGradientBaseName,
        ScreenshotBaseName,
        SunFlareTexture,
        StringFieldCount
    };

    static constexpr const char* FileName = "NephoraOptions.bin";

    int reservedCount = 8;
    int skyTextureSize = 256;
    bool showToolTips = true;
    bool includeSkyColour = true;
    bool makeCubeDDS = false;
    bool logMessages = false;
    bool logErrors = false;
    bool hdrExport = true;
    unsigned char hdrBits = 16;
    bool makeCubeCross = false;
    float sunFlareScale = 1.0f;
    float sunFlareBrightness = 1.0f;
    bool includeSun = false;
    bool applyExposure = false;
    std::array<std::string, StringFieldCount> strings = DefaultStrings();

    static std::array<std::string, StringFieldCount> DefaultStrings();

    // Reads the record from a stream as laid out above; returns whether the whole record was there.
    bool Read(std::istream& stream);
    void Write(std::ostream& stream) const;

    // The file: a missing or damaged one leaves the defaults (or what was read before the damage).
    // Saving writes the file whole or not at all, so a failed save never damages the file that was
    // there.
    velk::base::Result Load(const std::string& path);
    velk::base::Result Save(const std::string& path) const;

    // Options added since the layout above was fixed, kept in a file of their own beside it,
    // "NephoraSettings.txt": one "Name=Value" line each. A name not known, a line without "=" and
    // a value that is not wholly a number in range are passed over; what is not read keeps its
    // default.
    //   ExportSamples   frames averaged into each cube face and screenshot (the view's export
    //                   samples), 1 … 1024
    //   SunFile         0 or 1: a cube-map export also writes "<base>_sun.json", the sun as a light
    static constexpr const char* AddedFileName = "NephoraSettings.txt";
    static constexpr unsigned MaxExportSamples = 1024;
    unsigned exportSamples = 32;
    bool writeSunFile = false;

    void ReadAdded(std::istream& stream);
    void WriteAdded(std::ostream& stream) const;
    velk::base::Result LoadAdded(const std::string& path);
    velk::base::Result SaveAdded(const std::string& path) const;
};
