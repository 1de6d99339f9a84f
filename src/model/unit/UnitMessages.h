#pragma once
// Refusals shared by the window's input rules and the link's commands: a unit
// that is not ready, or that has no valid pointer position.

inline constexpr char MSG_NOT_READY[] = "Vornel is not ready";
inline constexpr char MSG_INVALID_POSITION[] = "Invalid pointer position!\nPossibly the target is missing";
inline constexpr char MSG_NOT_COMMUNICATING[] = "Vornel is not ready or is not communicating";
// Zero to 0 % FS with point 0 of the table unset.
inline constexpr char MSG_NO_ZERO_FS[] = "the table has no 0% FS position (point 0 is not set)";
