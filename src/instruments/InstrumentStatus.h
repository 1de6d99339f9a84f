#pragma once
// How an instrument's request ended: the typed results a check acts on.

enum class InstrumentStatus {
    Idle,             // nothing asked yet
    Busy,             // the request runs; keep ticking
    Done,             // every step answered, the error queue empty
    NoAnswer,         // no whole reply in time (silence, a peer that never answers)
    Garbled,          // a reply not in the form asked (garbage, a half line, another device)
    WrongInstrument,  // *IDN? names a model the table is not for
    DeviceError,      // the instrument's error queue held errors
    PortGone,         // the port went away (adapter pulled, peer closed)
    Refused,          // not sent: busy, or a value the layer never sends (above the maximum)
};

// "no answer", "wrong instrument", ...: for logs and the command line's lines.
const char* InstrumentStatusName(InstrumentStatus status);
