#pragma once
// In-memory INI profile store: an ordered list of sections, each an ordered list
// of key/value pairs. A store lives for one operation: either read a file and
// query it, or empty the file, fill the store and write it out.
//
// Names compare ignoring ASCII case; the first match wins. Nothing is trimmed and
// no line is a comment. Written files end each section header with CR LF, every
// entry but the last of a section with a lone CR, the last with CR LF; reading
// accepts CR LF, LF and CR alike and skips empty lines.

#include <cstdint>
#include <string>
#include <vector>

struct IniSection {
    std::string m_name;
    std::vector<std::string> m_keys;
    std::vector<std::string> m_values;
};

class IniFile {
public:
    IniFile() = default;
    // Writes a modified store (or the emptied file) out; a failure is ignored here,
    // callers that care call Flush first.
    virtual ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    // An empty path keeps the path set before.
    void SetPath(const std::string& path);
    const std::string& Path() const { return m_path; }

    // Reads the whole file into the store. False when no path is set or the file
    // cannot be read (FileMissing tells a missing one from the rest); the store
    // then has no sections. Only a regular file of a sane size is read.
    bool Load();
    // True when the last Load found nothing at the path (a link to nothing included).
    bool FileMissing() const { return m_missing; }

    // Starts a new content for the file: the next write replaces the whole file.
    // The old file stays as it is until then. False (with LastError) when the file
    // cannot be created there: missing folder, no permission, a folder in its place,
    // or anything else that is not a regular file (it is never written over).
    bool EmptyFile();

    void AddSection(const std::string& name);
    void SetValue(const std::string& section, const std::string& key, const std::string& value);
    void SetIntValue(const std::string& section, const std::string& key, int32_t value);

    std::string GetValue(const std::string& section, const std::string& key) const;
    // "%i" conversion; false (out untouched) when no digit converts.
    bool GetIntValue(const std::string& section, const std::string& key, int32_t& out) const;

    // Writes when something changed since the last write (or the file was emptied).
    // False when that write failed; the file is then as it was before.
    bool Flush();
    // Replaces the file with the store's whole content, atomically. The store is
    // clean afterwards either way; a failure is reported once, here.
    bool WriteAll();

    // The exact bytes WriteAll puts into the file.
    std::string FileText() const;
    const std::vector<IniSection>& Sections() const { return m_sections; }
    bool IsModified() const { return m_modified != 0; }
    // Why the last failing Load, EmptyFile, Flush or WriteAll failed.
    const std::string& LastError() const { return m_lastError; }

private:
    int FindSection(const std::string& name) const;
    int FindKey(int section, const std::string& key) const;
    void ParseText(const std::string& text);

    int32_t m_modified = 0;
    std::string m_path;
    std::vector<IniSection> m_sections;
    bool m_emptied = false;  // EmptyFile called and not yet written
    bool m_missing = false;  // the last Load found no file
    std::string m_lastError;
};
