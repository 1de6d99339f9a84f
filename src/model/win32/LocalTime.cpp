#include "model/LocalTime.h"

std::tm LocalTimeOf(std::time_t when) {
    std::tm local{};
    localtime_s(&local, &when);  // the C runtime's argument order, not C11's
    return local;
}
