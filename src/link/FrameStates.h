#pragma once
// The command types the link sends, and how every sequence numbers its states
// after them: a transmit state is the number of the command it sends (always
// even), and the state one above it waits for that command's reply.

enum class FrameType : int {
    Status = 0,
    Ident = 2,
    Debug1 = 16,
    Debug2 = 18,
    WriteZero = 20,
    ReadZero = 22,
    ReadTrim = 24,
    WriteTrim = 32,
    WriteOverride = 34,
    WritePage = 64,
    ReadPage = 128,
    None = 255,  // decodes nothing; DecodeReply with it only empties the receive buffer
};

// The transmit state that sends `type`.
constexpr int StateOf(FrameType type) { return static_cast<int>(type); }
constexpr bool IsSendState(int state) { return state % 2 == 0; }
// The state that waits for the reply to what `sendState` sent.
constexpr int ReplyStateOf(int sendState) { return sendState + 1; }
// The transmit state `state` belongs to: itself, or the one its reply state waits on.
constexpr int SendStateOf(int state) { return state - state % 2; }
// The frame a transmit state sends, for the states numbered by one command
// (not the page runs, whose states count on page by page).
constexpr FrameType FrameOf(int sendState) { return static_cast<FrameType>(sendState); }
