#include "instruments/PressureUnit.h"

#include <algorithm>
#include <cctype>

namespace {

// Pascals per unit; psi as the exact pound-force per square inch.
double PascalsPer(PressureUnit unit) {
    switch (unit) {
        case PressureUnit::Bar:
            return 100000.0;
        case PressureUnit::Millibar:
            return 100.0;
        case PressureUnit::Kilopascal:
            return 1000.0;
        case PressureUnit::Pascal:
            return 1.0;
        case PressureUnit::Psi:
            return 6894.757293168361;
    }
    return 1.0;
}

}  // namespace

std::string PressureUnitName(PressureUnit unit) {
    switch (unit) {
        case PressureUnit::Bar:
            return "bar";
        case PressureUnit::Millibar:
            return "mbar";
        case PressureUnit::Kilopascal:
            return "kPa";
        case PressureUnit::Pascal:
            return "Pa";
        case PressureUnit::Psi:
            return "psi";
    }
    return "bar";
}

std::optional<PressureUnit> PressureUnitFromName(const std::string& name) {
    std::string upper = name;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    for (PressureUnit unit : {PressureUnit::Bar, PressureUnit::Millibar, PressureUnit::Kilopascal, PressureUnit::Pascal,
                              PressureUnit::Psi}) {
        std::string known = PressureUnitName(unit);
        std::transform(known.begin(), known.end(), known.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        if (upper == known) return unit;
    }
    return std::nullopt;
}

double ConvertPressure(double value, PressureUnit from, PressureUnit to) {
    if (from == to) return value;
    return value * PascalsPer(from) / PascalsPer(to);
}
