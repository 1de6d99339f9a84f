/*
 * Shows a transfer's progress, as a bar on a terminal or as plain lines elsewhere. Show remembers
 * the last percentage and status to leave out repeats, and Finish resets them for the next
 * transfer.
 */
#include "cli/ProgressView.h"

namespace {

constexpr int BAR_WIDTH = 20;

int Clamp(int percent) { return percent < 0 ? 0 : (percent > 100 ? 100 : percent); }

}  // namespace

std::string ProgressBarLine(int percent, const std::string& status) {
    percent = Clamp(percent);
    // Rounds down: 25 % fills 5 of 20 cells and 99 % fills 19, so the bar is full only at 100 %.
    const int filled = percent * BAR_WIDTH / 100;
    std::string line = "[" + std::string(static_cast<size_t>(filled), '#') +
                       std::string(static_cast<size_t>(BAR_WIDTH - filled), ' ') + "] ";
    std::string number = std::to_string(percent) + "%";
    // Right-aligns the number in four columns. The clamp above keeps it to "100%" at most; a
    // longer one would make this unsigned subtraction wrap.
    line += std::string(4 - number.size(), ' ') + number;
    if (!status.empty()) line += " " + status;
    return line;
}

ProgressView::ProgressView(std::ostream& out, bool terminal) : m_out(out), m_terminal(terminal) {}

void ProgressView::Show(int percent, const std::string& status) {
    percent = Clamp(percent);
    if (m_terminal) {
        if (percent == m_lastPercent && status == m_lastStatus) return;
        // Carriage return and erase to the end of the line: a shorter text leaves nothing behind.
        m_out << "\r" << ProgressBarLine(percent, status) << "\x1b[K" << std::flush;
        m_lineOpen = true;
    } else if (percent != m_lastPercent) {
        m_out << "progress " << percent << "\n" << std::flush;
    }
    m_lastPercent = percent;
    m_lastStatus = status;
}

void ProgressView::Finish(const std::string& status) {
    Show(100, status);
    Break();
    // No clamped percentage equals -1, so the next Show prints even if it starts at 100.
    m_lastPercent = -1;
    m_lastStatus.clear();
}

void ProgressView::Break() {
    // The flag is set only on a terminal, so this does nothing for a log or pipe.
    if (!m_lineOpen) return;
    m_out << "\n" << std::flush;
    m_lineOpen = false;
}
