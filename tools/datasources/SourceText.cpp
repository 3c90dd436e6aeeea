/*
 * Loads files as bytes or numbered lines, writes them back through a temporary file, and splits,
 * folds and converts text strictly. The file functions report a failure twice: as a message in the
 * caller's Diagnostics and as a false result. The number parsers know neither file nor line, so
 * they just answer false and leave the output value untouched. None of the functions keeps state
 * between calls.
 */
#include "SourceText.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace datasrc {

void Diagnostics::Error(const std::string& file, int line, const std::string& text)
{
    std::string message = file;
    // A line of 0 marks a problem of the file as a whole, and the number is left out: "Guns.txt:
    // text" instead of "Guns.txt:7: text".
    if (line > 0)
        message += ":" + std::to_string(line);
    messages.push_back(message + ": " + text);
}

std::string Diagnostics::Text() const
{
    std::string all;
    for (const std::string& m : messages)
        all += m + "\n";
    return all;
}

bool ReadBytes(const std::string& path, std::string& bytes, Diagnostics& diag)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        diag.Error(path, 0, "cannot open the file");
        return false;
    }
    std::ostringstream ss;
    // Inserting an empty file sets the fail bit of ss, but str() still gives the empty text, so an
    // empty file counts as read.
    ss << in.rdbuf();
    bytes = ss.str();
    return true;
}

bool ReadLines(const std::string& path, std::vector<SourceLine>& lines, Diagnostics& diag)
{
    std::string bytes;
    if (!ReadBytes(path, bytes, diag))
        return false;
    lines.clear();
    size_t start = 0;
    int number = 1;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        std::string text = bytes.substr(start, end - start);
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        lines.push_back({ number++, text });
        start = end + 1;
    }
    return true;
}

bool WriteFileAtomically(const std::string& path, const std::string& bytes, Diagnostics& diag)
{
    std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // The flush pushes buffered bytes out before the state is tested; otherwise a full disk
        // could show only when the stream closes. The inner block ends the stream's life before
        // the rename.
        out.flush();
        if (!out) {
            diag.Error(path, 0, "cannot write the file");
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        diag.Error(path, 0, "cannot move the written file into place");
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t end = text.find(separator, start);
        // The rest after the last separator is a part too, even when empty, so n separators give n
        // + 1 parts: "a,,b" gives "a", "", "b", and an empty text gives one empty part.
        if (end == std::string::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

std::string Trim(const std::string& text)
{
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

std::string ToUpper(std::string text)
{
    // Only ASCII letters change, whatever the locale; bytes above 0x7F stay as they are, so
    // EqualNoCase tells an upper-case umlaut from a lower-case one.
    for (char& c : text) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

std::string ToLower(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

bool EqualNoCase(const std::string& a, const std::string& b)
{
    return ToUpper(a) == ToUpper(b);
}

bool ParseInt(const std::string& text, long& value)
{
    // Eleven characters are just enough for "-2147483648".
    if (text.empty() || text.size() > 11)
        return false;
    size_t i = (text[0] == '-') ? 1 : 0;
    if (i == text.size())
        return false;
    for (size_t k = i; k < text.size(); k++) {
        if (text[k] < '0' || text[k] > '9')
            return false;
    }
    // strtol reports a value outside the range of long only through errno, which it does not reset
    // on success, so it is cleared first.
    errno = 0;
    long v = std::strtol(text.c_str(), nullptr, 10);
    if (errno != 0)
        return false;
    value = v;
    return true;
}

bool ParseFloat(const std::string& text, double& value)
{
    // Plain decimal notation only: digits, one point, an optional leading minus.
    if (text.empty() || text.size() > 24)
        return false;
    size_t i = (text[0] == '-') ? 1 : 0;
    bool digits = false;
    bool point = false;
    for (size_t k = i; k < text.size(); k++) {
        char c = text[k];
        if (c >= '0' && c <= '9') {
            digits = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    if (!digits)
        return false;
    value = std::strtod(text.c_str(), nullptr);
    return true;
}

std::string UnderscoresToBlanks(const std::string& text)
{
    std::string out = text;
    for (size_t p = 0; p < out.size() && p < 30; p++) {
        if (out[p] == '_')
            out[p] = ' ';
    }
    return out;
}

std::string InchConversion(const std::string& text)
{
    std::string out = text;
    for (size_t p = 0; p < out.size() && p < 30; p++) {
        if (out[p] == 'i') {
            out[p] = '"';
            // The next character is overwritten before the loop reaches it: "5in" becomes 5, a
            // double quote and a blank, and of "ii" the second i is gone. An i at index 29 still
            // blanks index 30.
            if (p + 1 < out.size())
                out[p + 1] = ' ';
        }
    }
    return out;
}

} // namespace datasrc
