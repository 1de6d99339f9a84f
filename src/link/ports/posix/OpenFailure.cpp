#include "link/ports/posix/OpenFailure.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include "link/ports/posix/PortHolders.h"

namespace {

constexpr char DEFAULT_SERIAL_GROUP[] = "dialout";

std::string BusyText(const std::string& path) {
    std::string text = path + ": in use by another program";
    const std::vector<PortHolder> holders = FindPortHolders(path);
    if (holders.empty()) return text;
    text += " (";
    for (std::size_t i = 0; i < holders.size(); ++i) {
        if (i > 0) text += ", ";
        text += holders[i].name + ", pid " + std::to_string(holders[i].pid);
    }
    return text + "); close it there first";
}

}  // namespace

std::string DeviceGroup(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return DEFAULT_SERIAL_GROUP;
    std::vector<char> buffer(4096);
    group entry{};
    group* found = nullptr;
    if (getgrgid_r(st.st_gid, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
        found->gr_name == nullptr || found->gr_name[0] == '\0')
        return DEFAULT_SERIAL_GROUP;
    return found->gr_name;
}

std::string PermissionText(const std::string& path, const std::string& group) {
    return path + ": permission denied; serial ports are for members of the group " + group +
           ": run 'sudo usermod -aG " + group + " $USER', then log out and in again";
}

std::string OpenFailureText(const std::string& path, int err, PortFailure* failure) {
    PortFailure kind = PortFailure::Other;
    std::string text;
    switch (err) {
        case ENOENT:
        case ENODEV:
        case ENXIO:
            kind = PortFailure::Missing;
            text = path + ": no such device";
            break;
        case EACCES:
        case EPERM:
            kind = PortFailure::Denied;
            text = PermissionText(path, DeviceGroup(path));
            break;
        case EBUSY:
        case EWOULDBLOCK:
            kind = PortFailure::Busy;
            text = BusyText(path);
            break;
        default:
            text = path + ": cannot open the device (" + std::strerror(err) + ")";
            break;
    }
    if (failure) *failure = kind;
    return text;
}
