#pragma once
// Progress of a transfer on standard output: a bar redrawn in place on a
// terminal, plain "progress N" lines for a log or a pipe.

#include <ostream>
#include <string>

// "[#####               ] 25% Receiving 03"
std::string ProgressBarLine(int percent, const std::string& status);

class ProgressView {
public:
    ProgressView(std::ostream& out, bool terminal);
    // Draws what changed: on a terminal the bar, otherwise a line when the percentage changes.
    void Show(int percent, const std::string& status);
    // The transfer completed: 100 % and the bar's line ended.
    void Finish(const std::string& status);
    // Ends an open bar line, so that a message starts on a line of its own.
    void Break();

private:
    std::ostream& m_out;
    bool m_terminal;
    int m_lastPercent = -1;
    std::string m_lastStatus;
    bool m_lineOpen = false;
};
