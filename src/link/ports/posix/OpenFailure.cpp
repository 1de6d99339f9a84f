/*
 * Turns the errno of a failed open into a message and a PortFailure kind. OpenFailureText sorts
 * the error, then has PermissionText explain a refusal from what DeviceAccessOf finds, or BusyText
 * name the programs holding the port. Both look at the device after the failure, so they report
 * its state at that moment and not at the open itself.
 */
#include "link/ports/posix/OpenFailure.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "link/ports/posix/PortHolders.h"

namespace {

std::string BusyText(const std::string& path) {
    std::string text = path + ": in use by another program";
    const std::vector<PortHolder> holders = FindPortHolders(path);
    // With no holder found, the advice to close it "there" would point nowhere, so the text ends
    // early.
    if (holders.empty()) return text;
    text += " (";
    for (std::size_t i = 0; i < holders.size(); ++i) {
        if (i > 0) text += ", ";
        text += holders[i].name + ", pid " + std::to_string(holders[i].pid);
    }
    return text + "); close it there first";
}

}  // namespace

DeviceAccess DeviceAccessOf(const std::string& path) {
    DeviceAccess access;
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return access;
    // Set only once stat has succeeded; PermissionText leaves out owner, group and mode without
    // it.
    access.known = true;
    access.groupId = st.st_gid;
    // Keeps the nine permission bits and drops the file type: 020660 becomes 0660.
    access.mode = st.st_mode & 0777;
    std::vector<char> buffer(4096);
    passwd user{};
    passwd* foundUser = nullptr;
    // getpwuid_r also returns 0 when there is no such user, with a null result, so both are
    // tested; the number then serves as the owner.
    if (getpwuid_r(st.st_uid, &user, buffer.data(), buffer.size(), &foundUser) == 0 && foundUser != nullptr &&
        foundUser->pw_name != nullptr && foundUser->pw_name[0] != '\0')
        access.owner = foundUser->pw_name;
    else
        access.owner = std::to_string(st.st_uid);
    group entry{};
    group* found = nullptr;
    // Overwrites the buffer that pw_name points into, so the owner's name has to be copied before
    // this call.
    if (getgrgid_r(st.st_gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->gr_name != nullptr)
        access.group = found->gr_name;
    return access;
}

std::string PermissionText(const std::string& path, const DeviceAccess& access) {
    // Both bits are needed: mode 0660 passes, while 0640 lets the group read but not write, and
    // joining it would not help.
    const bool groupMayUse = (access.mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP);
    // Root's group is never advice: it hands out far more than one port.
    const bool rootsGroup = access.groupId == 0 || access.group == "root";
    if (access.known && groupMayUse && !rootsGroup && !access.group.empty()) {
        return path + ": permission denied; serial ports are for members of the group " + access.group +
               ": run 'sudo usermod -aG " + access.group + " $USER', then log out and in again";
    }
    std::string text = path + ": permission denied; you may not open this device";
    if (!access.known) return text;
    char mode[8];
    // Four octal digits and the terminator fit, since the mode is at most 0777.
    std::snprintf(mode, sizeof mode, "%04o", access.mode);
    const std::string group = access.group.empty() ? std::to_string(access.groupId) : access.group;
    return text + " (it belongs to " + access.owner + ", group " + group + ", mode " + mode +
           "); ask who looks after this computer for access";
}

std::string OpenFailureText(const std::string& path, int err, PortFailure* failure) {
    PortFailure kind = PortFailure::Other;
    std::string text;
    switch (err) {
        case ENOENT:
        case ENODEV:
        case ENXIO:
            // For this kind SystemPortOpener adds the list of ports present.
            kind = PortFailure::Missing;
            text = path + ": no such device";
            break;
        case EACCES:
        case EPERM:
            kind = PortFailure::Denied;
            text = PermissionText(path, DeviceAccessOf(path));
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
