/*
 * Builds one-line JSON answers by appending text to a single string. Each add call first has key()
 * write the separator and name, then appends a value and returns the object, so calls can be
 * chained. Wide text is turned into UTF-8 before it is escaped, and the outer braces appear only
 * when str() is called.
 */
#include "probe_json.h"

#include <cstdio>

std::string utf8FromWide(const std::wstring& wide)
{
    if (wide.empty()) return std::string();
    // The first call only measures, the second fills. Passing the length keeps a terminator out of
    // the count; a length of zero would make the call fail, hence the early return.
    int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), (int)wide.size(), nullptr, 0, nullptr, nullptr);
    std::string out(n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), (int)wide.size(), &out[0], n, nullptr, nullptr);
    return out;
}

std::wstring wideFromUtf8(const std::string& utf8)
{
    if (utf8.empty()) return std::wstring();
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), (int)utf8.size(), nullptr, 0);
    std::wstring out(n, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), (int)utf8.size(), &out[0], n);
    return out;
}

std::string jsonString(const std::string& utf8)
{
    std::string out = "\"";
    for (unsigned char c : utf8) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += (char)c;
        } else if (c < 0x20) {
            char esc[8];
            snprintf(esc, sizeof esc, "\\u%04x", c);
            out += esc;
        } else {
            out += (char)c;
        }
    }
    return out + "\"";
}

void JsonObject::key(const char* k)
{
    if (!body_.empty()) body_ += ",";
    body_ += jsonString(k) + ":";
}

JsonObject& JsonObject::add(const char* k, long long value)
{
    key(k);
    body_ += std::to_string(value);
    return *this;
}

JsonObject& JsonObject::add(const char* k, const std::string& utf8)
{
    key(k);
    body_ += jsonString(utf8);
    return *this;
}

JsonObject& JsonObject::addText(const char* k, const std::wstring& wide)
{
    return add(k, utf8FromWide(wide));
}

// Written as a quoted string, since JSON has no hexadecimal numbers: 26 gives "0x1a".
JsonObject& JsonObject::addHex(const char* k, unsigned long long value)
{
    char buf[32];
    snprintf(buf, sizeof buf, "0x%llx", value);
    return add(k, std::string(buf));
}

JsonObject& JsonObject::addRect(const char* k, const RECT& r)
{
    key(k);
    body_ += "[" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
             std::to_string(r.bottom) + "]";
    return *this;
}

// Inserted unescaped, so the caller must pass a complete, valid JSON value.
JsonObject& JsonObject::addRaw(const char* k, const std::string& json)
{
    key(k);
    body_ += json;
    return *this;
}

JsonObject& JsonObject::addTexts(const char* k, const std::vector<std::wstring>& texts)
{
    std::string list = "[";
    for (size_t i = 0; i < texts.size(); ++i) {
        if (i) list += ",";
        list += jsonString(utf8FromWide(texts[i]));
    }
    return addRaw(k, list + "]");
}

void printLine(const std::string& line)
{
    fwrite(line.data(), 1, line.size(), stdout);
    fputc('\n', stdout);
    fflush(stdout);
}
