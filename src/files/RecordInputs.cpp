/*
 * Turns a calibration record's inputs into a tree of details and reads that tree back from a
 * parsed event. Writing puts each free text in plain or, where JSON could not keep its bytes, in
 * hex under a suffixed key. Reading goes through one InputReader per JSON object, which accepts
 * either form and keeps its first fault; faults of nested objects are handed up to the reader of
 * the record, whose text becomes the caller's message. The keys and words used by the two
 * directions must stay equal, since each is spelled out on both sides.
 */
#include "files/RecordInputs.h"

#include <cstdint>
#include <cstdlib>
#include <optional>

#include "files/CheckFile.h"
#include "files/ParameterDigest.h"

namespace {

// Walks the text one character at a time: the lead byte gives the length, then the bytes after it
// are checked. Empty text passes. C3 A9 is one character of length 2, while a lone E9 asks for
// three bytes and fails at the end of the text.
bool IsUtf8(const std::string& text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char c = bytes[i];
        // Stays 0 for a byte that cannot begin a character: a continuation byte (80 to BF), C0 and
        // C1, which could only start overlong forms, and F5 upwards.
        std::size_t length = 0;
        if (c < 0x80)
            length = 1;
        else if (c >= 0xC2 && c <= 0xDF)
            length = 2;
        else if (c >= 0xE0 && c <= 0xEF)
            length = 3;
        else if (c >= 0xF0 && c <= 0xF4)
            length = 4;
        // Must come before the loop below, which reads length - 1 bytes further on without a
        // bounds check of its own.
        if (length == 0 || i + length > n) return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((bytes[i + k] & 0xC0) != 0x80) return false;
        // Overlong forms and surrogates would not read back as the same bytes.
        if (length == 3 && ((c == 0xE0 && bytes[i + 1] < 0xA0) || (c == 0xED && bytes[i + 1] >= 0xA0))) return false;
        // F0 followed by less than 90 would be an overlong form, and F4 followed by 90 or more
        // would lie beyond U+10FFFF, the last code point.
        if (length == 4 && ((c == 0xF0 && bytes[i + 1] < 0x90) || (c == 0xF4 && bytes[i + 1] >= 0x90))) return false;
        i += length;
    }
    return true;
}

// Gives two upper-case digits per byte, high half first, so byte E9 becomes the text "E9" and the
// result is twice as long as the input.
std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (char b : bytes) {
        // Plain char may be signed; without the cast a byte from 80 up would shift as a negative
        // number and index before the digits.
        const auto c = static_cast<unsigned char>(b);
        out += digits[c >> 4];
        out += digits[c & 0x0F];
    }
    return out;
}

// Undoes Hex two characters at a time; an odd length cannot be whole bytes and is refused. On a
// later fault `bytes` keeps what was decoded so far, so callers must not use it after false.
bool FromHex(const std::string& hex, std::string& bytes) {
    if (hex.size() % 2 != 0) return false;
    bytes.clear();
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        char* end = nullptr;
        const std::string pair = hex.substr(i, 2);
        const long value = std::strtol(pair.c_str(), &end, 16);
        // strtol stops at the first character it cannot use: for "4G" `end` is one character in,
        // not two, and the pair is refused.
        if (end != pair.c_str() + 2) return false;
        bytes += static_cast<char>(value);
    }
    return true;
}

// Writes a text so that InputReader::Text gets the same bytes back. The key alone tells the reader
// which form was used: "port" holds the text itself, "port_hex" its bytes in hex, and only one of
// them is written.
void PutText(std::vector<SessionDetail>& out, const std::string& key, const std::string& text) {
    if (IsUtf8(text))
        out.push_back(TextDetail(key, text));
    else
        out.push_back(TextDetail(key + "_hex", Hex(text)));
}

// Elements of a list are groups too and are given an empty key, as they are found by position and
// not by name.
SessionDetail Group(const std::string& key, std::vector<SessionDetail> members) {
    return {key, DetailKind::Group, {}, {}, std::move(members)};
}

SessionDetail NumberDetail(const std::string& key, long long value) {
    return {key, DetailKind::Number, std::to_string(value), {}, {}};
}

// These words are stored in the log, and ReadSource compares against them through this same
// function. Changing one would make records already written with it read as Damaged. A value
// outside the four gives "", which ReadSource matches to none of them.
const char* SourceName(AsLeftSource source) {
    switch (source) {
        case AsLeftSource::ReadBack:
            return "read-back";
        case AsLeftSource::UnitMemory:
            return "unit-memory";
        case AsLeftSource::NothingWritten:
            return "nothing-written";
        case AsLeftSource::NotReadBack:
            return "not-read-back";
    }
    return "";
}

// Reads the members back; the first fault is kept in `why`.
class InputReader {
public:
    // Keeps a reference and no copy, so the JSON value must outlive the reader.
    explicit InputReader(const JsonValue& object) : m_object(object) {}

    // A text kept as it is or in hex; `optional`: it may be missing.
    bool Text(const std::string& key, std::string& out, bool optional = false) {
        // The plain key is looked at first; the hex key counts only when the plain one is absent.
        if (const JsonValue* v = m_object.Member(key); v != nullptr) {
            if (v->type != JsonType::String) return Fail(key + " is not a text");
            out = v->text;
            return true;
        }
        if (const JsonValue* v = m_object.Member(key + "_hex"); v != nullptr) {
            if (v->type != JsonType::String || !FromHex(v->text, out)) return Fail(key + "_hex is not hex");
            return true;
        }
        // `optional` excuses only a missing text, and `out` then keeps its value. A member that is
        // present with the wrong type has already failed above.
        return optional || Fail(key + " is missing");
    }
    bool Has(const std::string& key) const {
        return m_object.Member(key) != nullptr || m_object.Member(key + "_hex") != nullptr;
    }
    bool Flag(const std::string& key, bool& out) {
        const JsonValue* v = m_object.Member(key);
        if (v == nullptr || v->type != JsonType::Bool) return Fail(key + " is not true or false");
        out = v->text == "true";
        return true;
    }
    // Accepts whole numbers only: "12" is used up to its end, while "1.5" leaves `end` at the
    // point and "1e3" at the e, and both are refused.
    bool Number(const std::string& key, std::int64_t& out) {
        const JsonValue* v = m_object.Member(key);
        char* end = nullptr;
        if (v == nullptr || v->type != JsonType::Number) return Fail(key + " is not a number");
        out = std::strtoll(v->text.c_str(), &end, 10);
        return *end == '\0' || Fail(key + " is not a whole number");
    }
    // The image is fetched with Text first, so a missing or mistyped member is reported as such
    // and only a text that does not parse is called no memory image.
    bool Params(const std::string& key, CalParams& out) {
        std::string image;
        return Text(key, image) && (ParamsFromImageText(image, out) || Fail(key + " is not a unit's memory image"));
    }
    // A check that is absent is no fault: `out` stays empty, as for a check that was not taken.
    // One that is present but cannot be parsed fails the whole record, with the parser's reason
    // after the key.
    bool Check(const std::string& key, std::optional<CheckRecord>& out) {
        if (!Has(key)) return true;
        std::string text;
        if (!Text(key, text)) return false;
        CheckRecord check;
        std::string why;
        if (CheckRecordFromText(text, check, &why) != CheckFileResult::Ok) return Fail(key + ": " + why);
        out = check;
        return true;
    }
    // Null means the fault is already noted, so callers only return false.
    const JsonValue* Array(const std::string& key) {
        const JsonValue* v = m_object.Member(key);
        if (v == nullptr || v->type != JsonType::Array) {
            Fail(key + " is not a list");
            return nullptr;
        }
        return v;
    }
    // Returns false so that it can end a condition or a return statement. Later calls do not
    // replace the first reason, so the cause nearest the fault survives when outer levels report
    // theirs as well.
    bool Fail(const std::string& why) {
        if (m_why.empty()) m_why = why;
        return false;
    }
    const std::string& Why() const { return m_why; }

private:
    const JsonValue& m_object;
    std::string m_why;
};

// Each element gets a reader of its own, and its fault is passed to `in` behind the list's name,
// as "read_back_differences: label is missing". Elements are appended, so `out` must start empty.
bool ReadDifferences(InputReader& in, std::vector<FieldDifference>& out) {
    const JsonValue* list = in.Array("read_back_differences");
    if (list == nullptr) return false;
    for (const JsonValue& item : list->items) {
        if (item.type != JsonType::Object) return in.Fail("a read-back difference is not an object");
        InputReader d(item);
        FieldDifference f;
        if (!(d.Text("field", f.field) && d.Text("file_value", f.fileValue) && d.Text("unit_value", f.unitValue) &&
              d.Text("label", f.label) && d.Text("file_text", f.fileText) && d.Text("unit_text", f.unitText) &&
              d.Flag("memory_byte", f.memoryByte)))
            return in.Fail("read_back_differences: " + d.Why());
        out.push_back(f);
    }
    return true;
}

// A note is an object with one "text" member and not a bare string, which leaves room for
// "text_hex" when its bytes are not UTF-8.
bool ReadNotes(InputReader& in, std::vector<std::string>& out) {
    const JsonValue* list = in.Array("notes");
    if (list == nullptr) return false;
    for (const JsonValue& item : list->items) {
        if (item.type != JsonType::Object) return in.Fail("a note is not an object");
        InputReader n(item);
        std::string text;
        if (!n.Text("text", text)) return in.Fail("notes: " + n.Why());
        out.push_back(text);
    }
    return true;
}

// Works as ReadDifferences does; all eight members are required, so even a standard without a
// serial number must have its empty text written.
bool ReadReferences(InputReader& in, std::vector<RecordReference>& out) {
    const JsonValue* list = in.Array("job_references");
    if (list == nullptr) return false;
    for (const JsonValue& item : list->items) {
        if (item.type != JsonType::Object) return in.Fail("a job reference is not an object");
        InputReader d(item);
        RecordReference r;
        if (!(d.Text("id", r.use.id) && d.Text("kind", r.use.kind) && d.Text("serial", r.use.serial) &&
              d.Text("certificate", r.use.certificate) && d.Text("due", r.use.due) &&
              d.Text("uncertainty", r.use.uncertainty) && d.Flag("overdue", r.use.overdue) &&
              d.Text("stages", r.stages)))
            return in.Fail("job_references: " + d.Why());
        out.push_back(r);
    }
    return true;
}

bool ReadSource(InputReader& in, AsLeftSource& out) {
    std::string name;
    if (!in.Text("as_left_source", name)) return false;
    // The values are listed by hand: a new AsLeftSource has to be added here as well as in
    // SourceName, or records written with it cannot be read.
    for (AsLeftSource s :
         {AsLeftSource::ReadBack, AsLeftSource::UnitMemory, AsLeftSource::NothingWritten, AsLeftSource::NotReadBack})
        if (name == SourceName(s)) {
            out = s;
            return true;
        }
    return in.Fail("as_left_source '" + name + "' is not known");
}

// Keeps "not known" apart from "known to be empty": without the member `out` has no value, while
// an empty text that was written comes back as an empty string.
bool ReadOptional(InputReader& in, const std::string& key, std::optional<std::string>& out) {
    if (!in.Has(key)) return true;
    std::string text;
    if (!in.Text(key, text)) return false;
    out = text;
    return true;
}

}  // namespace

// The reader looks members up by key, so their order here does not matter to it, but a renamed key
// or one left out does: apart from the optional members, a missing one makes the record Damaged.
SessionDetail RecordInputsDetail(const CalRecordInfo& info) {
    std::vector<SessionDetail> r;
    r.push_back(NumberDetail("version", RECORD_INPUTS_VERSION));
    std::vector<SessionDetail> found;
    found.push_back(TextDetail("image", ParameterImageText(info.asFound.params)));
    PutText(found, "read_at", info.asFound.readAt);
    PutText(found, "type", info.asFound.type);
    PutText(found, "serial_no", info.asFound.serialNo);
    PutText(found, "firmware", info.asFound.firmware);
    PutText(found, "port", info.asFound.port);
    r.push_back(Group("as_found", std::move(found)));
    PutText(r, "as_found_source", info.asFoundSource);
    r.push_back(FlagDetail("as_found_date_known", info.asFoundDateKnown));
    r.push_back(TextDetail("as_left", ParameterImageText(info.asLeft)));
    r.push_back(TextDetail("as_left_source", SourceName(info.asLeftSource)));
    PutText(r, "as_left_at", info.asLeftAt);
    // This list, the notes and the job references are pushed even when they have no elements,
    // because InputReader::Array refuses a record without them.
    SessionDetail differences{"read_back_differences", DetailKind::Groups, {}, {}, {}};
    for (const FieldDifference& d : info.readBackDifferences) {
        std::vector<SessionDetail> m;
        PutText(m, "field", d.field);
        PutText(m, "file_value", d.fileValue);
        PutText(m, "unit_value", d.unitValue);
        PutText(m, "label", d.label);
        PutText(m, "file_text", d.fileText);
        PutText(m, "unit_text", d.unitText);
        m.push_back(FlagDetail("memory_byte", d.memoryByte));
        differences.members.push_back(Group("", std::move(m)));
    }
    r.push_back(std::move(differences));
    PutText(r, "firmware", info.firmware);
    // Left out when there is no value, which ReadOptional turns back into an empty optional.
    if (info.unitType) PutText(r, "unit_type", *info.unitType);
    if (info.unitSerialNo) PutText(r, "unit_serial_no", *info.unitSerialNo);
    PutText(r, "port", info.port);
    PutText(r, "created_at", info.createdAt);
    PutText(r, "tool_version", info.toolVersion);
    SessionDetail notes{"notes", DetailKind::Groups, {}, {}, {}};
    for (const std::string& note : info.notes) {
        std::vector<SessionDetail> m;
        PutText(m, "text", note);
        notes.members.push_back(Group("", std::move(m)));
    }
    r.push_back(std::move(notes));
    // The check file's text is stored as one string inside the JSON, and InputReader::Check hands
    // it to the check file's own parser. A check not taken leaves no key.
    if (info.checks.asFound) PutText(r, "check_as_found", CheckFileText(*info.checks.asFound));
    if (info.checks.asLeft) PutText(r, "check_as_left", CheckFileText(*info.checks.asLeft));
    SessionDetail references{"job_references", DetailKind::Groups, {}, {}, {}};
    for (const RecordReference& ref : info.jobReferences) {
        std::vector<SessionDetail> m;
        PutText(m, "id", ref.use.id);
        PutText(m, "kind", ref.use.kind);
        PutText(m, "serial", ref.use.serial);
        PutText(m, "certificate", ref.use.certificate);
        PutText(m, "due", ref.use.due);
        PutText(m, "uncertainty", ref.use.uncertainty);
        m.push_back(FlagDetail("overdue", ref.use.overdue));
        PutText(m, "stages", ref.stages);
        references.members.push_back(Group("", std::move(m)));
    }
    r.push_back(std::move(references));
    PutText(r, "technician", info.technician);
    PutText(r, "station", info.station);
    // Only the trail is written here; number, revision, corrected revision, next due date and job
    // are read from the event around the record.
    if (info.certificate) {
        r.push_back(NumberDetail("trail_seq", info.certificate->trailSeq));
        r.push_back(TextDetail("trail_sha256", info.certificate->trailDigest));
    }
    return Group("record", std::move(r));
}

// Checks the presence, type and version of the record, then fills a local copy that replaces
// `info` only when everything was read. `why` is written without a null test on each failing path,
// so it must point to a string.
RecordInputsResult RecordFromIssueEvent(const JsonValue& event, CalRecordInfo& info, std::string* why) {
    const JsonValue* record = event.Member("record");
    if (record == nullptr) {
        *why = "the event keeps no record (issued by an earlier version of the tool)";
        return RecordInputsResult::Missing;
    }
    if (record->type != JsonType::Object) {
        *why = "its record is not an object";
        return RecordInputsResult::Damaged;
    }
    InputReader in(*record);
    std::int64_t version = 0;
    // The version is read before the other members, so that a later format with different members
    // is reported as NewerFormat and not as Damaged.
    if (!in.Number("version", version)) {
        *why = in.Why();
        return RecordInputsResult::Damaged;
    }
    if (version > RECORD_INPUTS_VERSION) {
        *why = "its record was kept by a later version of the tool (format " + std::to_string(version) + ")";
        return RecordInputsResult::NewerFormat;
    }
    CalRecordInfo r;
    const JsonValue* found = record->Member("as_found");
    bool ok = found != nullptr && found->type == JsonType::Object;
    if (!ok) in.Fail("as_found is not an object");
    if (ok) {
        // The unit's data as found sits in an object of its own and needs its own reader; its
        // fault is copied to `in`, the only reader asked for the final message.
        InputReader f(*found);
        ok = f.Params("image", r.asFound.params) && f.Text("read_at", r.asFound.readAt) &&
             f.Text("type", r.asFound.type) && f.Text("serial_no", r.asFound.serialNo) &&
             f.Text("firmware", r.asFound.firmware) && f.Text("port", r.asFound.port);
        if (!ok) in.Fail("as_found: " + f.Why());
    }
    // The chain stops at the first member that fails, and nothing after it is read. If as_found
    // already failed, the whole chain is skipped.
    ok = ok && in.Text("as_found_source", r.asFoundSource) && in.Flag("as_found_date_known", r.asFoundDateKnown) &&
         in.Params("as_left", r.asLeft) && ReadSource(in, r.asLeftSource) && in.Text("as_left_at", r.asLeftAt) &&
         ReadDifferences(in, r.readBackDifferences) && in.Text("firmware", r.firmware) &&
         ReadOptional(in, "unit_type", r.unitType) && ReadOptional(in, "unit_serial_no", r.unitSerialNo) &&
         in.Text("port", r.port) && in.Text("created_at", r.createdAt) && in.Text("tool_version", r.toolVersion) &&
         ReadNotes(in, r.notes) && in.Check("check_as_found", r.checks.asFound) &&
         in.Check("check_as_left", r.checks.asLeft) && ReadReferences(in, r.jobReferences) &&
         in.Text("technician", r.technician) && in.Text("station", r.station);
    // The certificate is the event's own; its trail is the record's.
    if (ok && event.Member("certificate") != nullptr) {
        // Exists only for events that name a certificate; otherwise r.certificate stays empty.
        // "revision" and "next_due" are then required, while "corrects" may be absent and stays 0,
        // and "job" may be missing.
        RecordCertificate c;
        InputReader e(event);
        std::int64_t revision = 1;
        std::int64_t corrects = 0;
        ok = e.Text("certificate", c.number) && e.Number("revision", revision) &&
             (event.Member("corrects") == nullptr || e.Number("corrects", corrects)) && e.Text("next_due", c.nextDue) &&
             e.Text("job", c.job, true);
        if (!ok) in.Fail(e.Why());
        c.revision = static_cast<int>(revision);
        c.corrects = static_cast<int>(corrects);
        // The trail may be absent as a whole, but a record with "trail_seq" must have the digest
        // too.
        if (ok && record->Member("trail_seq") != nullptr)
            ok = in.Number("trail_seq", c.trailSeq) && in.Text("trail_sha256", c.trailDigest);
        r.certificate = c;
    }
    if (!ok) {
        *why = in.Why();
        return RecordInputsResult::Damaged;
    }
    // The first write to `info`; each failing path has returned before it.
    info = std::move(r);
    return RecordInputsResult::Ok;
}
