// nephora-cli cloud new | generate | info | convert | preview: batch use of the cloud node.

#include "CloudPreview.h"
#include "Commands.h"
#include "NodeProperties.h"
#include "ProgressBar.h"
#include "SkyImageFile.h"

#include "base/SmartPtr.h"
#include "base/TextFunctions.h"
#include "base/TypeNames.h"
#include "clouds/CellularCloudNode.h"
#include "graph/exporttable/ExportTable.h"
#include "math/Angles.h"
#include "math/Vector3.h"
#include "scene/CloudDocument.h"
#include "ui/MetaPropertyInterface.h"

#include <nlohmann/json.hpp>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>

namespace nephora::cli {

namespace {

using velk::base::SmartPtr;
using velk::clouds::CellularCloudNode;
using velk::graph::exporttable::ExportTable;

// A property found through the export table, with the address of the part of the object that
// belongs to the class declaring it.
struct BoundProperty {
    // An entry from the export table; its getter and setter run against object.
    const ExportTable::Property* property;
    // The start of the declaring class's part of the cloud: the node's own address, or that
    // address plus the base offset.
    void* object;
};

// The cloud's properties as the property panel lists them: the node's own, then those of each base
// class, each in ordinal order.
std::vector<BoundProperty> PropertiesOf(CellularCloudNode& cloud) {
    const ExportTable& table = ExportTable::GetSingletonInstance();
    // The name comes from the dynamic type, so a subclass of CellularCloudNode needs its own table
    // entry.
    const std::string name = velk::base::GetQualifiedTypeName(typeid(cloud));
    const ExportTable::ExportClass* entry = table.GetClass(name);
    // An unknown class throws, and the command ends with that message.
    if (!entry)
        throw std::runtime_error("the reflection table does not know " + name);
    char* whole = reinterpret_cast<char*>(&cloud);
    std::vector<BoundProperty> result;
    for (const ExportTable::Property* property : entry->orderedProperties)
        result.push_back({property, whole});
    // Base classes without a table entry are skipped, so their properties are left out. A base's
    // property is bound at whole + base.offset, so its getter sees that part of the object.
    for (const auto& [baseName, base] : entry->baseClasses)
        if (const ExportTable::ExportClass* baseEntry = table.GetClass(baseName))
            for (const ExportTable::Property* property : baseEntry->orderedProperties)
                result.push_back({property, whole + base.offset});
    return result;
}

// Values as text, as the reflection layer writes them: integers "%d" (unsigned "%u"), floats "%g",
// booleans "1"/"0".
std::string ValueText(const BoundProperty& bound) {
    // The getter returns a std::any. The casts below test the held type in order, and any type
    // other than unsigned, int, float or bool prints as ?.
    const std::any value = bound.property->getter->ExecuteThisCall(bound.object);
    if (const auto* v = std::any_cast<unsigned>(&value))
        return std::to_string(*v);
    if (const auto* v = std::any_cast<int>(&value))
        return std::to_string(*v);
    if (const auto* v = std::any_cast<float>(&value))
        return velk::base::stringof(*v);
    if (const auto* v = std::any_cast<bool>(&value))
        return *v ? "1" : "0";
    return "?";
}

SmartPtr<CellularCloudNode> LoadOrThrow(const std::string& path) {
    // A fresh node receives the loaded settings; ThrowOnFailure turns a failed load into an
    // exception that ends the command.
    SmartPtr<CellularCloudNode> cloud(new CellularCloudNode);
    ThrowOnFailure(nephora::scene::LoadCloudDocument(*cloud, path));
    return cloud;
}

void SaveOrThrow(const CellularCloudNode& cloud, const std::string& path) {
    // A failed save exits with ExitStatus::WriteFailed, which tells write errors apart from load
    // errors.
    ThrowOnFailure(nephora::scene::SaveCloudDocument(cloud, path), ExitStatus::WriteFailed);
}

// A unit vector toward the sun: azimuth in degrees clockwise from north (y) toward east (x),
// elevation in degrees above the horizon.
velk::math::Vector3 DirectionToSun(float azimuthDegrees, float elevationDegrees) {
    const float azimuth = velk::math::DegreesToRadians(azimuthDegrees);
    const float elevation = velk::math::DegreesToRadians(elevationDegrees);
    // Example: azimuth 90° with elevation 0° gives (1, 0, 0), due east; elevation 90° points
    // straight up whatever the azimuth.
    return {std::sin(azimuth) * std::cos(elevation), std::cos(azimuth) * std::cos(elevation), std::sin(elevation)};
}

// ---------------------------------------------------------------------------------------------

void AddNew(CLI::App& cloud) {
    auto* command = cloud.add_subcommand("new", "Write a default cloud node (format by extension: .cloud, .cloudgrid)");
    // CLI11 binds the option to this string and fills it during parsing, after AddNew has
    // returned. The shared_ptr copied into the callback keeps the storage alive until then.
    auto out = std::make_shared<std::string>();
    command->add_option("OUT", *out, "Output file")->required();
    command->callback([out] {
        // A default-constructed node, saved as it is without generating.
        SmartPtr<CellularCloudNode> node(new CellularCloudNode);
        SaveOrThrow(*node, *out);
    });
}

void AddGenerate(CLI::App& cloud) {
    auto* command = cloud.add_subcommand("generate", "Generate (and light) a cloud and save it");
    struct Options {
        std::string in, out;
        std::vector<std::string> assignments;
        float azimuth = 0.0f, elevation = 45.0f;
        bool fullLighting = false;
    };
    // All options live in one shared Options, for the same lifetime reason as in AddNew.
    auto options = std::make_shared<Options>();
    command->add_option("--in", options->in, "Start from this cloud file instead of a default node");
    command->add_option("--set", options->assignments,
                        "Name=Value: set a property as the property panel does, through its setter (repeatable)");
    command->add_option("--sun-azimuth", options->azimuth, "Sun azimuth in degrees from north toward east (0)");
    command->add_option("--sun-elevation", options->elevation, "Sun elevation in degrees (45)");
    command->add_flag("--full-lighting", options->fullLighting, "Full lighting (Monte-Carlo) instead of Quicklight");
    command->add_option("--out", options->out, "Output file (format by extension)")->required();
    command->callback([options] {
        SmartPtr<CellularCloudNode> cloud =
            options->in.empty() ? SmartPtr<CellularCloudNode>(new CellularCloudNode) : LoadOrThrow(options->in);
        // Loaded cells are replaced by a fresh generation, as after opening a document.
        cloud->SetRecalculate(true);
        // Assignments go through the panel, so each one runs the property's setter with whatever
        // side effects it has. They apply in command-line order, so a later --set of the same name
        // wins.
        MetaPropertyInterface panel;
        panel.SetNode(cloud.get());
        for (const std::string& assignment : options->assignments)
            AssignProperty(panel, assignment);
        // Applied after the --set assignments, so --full-lighting overrides any Quicklight value
        // set there.
        if (options->fullLighting)
            cloud->SetQuicklight(false);

        // Progress display depends on whether standard error is a terminal. The cloud is attached
        // as a child only for the span of Generate and ReLight.
        SmartPtr<ProgressBar> progress(new ProgressBar(isatty(STDERR_FILENO) != 0));
        progress->AddChild(cloud.get());

        // Generate and ReLight are timed separately on the steady clock, which wall-clock changes
        // do not affect.
        auto start = std::chrono::steady_clock::now();
        cloud->Generate();
        const double generateSeconds = SecondsSince(start);
        start = std::chrono::steady_clock::now();
        const bool lit = cloud->ReLight(DirectionToSun(options->azimuth, options->elevation));
        const double relightSeconds = SecondsSince(start);
        // Detached before the save, so saving is not tracked as a phase.
        progress->ClearChildren();

        // The cloud is saved even when ReLight returned false; only the printed note shows that
        // lighting did not complete.
        SaveOrThrow(*cloud, options->out);
        for (const auto& [phase, seconds] : progress->GetPhaseTimes())
            std::printf("phase %-24s %9.3f s\n", phase.c_str(), seconds);
        std::printf("%-30s %9.3f s\n", "Generate", generateSeconds);
        std::printf("%-30s %9.3f s%s\n", "ReLight", relightSeconds, lit ? "" : "  (lighting not completed)");
    });
}

void AddInfo(CLI::App& cloud) {
    auto* command = cloud.add_subcommand("info", "Describe a cloud file: properties, grid, cloudy cells, memory");
    struct Options {
        std::string file;
        bool json = false;
        bool generate = false;
    };
    auto options = std::make_shared<Options>();
    command->add_option("FILE", options->file, "Cloud file")->required();
    command->add_flag("--json", options->json, "Print one JSON object");
    command->add_flag("--generate", options->generate,
                      "Grow the cells first when the file holds none (.cloud and .cloud.xml hold settings only)");
    command->callback([options] {
        SmartPtr<CellularCloudNode> cloud = LoadOrThrow(options->file);
        // Only a ".cloudgrid" holds cells; the other forms describe a cloud not generated yet.
        if (options->generate && !cloud->HasPlanes()) {
            cloud->SetRecalculate(true);
            cloud->Generate();
        }
        // Read again after the optional generation, so with --generate a settings-only file is
        // also described by its grid.
        const bool generated = cloud->HasPlanes();

        nlohmann::ordered_json info;
        info["class"] = velk::base::GetQualifiedTypeName(typeid(*cloud));
        // The cloud's settings, as its files hold them; read-only values are not among them.
        nlohmann::ordered_json properties = nlohmann::ordered_json::object();
        // Only properties with a setter are listed. A name that repeats in a base class overwrites
        // the earlier entry in the JSON object.
        for (const BoundProperty& bound : PropertiesOf(*cloud))
            if (bound.property->setter)
                properties[bound.property->name] = ValueText(bound);
        info["properties"] = properties;
        info["generated"] = generated;
        unsigned width = 0, length = 0, height = 0;
        std::uint64_t cloudCells = 0;
        double fraction = 0.0;
        if (generated) {
            cloud->GetGrid(width, length, height);
            // Each cell adds GetCloud(x, y, z) converted to unsigned into a 64-bit sum.
            for (unsigned z = 0; z < height; ++z)
                for (unsigned y = 0; y < length; ++y)
                    for (unsigned x = 0; x < width; ++x)
                        cloudCells += static_cast<unsigned>(cloud->GetCloud(x, y, z));
            // Widened to 64 bits before multiplying, so a 4096 × 4096 × 512 grid (2^33 cells) does
            // not overflow 32-bit unsigned arithmetic.
            const std::uint64_t cells = std::uint64_t{width} * length * height;
            // An empty grid gives a fraction of 0 rather than dividing by zero.
            fraction = cells ? static_cast<double>(cloudCells) / static_cast<double>(cells) : 0.0;
            info["grid"] = {width, length, height};
            info["cloud_cells"] = cloudCells;
            info["cloud_fraction"] = fraction;
        }
        info["memory_usage"] = cloud->GetMemoryUsage();
        // JSON mode prints the object with two-space indentation and skips the text form.
        if (options->json) {
            std::cout << info.dump(2) << '\n';
            return;
        }
        // Text mode reuses the strings gathered in properties, each produced by ValueText.
        std::cout << "class " << info["class"].get<std::string>() << "\nproperties:\n";
        for (const auto& [name, value] : properties.items())
            std::cout << "  " << name << " = " << value.get<std::string>() << '\n';
        if (generated)
            std::cout << "grid " << width << " x " << length << " x " << height << " (width x length x height)\n"
                      << "cloud cells " << cloudCells << " (" << fraction << " of all cells)\n";
        else
            std::cout << "not generated: the file holds the cloud's settings, no cells (see --generate)\n";
        std::cout << "memory usage " << cloud->GetMemoryUsage() << " bytes\n";
    });
}

void AddConvert(CLI::App& cloud) {
    auto* command = cloud.add_subcommand("convert", "Convert a cloud file to another format (by extension)");
    auto files = std::make_shared<std::pair<std::string, std::string>>();
    command->add_option("IN", files->first, "Input file")->required();
    command->add_option("OUT", files->second, "Output file")->required();
    // Load and save in one expression: the loaded node lives until the save returns.
    command->callback([files] { SaveOrThrow(*LoadOrThrow(files->first), files->second); });
}

void AddPreview(CLI::App& cloud) {
    auto* command = cloud.add_subcommand("preview", "Write a top-down PNG picture of the lit cloud field");
    struct Options {
        std::string file, out;
        float azimuth = 0.0f, elevation = 45.0f;
    };
    auto options = std::make_shared<Options>();
    command->add_option("FILE", options->file, "Cloud file")->required();
    command->add_option("--out", options->out, "Output image (.png)")->required();
    command->add_option("--sun-azimuth", options->azimuth, "Sun azimuth in degrees from north toward east (0)");
    command->add_option("--sun-elevation", options->elevation, "Sun elevation in degrees (45)");
    command->callback([options] {
        const std::string& out = options->out;
        // The extension is checked before anything is loaded, so a wrong output name fails at
        // once.
        if (out.size() < 4 || out.compare(out.size() - 4, 4, ".png") != 0)
            throw UsageError("preview writes PNG only: " + out + " does not end in .png");
        SmartPtr<CellularCloudNode> cloud = LoadOrThrow(options->file);
        // A ".cloud" file holds properties only: grow the cells it describes. A ".cloudgrid" keeps
        // its own.
        if (!cloud->HasPlanes()) {
            // The same generation that info --generate performs, but here it always runs for a
            // file without cells.
            cloud->SetRecalculate(true);
            cloud->Generate();
        }
        // Unlike generate, a failed ReLight here stops the command before any picture is written.
        if (!cloud->ReLight(DirectionToSun(options->azimuth, options->elevation)))
            throw UsageError("the cloud in " + options->file + " could not be lit");
        unsigned width = 0, length = 0;
        // RenderCloudPreview reports the picture size through width and length; zero in either
        // means there is no image.
        const std::vector<unsigned char> rgb = RenderCloudPreview(*cloud, width, length);
        if (width == 0 || length == 0)
            throw UsageError("the cloud in " + options->file + " has no grid to picture");
        // width becomes the picture's width and length its height, in pixels.
        ThrowOnFailure(WriteImage8(out, static_cast<int>(width), static_cast<int>(length), rgb),
                       ExitStatus::WriteFailed);
    });
}

} // namespace

void AddCloudCommand(CLI::App& app) {
    auto* cloud = app.add_subcommand("cloud", "Create, generate, inspect, convert and preview cloud files");
    // Exactly one of the five subcommands must follow cloud.
    cloud->require_subcommand(1);
    AddNew(*cloud);
    AddGenerate(*cloud);
    AddInfo(*cloud);
    AddConvert(*cloud);
    AddPreview(*cloud);
}

} // namespace nephora::cli
