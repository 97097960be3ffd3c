// nephora-cli demo: a short tour of what the model can do, run by ./run.

#include "Commands.h"

#include "base/SmartPtr.h"
#include "graph/exporttable/ExportTable.h"
#include "graph/meta/Group.h"
#include "graph/meta/NodeVisitor.h"
#include "reflection/NodeFactory.h"

#include <cstdio>
#include <iostream>
#include <sstream>

namespace nephora::cli {

using namespace velk::graph::meta;

namespace {

// A group that reports every node announced to it, with the length of the route it came by.
class ReportingGroup : public Group {
public:
    // Prints the depth as the announced route's length plus one, then hands on to
    // Group::ChildAdded so the announcement still travels further up.
    void ChildAdded(Node* node, std::vector<Node*>& path) override {
        std::cout << "  root hears: added " << (dynamic_cast<Group*>(node) ? "group" : "node") << " at depth "
                  << path.size() + 1 << '\n';
        Group::ChildAdded(node, path);
    }
};

class CountingStep : public TimeStepVisitor {
public:
    // Counts every node the time step reaches, each repeat by another route included, before the
    // base visitor does its work.
    bool Apply(Node* node) override {
        ++visited;
        return TimeStepVisitor::Apply(node);
    }
    int visited = 0;
};

void RunDemo() {
    std::cout << "Nephora model demo\n\n1. A scene graph announces structure to its ancestors\n";
    velk::base::SmartPtr<ReportingGroup> root(new ReportingGroup);
    Group* view = new Group;
    view->AddChild(new Group);
    view->AddChild(new Group);
    root->AddChild(view);

    std::cout << "\n2. A time step reaches every node once per route\n";
    // The node now has two parents, root and view, so the count below includes it twice.
    root->AddChild(view->GetChild(0)); // a second route to the same node
    CountingStep step;
    step.SetTimeStep(1.0f / 30.0f);
    root->Accept(step);
    std::cout << "  visited " << step.visited << " nodes (the shared node twice)\n";

    std::cout << "\n3. The reflection table lists the program's classes\n";
    for (const auto& [name, entry] : velk::graph::exporttable::ExportTable::GetSingletonInstance().GetClasses())
        std::cout << "  " << name << " (" << entry.functions.size() << " published functions)\n";

    std::cout << "\n4. The node factory creates classes by name\n";
    auto& factory = velk::reflection::NodeFactory::GetInstance();
    // Create is given a class name; a null result prints "nothing" rather than ending the demo.
    velk::base::SmartPtr<Node> created(factory.Create("velk::graph::meta::Group"));
    std::cout << "  Create(\"velk::graph::meta::Group\") -> " << (created ? "a new group" : "nothing") << '\n';

    std::cout << "\n5. A node stream starts with the class header\n";
    std::ostringstream stream;
    // The qualified call runs Node's own RecursiveStreamOut on the first child rather than any
    // override; the bytes are then printed as hex as they stand.
    static_cast<const Node&>(*view->GetChild(0)).Node::RecursiveStreamOut(stream, false);
    const std::string bytes = stream.str();
    std::cout << "  " << bytes.size() << " bytes:";
    for (unsigned char c : bytes)
        std::printf(" %02X", c);
    std::cout << std::endl;
}

} // namespace

void AddDemoCommand(CLI::App& app) { app.add_subcommand("demo", "A short tour of the model")->callback(RunDemo); }

} // namespace nephora::cli
