#pragma once
// A small JSON writer for the probe's answers: the driver parses them with
// Python's json module, so texts are UTF-8 and escaped properly.
#include <windows.h>

#include <string>
#include <vector>

std::string utf8FromWide(const std::wstring& wide);
std::wstring wideFromUtf8(const std::string& utf8);

class JsonObject {
public:
    JsonObject& add(const char* key, long long value);
    JsonObject& add(const char* key, const std::string& utf8);
    JsonObject& addText(const char* key, const std::wstring& wide);
    JsonObject& addHex(const char* key, unsigned long long value);
    JsonObject& addRect(const char* key, const RECT& r);
    JsonObject& addRaw(const char* key, const std::string& json);
    JsonObject& addTexts(const char* key, const std::vector<std::wstring>& texts);
    std::string str() const { return "{" + body_ + "}"; }

private:
    void key(const char* k);
    std::string body_;
};

std::string jsonString(const std::string& utf8);

// Writes the line to stdout as bytes (no CR LF translation) and flushes.
void printLine(const std::string& line);
