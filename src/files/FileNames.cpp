/*
 * Joins a record's type and serial number with a dash and masks awkward characters in place: type
 * "A.1" with serial "2/3" gives "A_1-2_3".
 */
#include "files/FileNames.h"

std::string DefaultFileName(const CalParams& params) {
    std::string name = TextOf(params.type) + "-" + TextOf(params.serial_no);
    for (char& c : name) {
        switch (c) {
            case '/':
            case '\\':
            case ':':
            case '*':
            case '<':
            case '>':
            case '|':
            case '?':
            case '"':
            case '^':
            case '.':
                c = '_';
                break;
            default:
                break;
        }
    }
    return name;
}
