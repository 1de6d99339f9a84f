/*
 * Reads the command line into a local BenchOptions that starts from the defaults and is copied to
 * the caller only when every argument was accepted. Switches are handled first; options with a
 * number go through one table of names, ranges and targets. Help and version end the parsing as
 * soon as they are met.
 */
#include "instsim/BenchOptions.h"

#include <cstdlib>

namespace {

// The range test also refuses "nan" and "inf", which strtod accepts: comparisons with NaN are
// false, and infinity lies above each upper bound used here.
bool Number(const std::string& text, double low, double high, double* value) {
    char* end = nullptr;
    *value = std::strtod(text.c_str(), &end);
    return !text.empty() && *end == '\0' && *value >= low && *value <= high;
}

}  // namespace

BenchOptionsOutcome ParseBenchOptions(const std::vector<std::string>& args, BenchOptions* options, std::string* error) {
    BenchOptions o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") return BenchOptionsOutcome::Help;
        if (a == "--version") return BenchOptionsOutcome::Version;
        if (a == "--tcp") {
            o.tcp = true;
            continue;
        }
        if (a == "--unit") {
            o.unit = true;
            continue;
        }
        struct Valued {
            const char* name;
            double low, high;
            double* target;
        };
        double seed = 1;
        double span = o.gauge.spanTenths;
        const Valued valued[] = {
            {"--tau", 1, 600000, &o.controller.timeConstantMs},
            {"--dwell", 0, 600000, &o.controller.dwellMs},
            {"--limit", 0, 1000, &o.controller.limitBar},
            {"--noise", 0, 1000, &o.controller.noiseBar},
            {"--range", 0.001, 10000, &o.controller.rangeBar},
            {"--full-scale", 0.001, 10000, &o.gauge.fullScaleBar},
            {"--span", 1, 3600, &span},
            {"--seed", 1, 4294967295.0, &seed},
        };
        bool known = false;
        for (const Valued& v : valued) {
            if (a != v.name) continue;
            known = true;
            // A missing value and one out of range give the same message.
            if (i + 1 >= args.size() || !Number(args[i + 1], v.low, v.high, v.target)) {
                *error = std::string(v.name) + " takes a number from " + std::to_string(v.low) + " to " +
                         std::to_string(v.high);
                return BenchOptionsOutcome::Error;
            }
            // Steps over the value, so that it is not taken for an option on the next pass.
            ++i;
        }
        if (!known) {
            *error = "unknown option '" + a + "' (see --help)";
            return BenchOptionsOutcome::Error;
        }
        o.gauge.spanTenths = static_cast<int>(span);
        // After "--seed 7 --tau 500" the pass for --tau has seed back at 1; without the test it
        // would overwrite the 7.
        if (seed != 1) o.controller.seed = static_cast<uint32_t>(seed);
    }
    *options = o;
    return BenchOptionsOutcome::Run;
}

const char* BenchUsage() {
    return "Usage: vornel-bench-sim [OPTION...]\n"
           "A simulated pressure controller and current meter on pseudo-terminals, answering\n"
           "the generic SCPI tables. Prints \"controller DEVICE\", \"meter DEVICE\" (and the\n"
           "lines of --unit and --tcp), then \"ready\"; reads console commands on standard input.\n"
           "  --tcp              also listen on loopback TCP ports (\"controller-tcp tcp:127.0.0.1:PORT\")\n"
           "  --unit             also serve the simulated unit (\"unit DEVICE\"): its pointer follows\n"
           "                     the pressure, the meter reads its loop current\n"
           "  --full-scale BAR   the gauge's full scale for --unit (40)\n"
           "  --span TENTHS      the pointer's angle at full scale, in 0.1 deg (2700)\n"
           "  --tau MS           the controller's time constant (800)\n"
           "  --dwell MS         how long within its limit before in-limits (1000)\n"
           "  --limit BAR        its stability limit (0.02)\n"
           "  --noise BAR        how far readings jitter (0.002)\n"
           "  --range BAR        the highest set point it takes (100)\n"
           "  --seed N           the noise's seed (1)\n"
           "  --help, --version\n";
}
