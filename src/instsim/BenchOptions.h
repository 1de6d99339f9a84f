#pragma once
// vornel-bench-sim's command line.

#include <string>
#include <vector>

#include "instsim/BenchController.h"
#include "instsim/BenchCoupling.h"

struct BenchOptions {
    bool tcp = false;   // also listen on loopback TCP ports
    bool unit = false;  // also serve the simulated unit, coupled
    BenchControllerSettings controller;
    GaugeMap gauge;
};

enum class BenchOptionsOutcome { Run, Help, Version, Error };

BenchOptionsOutcome ParseBenchOptions(const std::vector<std::string>& args, BenchOptions* options, std::string* error);
const char* BenchUsage();
