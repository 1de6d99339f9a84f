// What both systems' FileAccess share: the rest is in posix/ and win32/.

#include "files/FileAccess.h"

bool WriteOutputFile(const std::string& path, const std::string& bytes, OutputUse use, std::string* error,
                     const StreamWait& wait) {
    OutputFile output;
    return output.Open(path, use, error) && output.Write(bytes, error, wait);
}
