/*
 * Serialises PNG images into one icon file held in memory. BuildIco first checks the image count,
 * each edge and the total size, then writes the header, one directory entry per image, and the PNG
 * data in the same order. The little-endian Put helpers build on each other and append to a local
 * string, which reaches the caller's only once complete.
 */
#include "IcoFile.h"

#include <cstdint>
#include <limits>

namespace {

constexpr size_t HEADER_BYTES = 6;
constexpr size_t ENTRY_BYTES = 16;
constexpr int MAX_EDGE = 256;  // stored as 0 in the entry's one byte

void PutU8(std::string* out, unsigned value) { out->push_back(static_cast<char>(value & 0xFFu)); }

void PutU16(std::string* out, unsigned value) {
    PutU8(out, value);
    PutU8(out, value >> 8);
}

void PutU32(std::string* out, uint32_t value) {
    PutU16(out, value & 0xFFFFu);
    PutU16(out, value >> 16);
}

}  // namespace

IcoResult BuildIco(const std::vector<IcoImage>& images, std::string* out) {
    out->clear();
    if (images.empty()) return IcoResult::NoImages;
    if (images.size() > std::numeric_limits<uint16_t>::max()) return IcoResult::TooLarge;
    uint64_t total = HEADER_BYTES + ENTRY_BYTES * images.size();
    for (const IcoImage& image : images) {
        if (image.size < 1 || image.size > MAX_EDGE) return IcoResult::BadSize;
        total += image.png.size();
    }
    // Bounding the whole file here keeps the 32-bit casts and the running offset below from losing
    // bits.
    if (total > std::numeric_limits<uint32_t>::max()) return IcoResult::TooLarge;

    std::string file;
    file.reserve(static_cast<size_t>(total));
    PutU16(&file, 0);  // reserved
    PutU16(&file, 1);  // an icon, not a cursor
    PutU16(&file, static_cast<unsigned>(images.size()));
    // The first PNG starts right after the directory: two images give 6 + 16 * 2 = 38, and if the
    // first holds 100 bytes the second starts at 138.
    auto offset = static_cast<uint32_t>(HEADER_BYTES + ENTRY_BYTES * images.size());
    for (const IcoImage& image : images) {
        const unsigned edge = image.size == MAX_EDGE ? 0u : static_cast<unsigned>(image.size);
        PutU8(&file, edge);  // width
        PutU8(&file, edge);  // height
        PutU8(&file, 0);     // no palette
        PutU8(&file, 0);     // reserved
        PutU16(&file, 1);    // colour planes
        PutU16(&file, 32);   // bits per pixel
        const auto bytes = static_cast<uint32_t>(image.png.size());
        PutU32(&file, bytes);
        PutU32(&file, offset);
        offset += bytes;
    }
    for (const IcoImage& image : images) file += image.png;
    *out = std::move(file);
    return IcoResult::Ok;
}
