#pragma once
// What every file-access back-end (posix/, win32/) must do with plain files
// and folders: file_access_contract.cpp states it once, and each system's
// folder here instantiates it. What one system alone has (FIFOs, devices,
// sockets; Windows' device names) is tested beside that back-end.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

struct FileAccessBackEnd {
    const char* name;
    // A name below a folder, written as the system writes it.
    std::string (*below)(const std::string& folder, const std::string& name);
};

// Named in a failure's line by its name, not its bytes.
inline void PrintTo(const FileAccessBackEnd& backEnd, std::ostream* out) { *out << backEnd.name; }

class FileAccessContract : public ::testing::TestWithParam<FileAccessBackEnd> {};

inline std::string FileAccessBackEndName(const ::testing::TestParamInfo<FileAccessBackEnd>& info) {
    return info.param.name;
}
