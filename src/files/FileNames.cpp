#include "files/FileNames.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::string DefaultFileName(const CalParams& params) {
    std::string name = TextOf(params.type) + "-" + TextOf(params.serial_no);
    for (char& c : name) {
        switch (c) {
            case '/': case '\\': case ':': case '*': case '<': case '>':
            case '|': case '?': case '"': case '^': case '.':
                c = '_';
                break;
            default:
                break;
        }
    }
    return name;
}

bool CanOpenForReading(const std::string& path) {
    if (path.empty()) return false;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    const bool isFile = fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
    close(fd);
    return isFile;
}
