/*
 * Assembles a calibration record from the parts its caller gathered. The as-found and as-left sets
 * are settled first, then the circumstances and the issue, and last the adjustments for an
 * as-found set loaded from a file. That last step reads the as-left set and appends to the notes,
 * so it has to follow both.
 */
#include "session/RecordContents.h"

#include <utility>

#include "model/text/EscapedText.h"

namespace {

// Another serial number or type is another unit, as the window's record has it.
void NoteAnotherUnit(const CalParams& asFound, const CalParams& unit, std::vector<std::string>& notes) {
    const std::pair<const char*, std::pair<std::string, std::string>> identity[] = {
        {"serial no", {TextOf(asFound.serial_no), TextOf(unit.serial_no)}},
        {"type", {TextOf(asFound.type), TextOf(unit.type)}},
    };
    // Each differing text gets its own note, so a unit with another serial number and another type
    // yields two.
    for (const auto& [name, texts] : identity) {
        if (texts.first == texts.second) continue;
        notes.push_back(std::string("The unit's ") + name + " (" + EscapedText(texts.second) +
                        ") is not the as-found file's (" + EscapedText(texts.first) +
                        "): the two sets may be of different units.");
    }
}

}  // namespace

CalRecordInfo RecordContents(const RecordSources& sources) {
    CalRecordInfo info;
    info.asFound = sources.asFound;
    // With nothing written the unit was left as it was found, so the as-found parameters stand in,
    // and the time and read-back differences stay empty.
    info.asLeft = sources.asLeft ? *sources.asLeft : sources.asFound.params;
    info.asLeftSource = sources.asLeft ? sources.asLeftSource : AsLeftSource::NothingWritten;
    if (sources.asLeft) {
        info.asLeftAt = sources.asLeftAt;
        info.readBackDifferences = sources.readBackDifferences;
    }
    info.firmware = sources.firmware;
    info.port = sources.port;
    info.createdAt = LocalTimeText(sources.madeAt);
    info.toolVersion = sources.toolVersion;
    info.checks = sources.checks;
    info.notes = sources.notes;
    info.technician = sources.issuer.by.user;
    info.station = sources.issuer.by.station;
    // Without an issue the certificate and the job references keep their defaults.
    if (sources.issuer.issue) {
        info.certificate = CertificateOf(*sources.issuer.issue);
        info.jobReferences = sources.issuer.issue->references;
    }
    if (!sources.asFoundFile.empty()) {
        info.asFound.readAt.clear();
        info.asFoundSource = sources.asFoundFile;
        info.asFoundDateKnown = false;
        // The record is of the unit at the port, and so are the checks it shows.
        info.unitType = TextOf(info.asLeft.type);
        info.unitSerialNo = TextOf(info.asLeft.serial_no);
        NoteAnotherUnit(info.asFound.params, info.asLeft, info.notes);
    }
    return info;
}
