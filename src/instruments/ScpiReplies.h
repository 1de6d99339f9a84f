#pragma once
// The reply forms of IEEE 488.2 and SCPI, read strictly: anything else is not
// an answer of the instrument (another device, noise, a cut line).

#include <optional>
#include <string>

// *IDN?: "maker,model,serial,firmware".
struct InstrumentIdentity {
    std::string maker;
    std::string model;
    std::string serial;
    std::string firmware;
};

// SYST:ERR?: `code` 0 is "No error".
struct ScpiError {
    int code = 0;
    std::string text;
};

// Four comma-separated fields, the first two not empty, printable ASCII only.
std::optional<InstrumentIdentity> ParseIdentity(const std::string& reply);
// A decimal number in NR1/NR2/NR3 form ("12", "-0.5", "+4.0123E+01"), finite and
// not SCPI's 9.91E37 (not a number).
std::optional<double> ParseScpiNumber(const std::string& reply);
// "0"/"1" or "OFF"/"ON" (any case).
std::optional<bool> ParseScpiFlag(const std::string& reply);
// `-113,"Undefined header"`; `0,"No error"`; the text's quotes removed.
std::optional<ScpiError> ParseScpiError(const std::string& reply);

// The reply as a message may quote it: printable, at most 40 characters, the
// rest as \xNN.
std::string ReplyForMessage(const std::string& reply);
