#include "session/RunKind.h"

const char* RunKindName(RunKind kind) {
    switch (kind) {
        case RunKind::Read:
            return "read";
        case RunKind::Write:
            return "write";
        case RunKind::FactoryReset:
            return "factory reset";
        case RunKind::Zero:
            return "zero";
        case RunKind::ReadBack:
            return "read-back";
        case RunKind::None:
            break;
    }
    return "";
}
