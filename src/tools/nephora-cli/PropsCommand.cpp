// nephora-cli props FILE [set NAME=VALUE... [--out OUT]]: a node's properties as the property panel
// shows them, and writing them through the same path (ranges, hooks and conversions apply).

#include "Commands.h"
#include "NodeProperties.h"
#include "base/TextFunctions.h"

#include "base/SmartPtr.h"
#include "clouds/CellularCloudNode.h"
#include "graph/xml/XMLNode.h"
#include "reflection/NodeFactory.h"
#include "scene/CloudDocument.h"
#include "scene/SettingsFile.h"
#include "ui/MetaPropertyInterface.h"

#include <iostream>
#include <memory>

namespace nephora::cli {

using velk::base::SmartPtr;
using velk::graph::meta::Node;

namespace {

// The node factory announces each class it registers on standard output; keep that out of the
// command's own output.
velk::reflection::NodeFactory& QuietFactory() {
    velk::reflection::NodeFactory::SetReportStream(nullptr);
    return velk::reflection::NodeFactory::GetInstance();
}

// XML files hold any node class (cloud documents and the settings files "sky.xml", "view.xml",
// "camera.xml"); the binary formats hold a cloud.
SmartPtr<Node> LoadNodeFile(const std::string& path) {
    std::string error;
    // The file's kind is chosen by its name alone. "sky.xml" creates whatever class the XML names,
    // while "a.cloudgrid" or any other non-XML name is read as a cellular cloud.
    if (velk::base::EndsWith(path, ".xml")) {
        const std::string className = velk::graph::xml::XMLNode::GetFileClass(path, error);
        // An empty class name means the file could not be classified, and GetFileClass left its
        // reason in error.
        if (className.empty())
            throw UsageError(error);
        SmartPtr<Node> node(QuietFactory().Create(className));
        if (!node)
            throw UsageError(path + ": holds a " + className + ", which cannot be created");
        ThrowOnFailure(nephora::scene::LoadSettings(*node, path, nephora::scene::MissingSettings::Refuse));
        return node;
    }
    SmartPtr<velk::clouds::CellularCloudNode> cloud(new velk::clouds::CellularCloudNode);
    ThrowOnFailure(nephora::scene::LoadCloudDocument(*cloud, path));
    return SmartPtr<Node>(cloud.get());
}

// Clouds are saved through the cloud document path whatever the suffix. Any other node is saved
// only as XML, so saving a sky node to "x.cloud" is a usage error.
void SaveNodeFile(Node& node, const std::string& path) {
    if (auto* cloud = dynamic_cast<velk::clouds::CellularCloudNode*>(&node))
        ThrowOnFailure(nephora::scene::SaveCloudDocument(*cloud, path), ExitStatus::WriteFailed);
    else if (velk::base::EndsWith(path, ".xml"))
        ThrowOnFailure(nephora::scene::SaveSettings(node, path), ExitStatus::WriteFailed);
    else
        throw UsageError(path + ": only clouds can be saved in a binary cloud format");
}

// Prints the panel's rows depth first, indenting two spaces per level. Base-class, category and
// action rows print without a value. Property rows show the value read through the panel, the
// type, the range when one is known, and read-only where it applies.
void PrintRows(MetaPropertyInterface& panel, const std::vector<PropertyInterface::Row>& rows, int depth) {
    for (const auto& row : rows) {
        std::cout << std::string(2 * depth, ' ');
        if (row->type == "BaseClass")
            std::cout << row->ident;
        else if (row->type == "Category")
            std::cout << "[" << row->label << "]";
        else if (row->type == "CategoryEnd")
            std::cout << "[end " << row->ident.substr(12) << "]";
        else if (row->type == "void")
            std::cout << "action " << row->label;
        else {
            std::cout << row->label << " = " << panel.GetProperty(row->ident) << "  (" << row->type;
            if (row->ranged && !row->minimum.empty())
                std::cout << ", " << row->minimum << " .. " << row->maximum;
            std::cout << (row->readOnly ? ", read-only" : "") << ")";
        }
        std::cout << '\n';
        PrintRows(panel, row->children, depth + 1);
    }
}

} // namespace

void AddPropsCommand(CLI::App& app) {
    auto* command = app.add_subcommand(
        "props", "List a node file's properties as the property panel does, or set them: props FILE set NAME=VALUE...");
    // Held by a shared pointer so the parsed values outlive this function and reach the callback.
    struct Options {
        std::vector<std::string> arguments;
        std::string out;
    };
    auto options = std::make_shared<Options>();
    // One positional list takes the file and everything after it. Because it is required, the
    // front() read in the callback always exists.
    command
        ->add_option("FILE [set NAME=VALUE...]", options->arguments,
                     "The node file, then optionally: set NAME=VALUE...")
        ->required();
    command->add_option("--out", options->out, "Where to save after setting (default: FILE)");
    command->callback([options] {
        const std::string& path = options->arguments.front();
        const std::vector<std::string> rest(options->arguments.begin() + 1, options->arguments.end());
        // These checks come before loading, so a malformed command never reads the file.
        if (!rest.empty() && rest.front() != "set")
            throw UsageError("expected 'set NAME=VALUE...' after the file, not '" + rest.front() + "'");
        if (rest.empty() && !options->out.empty())
            throw UsageError("--out needs 'set NAME=VALUE...'");

        SmartPtr<Node> node = LoadNodeFile(path);
        MetaPropertyInterface panel;
        panel.SetNode(node.get());
        // Without "set" the properties are only listed and nothing is written.
        if (rest.empty()) {
            PrintRows(panel, panel.GetProperties(), 0);
            return;
        }
        // A bare "set" is refused rather than saving an unchanged copy.
        if (rest.size() == 1)
            throw UsageError("'set' needs at least one NAME=VALUE");
        // Assignments apply in the order given, then the node is saved to --out or back over FILE.
        for (auto it = rest.begin() + 1; it != rest.end(); ++it)
            AssignProperty(panel, *it);
        SaveNodeFile(*node, options->out.empty() ? path : options->out);
    });
}

} // namespace nephora::cli
