// What Explorer, "Apps & features" and the Start menu read from the programs:
// the version resource of vornel-cal.exe and vornel-cli.exe (from the
// project's version) and the window's icon in every rendered size.

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "version/Version.h"

namespace {

// Widens char by char without decoding, which is right for ASCII text only.
std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

struct Program {
    std::string path;
    std::string name;
};

const Program PROGRAMS[] = {{VORNEL_CAL_PATH, "vornel-cal"}, {VORNEL_CLI_PATH, "vornel-cli"}};

std::string StringValue(const std::vector<char>& info, const char* key) {
    void* value = nullptr;
    UINT length = 0;
    // Looks in one fixed language and code page block; a string stored under another block comes
    // back as "(none)".
    const std::wstring query = L"\\StringFileInfo\\040904B0\\" + Wide(key);
    if (!VerQueryValueW(info.data(), query.c_str(), &value, &length) || length == 0) return "(none)";
    // The length counts the closing null, so "1.2.3" is reported as 6 and 5 characters are kept.
    const std::wstring text(static_cast<const wchar_t*>(value), length - 1);
    return std::string(text.begin(), text.end());
}

// Frees a module loaded as data.
struct LoadedData {
    HMODULE module;
    ~LoadedData() {
        // The test's ASSERT on a failed load returns with a null module, so the destructor has to
        // cope with one.
        if (module != nullptr) FreeLibrary(module);
    }
};

}  // namespace

TEST(ProgramResources, CarryTheProjectsVersionAndTheProductName) {
    unsigned major = 0, minor = 0, patch = 0;
    // All three parts must be read, since each is compared with its own field below.
    ASSERT_EQ(std::sscanf(VORNEL_VERSION, "%u.%u.%u", &major, &minor, &patch), 3);
    for (const Program& program : PROGRAMS) {
        SCOPED_TRACE(program.path);
        const std::wstring path = Wide(program.path);
        DWORD ignored = 0;
        const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
        ASSERT_GT(size, 0u) << "no version resource, error " << GetLastError();
        std::vector<char> info(size);
        ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, info.data()));
        void* value = nullptr;
        UINT length = 0;
        ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", &value, &length));
        const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
        EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
        // Each 32-bit field packs two 16-bit parts: for 1.2.3 the upper field is 0x00010002 and
        // the high half of the lower one is 3.
        EXPECT_EQ(HIWORD(fixed->dwFileVersionMS), major);
        EXPECT_EQ(LOWORD(fixed->dwFileVersionMS), minor);
        EXPECT_EQ(HIWORD(fixed->dwFileVersionLS), patch);
        EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
        EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
        EXPECT_EQ(StringValue(info, "FileVersion"), VORNEL_VERSION);
        EXPECT_EQ(StringValue(info, "ProductVersion"), VORNEL_VERSION);
        EXPECT_EQ(StringValue(info, "ProductName"), "Vornel Calibration");
        EXPECT_EQ(StringValue(info, "OriginalFilename"), program.name + ".exe");
    }
}

TEST(ProgramResources, TheWindowsIconHoldsEveryRenderedSize) {
    const std::wstring path = Wide(VORNEL_CAL_PATH);
    // Mapped as data, the program's resources can be read without running its code. The module
    // must stay loaded while group is in use, as that pointer leads into it.
    const LoadedData cal{
        LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)};
    ASSERT_NE(cal.module, nullptr) << "error " << GetLastError();
    HRSRC found = FindResourceW(cal.module, L"APP_ICON", MAKEINTRESOURCEW(14));  // RT_GROUP_ICON
    ASSERT_NE(found, nullptr) << "no icon group APP_ICON";
    const auto* group = static_cast<const unsigned char*>(LockResource(LoadResource(cal.module, found)));
    ASSERT_NE(group, nullptr);
    ASSERT_GE(SizeofResource(cal.module, found), 6u);
    // The group's directory: reserved, type 1, count, then 14 bytes per image.
    const unsigned count = group[4] | group[5] << 8;
    // Checked before the loop, so that it cannot read past the resource. Eight images need 6 + 14
    // * 8 = 118 bytes.
    ASSERT_EQ(SizeofResource(cal.module, found), 6u + 14u * count);
    std::vector<unsigned> edges;
    // The first byte of each entry is the width. One byte cannot hold 256, so the format stores it
    // as 0.
    for (unsigned i = 0; i < count; ++i) edges.push_back(group[6 + 14 * i] == 0 ? 256u : group[6 + 14 * i]);
    EXPECT_EQ(edges, (std::vector<unsigned>{16, 22, 24, 32, 48, 64, 128, 256}));
    // Windows itself can draw it at the sizes Explorer and the Start menu use.
    for (const int size : {16, 32, 48, 256}) {
        SCOPED_TRACE(size);
        HANDLE icon = LoadImageW(cal.module, L"APP_ICON", IMAGE_ICON, size, size, 0);
        EXPECT_NE(icon, nullptr) << "error " << GetLastError();
        // The icon was loaded without LR_SHARED, so it belongs to the caller and has to be
        // destroyed.
        if (icon != nullptr) DestroyIcon(static_cast<HICON>(icon));
    }
}
