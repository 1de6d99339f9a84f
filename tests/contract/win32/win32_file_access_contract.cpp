// The Windows file access under the file-access contract, with the names
// written as Windows writes them.

#include "contract/FileAccessContract.h"

INSTANTIATE_TEST_SUITE_P(Win32, FileAccessContract,
                         ::testing::Values(FileAccessBackEnd{
                             "Win32FileAccess",
                             [](const std::string& folder, const std::string& name) { return folder + "\\" + name; }}),
                         FileAccessBackEndName);
