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

CIniFile::~CIniFile() { Flush(); }

void CIniFile::SetPath(const std::string& path) {
    if (!path.empty()) m_strPath = path;
}

bool CIniFile::Load() {
    m_bModified = 0;
    m_bMissing = false;
    m_aSections.clear();
    if (m_strPath.empty()) {
        m_strLastError = "No file name given";
        return false;
    }
    std::string text;
    const ReadOutcome read = ReadInputFile(m_strPath, text, &m_strLastError);
    m_bMissing = read == ReadOutcome::Missing;
    if (read != ReadOutcome::Ok) return false;
    ParseText(text);
    return true;
}

void CIniFile::ParseText(const std::string& text) {
    int current = -1;  // lines before the first header belong to no section
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end;
        if (start < text.size()) {
            if (text[start] == '\r' && start + 1 < text.size() && text[start + 1] == '\n') ++start;
            ++start;
        }
        if (line.empty()) continue;
        if (line[0] == '[') {
            const std::size_t close = line.find(']', 1);
            IniSection section;
            section.m_strName = line.substr(1, close == std::string::npos ? std::string::npos : close - 1);
            m_aSections.push_back(std::move(section));
            current = static_cast<int>(m_aSections.size()) - 1;
            continue;
        }
        if (current < 0) continue;
        IniSection& section = m_aSections[static_cast<std::size_t>(current)];
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) {
            section.m_aKeys.emplace_back();
            section.m_aValues.push_back(line);
        } else {
            section.m_aKeys.push_back(line.substr(0, equals));
            section.m_aValues.push_back(line.substr(equals + 1));
        }
    }
}

bool CIniFile::EmptyFile() {
    OutputFile check;
    if (!check.Open(m_strPath, OutputUse::FileOnly, &m_strLastError)) return false;
    m_bEmptied = true;
    return true;
}

void CIniFile::AddSection(const std::string& name) {
    if (FindSection(name) >= 0) return;
    IniSection section;
    section.m_strName = name;
    m_aSections.push_back(std::move(section));
}

void CIniFile::SetValue(const std::string& section, const std::string& key, const std::string& value) {
    const int index = FindSection(section);
    if (index < 0) return;
    IniSection& s = m_aSections[static_cast<std::size_t>(index)];
    s.m_aKeys.push_back(key);
    s.m_aValues.push_back(value);
    m_bModified = 1;
}

void CIniFile::SetIntValue(const std::string& section, const std::string& key, int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%i", static_cast<int>(value));
    SetValue(section, key, text);
}

std::string CIniFile::GetValue(const std::string& section, const std::string& key) const {
    const int s = FindSection(section);
    if (s < 0) return std::string();
    const int k = FindKey(s, key);
    if (k < 0) return std::string();
    return m_aSections[static_cast<std::size_t>(s)].m_aValues[static_cast<std::size_t>(k)];
}

bool CIniFile::GetIntValue(const std::string& section, const std::string& key, int32_t& out) const {
    const std::string value = GetValue(section, key);
    std::size_t pos = 0;
    return ScanNumber(value, pos, NumberBase::Any, out);
}

bool CIniFile::Flush() {
    if (m_bModified) return WriteAll();
    if (!m_bEmptied) return true;
    // Emptied and nothing set since: the file becomes empty, as asked.
    m_bEmptied = false;
    return WriteOutputFile(m_strPath, std::string(), OutputUse::FileOnly, &m_strLastError);
}

// The store is clean afterwards even when the write failed: the caller has the
// result, and the destructor must not retry behind its back.
bool CIniFile::WriteAll() {
    m_bModified = 0;
    m_bEmptied = false;
    return WriteOutputFile(m_strPath, FileText(), OutputUse::FileOnly, &m_strLastError);
}

std::string CIniFile::FileText() const {
    std::string text;
    for (const IniSection& s : m_aSections) {
        text += '[';
        text += s.m_strName;
        text += "]\r\n";
        if (s.m_aKeys.empty()) continue;
        for (std::size_t i = 0; i < s.m_aKeys.size(); ++i) {
            if (i > 0) text += '\r';
            text += s.m_aKeys[i];
            text += '=';
            text += s.m_aValues[i];
        }
        text += "\r\n";
    }
    return text;
}

int CIniFile::FindSection(const std::string& name) const {
    for (std::size_t i = 0; i < m_aSections.size(); ++i)
        if (SameName(m_aSections[i].m_strName, name)) return static_cast<int>(i);
    return -1;
}

int CIniFile::FindKey(int section, const std::string& key) const {
    const IniSection& s = m_aSections[static_cast<std::size_t>(section)];
    for (std::size_t i = 0; i < s.m_aKeys.size(); ++i)
        if (SameName(s.m_aKeys[i], key)) return static_cast<int>(i);
    return -1;
}
