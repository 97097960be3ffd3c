/*
 * Times and draws one phase at a time. StartProgress records the text and the start, SetProgress
 * redraws while a phase runs, and EndProgress appends the text and elapsed seconds to the phase
 * list. When drawing, EndProgress also finishes the line at 100%.
 */
#include "ProgressBar.h"

#include "base/FloatToInteger.h"

#include <cstdio>

namespace nephora::cli {

ProgressBar::ProgressBar(bool draw) : m_Draw(draw) {}

void ProgressBar::StartProgress(velk::graph::meta::Node*, const char* text) {
    // A second start closes the open phase first, so its time is still recorded.
    if (m_Running)
        EndProgress(nullptr);
    m_Running = true;
    m_Text = text ? text : "";
    m_DrawnPercent = -1;
    m_Start = std::chrono::steady_clock::now();
    Draw(0.0f);
}

void ProgressBar::SetProgress(velk::graph::meta::Node*, float fraction) {
    if (m_Running)
        Draw(fraction);
}

void ProgressBar::EndProgress(velk::graph::meta::Node*) {
    if (!m_Running)
        return;
    m_Running = false;
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - m_Start;
    m_PhaseTimes.emplace_back(m_Text, elapsed.count());
    if (m_Draw) {
        Draw(1.0f);
        std::fputc('\n', stderr);
    }
}

bool ProgressBar::IsCancelled(velk::graph::meta::Node*) { return false; }

void ProgressBar::Draw(float fraction) {
    if (!m_Draw)
        return;
    // Whole per cent, truncated: only the finished phase shows 100. A NaN fraction shows 0.
    const int percent = velk::base::TruncatedWithin(fraction * 100.0f, 0, 100);
    if (percent == m_DrawnPercent)
        return;
    m_DrawnPercent = percent;
    constexpr int kWidth = 30;
    // For example, 45% gives 45 * 30 / 100 = 13 hashes followed by 17 padding spaces.
    const int filled = percent * kWidth / 100;
    std::fprintf(stderr, "\r%-20s [%.*s%*s] %3d%%", m_Text.c_str(), filled, "##############################",
                 kWidth - filled, "", percent);
    std::fflush(stderr);
}

} // namespace nephora::cli
