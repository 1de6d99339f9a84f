#pragma once
// The child processes of support/ChildProcess.h for tests: a program that
// cannot be started fails the test.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/ChildProcess.h"

#ifndef VORNEL_SIM_PATH
#error "VORNEL_SIM_PATH must name the vornel-sim program"
#endif

class Child : public ChildProcess {
public:
    Child(const std::string& program, std::vector<std::string> args, const std::vector<std::string>& extraEnv = {},
          const std::string& workingDir = std::string(), ClosedStreams closed = {})
        : ChildProcess(program, std::move(args), extraEnv, workingDir, closed) {
        EXPECT_TRUE(Started()) << StartError();
    }
};

// vornel-sim of this build.
class Sim : public SimChild {
public:
    explicit Sim(std::vector<std::string> args) : SimChild(VORNEL_SIM_PATH, std::move(args)) {
        EXPECT_TRUE(Started()) << StartError();
    }
};
