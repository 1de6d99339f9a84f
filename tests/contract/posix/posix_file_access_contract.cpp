// The POSIX file access under the file-access contract.

#include "contract/FileAccessContract.h"

INSTANTIATE_TEST_SUITE_P(Posix, FileAccessContract,
                         ::testing::Values(FileAccessBackEnd{
                             "PosixFileAccess",
                             [](const std::string& folder, const std::string& name) { return folder + "/" + name; }}),
                         FileAccessBackEndName);
