#pragma once
// A Windows icon file (.ico) built from bitmaps already encoded as PNG: the
// program's icon in Explorer, on the Start menu and in the installer comes
// from the same rendered bitmaps as the Linux icon. Every image is kept as a
// PNG entry, which Windows reads since Vista.

#include <string>
#include <vector>

// One image of the icon: its edge in pixels (square) and its PNG file's bytes.
struct IcoImage {
    int size = 0;
    std::string png;
};

enum class IcoResult {
    Ok,
    NoImages,  // an icon needs at least one image
    BadSize,   // an edge outside 1..256 pixels, which the file cannot describe
    TooLarge,  // more images or bytes than the file's counters hold
};

// The bytes of an icon file holding `images` in the order given, in `out`.
// On any result other than Ok, `out` is left empty.
IcoResult BuildIco(const std::vector<IcoImage>& images, std::string* out);
