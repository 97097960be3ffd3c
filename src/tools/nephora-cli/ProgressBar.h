#pragma once

#include "graph/meta/Resource.h"
#include "graph/standardnodes/ShowProgressInterface.h"

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace nephora::cli {

// The command line's provider of the progress service: a group that hands its ShowProgressInterface
// to every node added below it, like the application's progress dialog. It draws a bar on standard
// error when that is a terminal, and always keeps how long each phase (each StartProgress …
// EndProgress) took. Nothing is ever cancelled.
class ProgressBar : public velk::graph::meta::ResourceGroup<velk::graph::standardnodes::ShowProgressInterface>,
                    public velk::graph::standardnodes::ShowProgressInterface {
public:
    explicit ProgressBar(bool draw);

    void StartProgress(velk::graph::meta::Node* owner, const char* text) override;
    void SetProgress(velk::graph::meta::Node* owner, float fraction) override;
    void EndProgress(velk::graph::meta::Node* owner) override;
    bool IsCancelled(velk::graph::meta::Node* owner) override;

    // Phase text and seconds, in the order the phases ended.
    const std::vector<std::pair<std::string, double>>& GetPhaseTimes() const { return m_PhaseTimes; }

private:
    void Draw(float fraction);

    bool m_Draw;
    bool m_Running = false;
    int m_DrawnPercent = -1;
    std::string m_Text;
    std::chrono::steady_clock::time_point m_Start;
    std::vector<std::pair<std::string, double>> m_PhaseTimes;
};

} // namespace nephora::cli
