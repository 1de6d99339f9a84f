#include <gtest/gtest.h>

#include "link/FrameStates.h"

namespace {

constexpr FrameType COMMANDS[] = {FrameType::Status,   FrameType::Ident,     FrameType::Debug1,   FrameType::Debug2,
                                  FrameType::WriteZero, FrameType::ReadZero,  FrameType::ReadTrim, FrameType::WriteTrim,
                                  FrameType::WriteOverride, FrameType::WritePage, FrameType::ReadPage};

}  // namespace

// Every sequence tells a frame in flight from its state alone (the handover
// relies on it): a command's state sends, the one above waits for its reply,
// and both lead back to the same command.
TEST(FrameStates, EveryCommandSendsInAnEvenStateAndWaitsOneAbove) {
    for (FrameType type : COMMANDS) {
        const int send = StateOf(type);
        EXPECT_TRUE(IsSendState(send)) << send;
        EXPECT_EQ(FrameOf(send), type) << send;
        const int reply = ReplyStateOf(send);
        EXPECT_FALSE(IsSendState(reply)) << send;
        EXPECT_EQ(SendStateOf(reply), send) << send;
        EXPECT_EQ(SendStateOf(send), send) << send;
    }
    // The page runs count on page by page from their first state.
    EXPECT_EQ(SendStateOf(StateOf(FrameType::WritePage) + 2 * 13 + 1), StateOf(FrameType::WritePage) + 2 * 13);
}
