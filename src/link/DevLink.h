#pragma once
// The one connection to the unit: the port, the transmit and receive buffers,
// the unit's live values and the link's copies of its records. Nothing here
// waits for the unit; every step returns at once with a small result code.

#include <cstdint>
#include <memory>
#include <string>

#include "link/DeviceImage.h"
#include "link/LinkHandover.h"
#include "link/LinkObserver.h"
#include "link/RunKind.h"
#include "model/LiveData.h"
#include "link/SerialPort.h"
#include "model/CalParams.h"

// SendStep results.
constexpr int SEND_CLOSED = 0;
constexpr int SEND_WRAPPED = 3;
constexpr int SEND_BYTE = 4;
constexpr int SEND_DONE = 5;
constexpr int SEND_IDLE = 6;

// ReceiveStep results.
constexpr int RECV_CLOSED = 0;
constexpr int RECV_GOOD = 1;
constexpr int RECV_BAD = 2;
constexpr int RECV_GARBLED = 3;
constexpr int RECV_WAIT = 4;
constexpr int RECV_TIMEOUT = 6;

// Command types; the sequencer uses the same numbers as its transmit states.
constexpr int CMD_STATUS = 0;
constexpr int CMD_IDENT = 2;
constexpr int CMD_DEBUG_1 = 16;
constexpr int CMD_DEBUG_2 = 18;
constexpr int CMD_WRITE_ZERO = 20;
constexpr int CMD_READ_ZERO = 22;
constexpr int CMD_READ_TRIM = 24;
constexpr int CMD_WRITE_TRIM = 32;
constexpr int CMD_WRITE_OVERRIDE = 34;
constexpr int CMD_WRITE_PAGE = 64;
constexpr int CMD_READ_PAGE = 128;
// Decodes nothing; DecodeReply with it only empties the receive buffer.
constexpr int CMD_NONE = 255;

// Good-reply ticks a sender holds the link after a write the unit stores.
constexpr int WAIT_AFTER_WRITE = 10;

constexpr int LINK_BUFFER_SIZE = 256;
constexpr int RX_READ_LIMIT = 64;  // characters taken per receive step
constexpr int DEFAULT_RX_TIMEOUT = 500;
constexpr int DEFAULT_BUS_ADDRESS = 0x20;
constexpr char LINK_INIT_STRING[] = "J0280";

class CDevLink {
public:
    explicit CDevLink(PortOpener& opener);
    CDevLink(const CDevLink&) = delete;
    CDevLink& operator=(const CDevLink&) = delete;

    // Opens and configures COMn and sends the line initialisation.
    // 1 on success; 0 with the reason in m_strLastError.
    int Open(ComNumber number);
    // 1 if it closed an open port, else 0. Buffers and records are kept.
    int Close();
    // At most one character of m_tx per call.
    int SendStep();
    // Takes what has arrived (at most 64 characters) and judges the reply.
    int ReceiveStep();

    // Formats the frame of `type` into m_tx; unknown types leave it alone. Returns 1.
    int BuildFrame(int type, int page = 0);
    // Takes the reply fields of `type` into their places, then empties m_rx. Returns 1.
    int DecodeReply(int type, int page = 0);
    // True when the reply in m_rx holds every data field of `type` before its
    // first line feed (types without reply data always are). A transfer must not
    // take a reply cut short as the unit's data.
    bool ReplyComplete(int type) const;

    // Public so the windows and the tests see the link as it is.
    char m_rx[LINK_BUFFER_SIZE];
    char m_tx[LINK_BUFFER_SIZE];
    int m_bOpen;
    int m_nRxTimeout;
    int m_nTxIndex;
    int m_nRxTicks;
    std::unique_ptr<SerialPort> m_port;  // null while closed
    LiveData m_live;
    CalParams m_params;
    uint16_t m_wZeroOffset;
    uint16_t m_awLoopTrim[5];
    int m_nBusAddress;
    int m_nPending;
    // What the request in m_nPending is for: a write of 64 may be a factory reset.
    RunKind m_pendingRun = RunKind::None;
    int m_bUnsynced;
    int m_nWait;
    DeviceImage m_image;
    int m_nState;

    std::string m_strLastError;  // why the last Open failed, for the caller's message
    // Set while the link changes hands between two sequences: whoever steps the
    // link next finishes the frame in flight through it before its own steps.
    LinkHandover m_handover{*this};

    // Hears every frame sent, every reply judged and the port coming and going;
    // null when nobody listens. Not owned.
    LinkObserver* m_pObserver = nullptr;
    // Command type and page of the frame last built: what the next reply belongs to.
    int m_nFrameType = TRACE_CMD_NONE;
    int m_nFramePage = 0;

private:
    // The line went away under us: forget the port so the caller reconnects.
    void DropPort();
    // Tells the observer; a judged reply only once, however often it is judged again.
    void Notify(LinkEvent kind, int command, std::string_view text);
    int NoteJudgement(int result);

    // The reply now in m_rx has been reported; new characters make it another reply.
    bool m_bReplyTraced = false;

    PortOpener& m_opener;
};
