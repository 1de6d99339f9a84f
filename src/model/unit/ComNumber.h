#pragma once
// A COM port number as people see it: COM1 is 1. The window's COM Port list and
// vornel-cli offer COM1..COM16; a number outside them, as a settings file may
// hold it, is carried unchanged: it is named and opened as it is, and saved back
// as it was read.

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

class ComNumber {
public:
    // COM1..COM16: the numbers of the list, of the numbers kept for adapters and of --port.
    static constexpr int COUNT = 16;

    constexpr ComNumber() = default;  // COM1
    constexpr explicit ComNumber(int32_t number) : m_number(number) {}
    // The number of a row of the COM1..COM16 list (row 0 is COM1).
    static constexpr ComNumber AtRow(int row) { return ComNumber(row + 1); }
    // COM1..COM16 in order.
    static constexpr std::array<ComNumber, COUNT> Listed() {
        std::array<ComNumber, COUNT> numbers;
        for (std::size_t row = 0; row < numbers.size(); ++row) numbers[row] = AtRow(static_cast<int>(row));
        return numbers;
    }

    constexpr int32_t Value() const { return m_number; }
    // One of COM1..COM16.
    constexpr bool IsListed() const { return m_number >= 1 && m_number <= COUNT; }
    // Its row in the COM1..COM16 list; -1 for a number the list does not hold.
    constexpr int Row() const { return IsListed() ? m_number - 1 : -1; }
    // "COM3", as the list, the record, the session log and the files name it.
    std::string Name() const { return "COM" + std::to_string(m_number); }

    friend constexpr bool operator==(ComNumber, ComNumber) = default;
    friend constexpr auto operator<=>(ComNumber, ComNumber) = default;

private:
    int32_t m_number = 1;
};

// COM number -> the device or port name it stands for: the numbers kept for
// adapters, and the devices the environment names.
using ComNumberMap = std::map<ComNumber, std::string>;
