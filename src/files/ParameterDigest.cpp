#include "files/ParameterDigest.h"

#include "files/Sha256.h"
#include "link/DeviceImage.h"
#include "link/HexText.h"

std::string ParameterDigest(const CalParams& params) {
    CalParams undated = params;
    undated.cal_day = NOT_SET_8;
    undated.cal_month = NOT_SET_8;
    undated.cal_year = NOT_SET_16;
    DeviceImage image;
    PackImage(undated, image);
    return Sha256Text(Sha256(image.data(), image.size()));
}

std::string ParameterImageText(const CalParams& params) {
    DeviceImage image;
    PackImage(params, image);
    std::string text;
    text.reserve(2 * image.size());
    for (uint8_t byte : image) text += Hex8(byte);
    return text;
}

bool ParamsFromImageText(std::string_view text, CalParams& out) {
    if (text.size() != 2 * static_cast<std::size_t>(IMAGE_SIZE)) return false;
    DeviceImage image;
    for (std::size_t i = 0; i < image.size(); ++i) {
        const std::string digits(text.substr(2 * i, 2));
        const int value = ParseHex(digits.c_str());
        // ParseHex reads two digits as a signed byte; -1 is both FF and a fault.
        if (value == -1 && digits != "FF") return false;
        image[i] = static_cast<uint8_t>(value);
    }
    CalParams params{};
    UnpackImage(image, params);
    // Only the image the set packs to: anything else would not read back as written.
    DeviceImage again;
    PackImage(params, again);
    if (again != image) return false;
    out = params;
    return true;
}
