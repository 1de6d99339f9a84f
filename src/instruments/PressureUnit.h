#pragma once
// The pressure units the instruments are set and read in, and the conversions
// between them (a plan's reference unit to the controller's).

#include <optional>
#include <string>

enum class PressureUnit { Bar, Millibar, Kilopascal, Pascal, Psi };

// "bar", "mbar", "kPa", "Pa", "psi": as the record and the messages write them.
std::string PressureUnitName(PressureUnit unit);
// The name above, or its SCPI spelling in any case ("BAR", "KPA", "MBAR", "PSI", "PA").
std::optional<PressureUnit> PressureUnitFromName(const std::string& name);
double ConvertPressure(double value, PressureUnit from, PressureUnit to);
