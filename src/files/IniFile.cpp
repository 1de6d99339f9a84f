/*
 * Keeps an INI file in memory as ordered sections of keys and values, and turns them back into
 * text for writing. Reading runs from Load through ParseText, and lookups go through FindSection
 * and FindKey. Writing runs from EmptyFile, AddSection and SetValue to Flush, where two flags
 * choose between the store's text, an empty file and no write at all. The destructor calls Flush
 * too, so a changed store is written even without an explicit call.
 */
#include "files/IniFile.h"

#include <cstdio>

#include "files/FileAccess.h"
#include "files/ScanNumber.h"

namespace {

char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldCase(a[i]) != FoldCase(b[i])) return false;
    return true;
}

}  // namespace

IniFile::~IniFile() { Flush(); }

void IniFile::SetPath(const std::string& path) {
    if (!path.empty()) m_path = path;
}

bool IniFile::Load() {
    m_modified = 0;
    m_missing = false;
    m_sections.clear();
    if (m_path.empty()) {
        m_lastError = "No file name given";
        return false;
    }
    std::string text;
    const ReadOutcome read = ReadInputFile(m_path, text, &m_lastError, "calibration or settings file");
    // Set before the early return, so that FileMissing can tell a missing file from another read
    // failure.
    m_missing = read == ReadOutcome::Missing;
    if (read != ReadOutcome::Ok) return false;
    ParseText(text);
    return true;
}

void IniFile::ParseText(const std::string& text) {
    int current = -1;  // lines before the first header belong to no section
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end;
        if (start < text.size()) {
            // CR LF counts as one line end. In "x=1\ry=2\r\n" the lone CR ends the first entry and
            // the pair ends the second.
            if (text[start] == '\r' && start + 1 < text.size() && text[start + 1] == '\n') ++start;
            ++start;
        }
        if (line.empty()) continue;
        if (line[0] == '[') {
            const std::size_t close = line.find(']', 1);
            IniSection section;
            // Text after the bracket is dropped, and without a closing bracket the rest of the
            // line is the name: "[A]x" and "[A" both give "A".
            section.m_name = line.substr(1, close == std::string::npos ? std::string::npos : close - 1);
            m_sections.push_back(std::move(section));
            current = static_cast<int>(m_sections.size()) - 1;
            continue;
        }
        if (current < 0) continue;
        IniSection& section = m_sections[static_cast<std::size_t>(current)];
        // The first equals sign splits the line, so "a=b=c" is key "a" with value "b=c".
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) {
            section.m_keys.emplace_back();
            section.m_values.push_back(line);
        } else {
            section.m_keys.push_back(line.substr(0, equals));
            section.m_values.push_back(line.substr(equals + 1));
        }
    }
}

bool IniFile::EmptyFile() {
    // Opens the output only to learn whether it can be created; the replacement itself is left to
    // Flush or WriteAll, which m_emptied triggers or accompanies.
    OutputFile check;
    if (!check.Open(m_path, OutputUse::FileOnly, &m_lastError)) return false;
    m_emptied = true;
    return true;
}

void IniFile::AddSection(const std::string& name) {
    if (FindSection(name) >= 0) return;
    IniSection section;
    section.m_name = name;
    m_sections.push_back(std::move(section));
}

void IniFile::SetValue(const std::string& section, const std::string& key, const std::string& value) {
    const int index = FindSection(section);
    // The section must have been added before: a value for an unknown one is dropped and the store
    // stays unmodified.
    if (index < 0) return;
    IniSection& s = m_sections[static_cast<std::size_t>(index)];
    s.m_keys.push_back(key);
    s.m_values.push_back(value);
    m_modified = 1;
}

void IniFile::SetIntValue(const std::string& section, const std::string& key, int32_t value) {
    // The longest value, "-2147483648", takes 11 characters and the terminating zero.
    char text[16];
    std::snprintf(text, sizeof text, "%i", static_cast<int>(value));
    SetValue(section, key, text);
}

std::string IniFile::GetValue(const std::string& section, const std::string& key) const {
    const int s = FindSection(section);
    if (s < 0) return std::string();
    const int k = FindKey(s, key);
    if (k < 0) return std::string();
    return m_sections[static_cast<std::size_t>(s)].m_values[static_cast<std::size_t>(k)];
}

bool IniFile::GetIntValue(const std::string& section, const std::string& key, int32_t& out) const {
    const std::string value = GetValue(section, key);
    std::size_t pos = 0;
    // The end position is not looked at, so the result says nothing about text after the number. A
    // missing key is scanned as empty text.
    return ScanNumber(value, pos, NumberBase::Any, out);
}

bool IniFile::Flush() {
    // Set values take precedence over a pending empty file, and WriteAll clears both flags.
    if (m_modified) return WriteAll();
    if (!m_emptied) return true;
    // Emptied and nothing set since: the file becomes empty, as asked.
    m_emptied = false;
    return WriteOutputFile(m_path, std::string(), OutputUse::FileOnly, &m_lastError);
}

// The store is clean afterwards even when the write failed: the caller has the
// result, and the destructor must not retry behind its back.
bool IniFile::WriteAll() {
    m_modified = 0;
    m_emptied = false;
    return WriteOutputFile(m_path, FileText(), OutputUse::FileOnly, &m_lastError);
}

std::string IniFile::FileText() const {
    std::string text;
    for (const IniSection& s : m_sections) {
        // Section A with x=1 and y=2 becomes "[A]\r\nx=1\ry=2\r\n"; a section without entries is
        // its header line alone.
        text += '[';
        text += s.m_name;
        text += "]\r\n";
        if (s.m_keys.empty()) continue;
        for (std::size_t i = 0; i < s.m_keys.size(); ++i) {
            if (i > 0) text += '\r';
            text += s.m_keys[i];
            text += '=';
            text += s.m_values[i];
        }
        text += "\r\n";
    }
    return text;
}

int IniFile::FindSection(const std::string& name) const {
    for (std::size_t i = 0; i < m_sections.size(); ++i)
        if (SameName(m_sections[i].m_name, name)) return static_cast<int>(i);
    return -1;
}

// The section must be a valid index, as FindSection returns when it finds one; it is not checked
// here.
int IniFile::FindKey(int section, const std::string& key) const {
    const IniSection& s = m_sections[static_cast<std::size_t>(section)];
    for (std::size_t i = 0; i < s.m_keys.size(); ++i)
        if (SameName(s.m_keys[i], key)) return static_cast<int>(i);
    return -1;
}
