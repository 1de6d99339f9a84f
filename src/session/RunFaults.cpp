/*
 * Words the faults of a transfer run for messages, with singular and plural chosen by count.
 */
#include "session/RunFaults.h"

#include <cctype>

std::string RunFaultsText(const RunFaults& faults) {
    // Restarts are not replies and stay out of the sum: 3 garbled, 2 bad status, 5 time-outs and 1
    // cut short make 11.
    const int total = faults.garbled + faults.badStatus + faults.timedOut + faults.cutShort;
    return std::to_string(total) + (total == 1 ? " spoiled reply: " : " spoiled replies: ") +
           std::to_string(faults.garbled) + " garbled, " + std::to_string(faults.badStatus) + " bad status, " +
           std::to_string(faults.timedOut) + (faults.timedOut == 1 ? " time-out, " : " time-outs, ") +
           std::to_string(faults.cutShort) + " cut short";
}

std::string GivenUpText(RunKind run, const RunFaults& faults) {
    const std::string name = run == RunKind::Zero ? "zero-offset transfer" : RunKindName(run);
    return "the " + name + " was given up after " + std::to_string(faults.restarts) +
           (faults.restarts == 1 ? " restart" : " restarts") + " (" + RunFaultsText(faults) + ")";
}

std::string Sentence(std::string text) {
    // The cast matters because std::toupper is undefined for negative char values. An empty text
    // becomes just ".".
    if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text + ".";
}
