#pragma once
#include <windows.h>

#include <string>
#include <vector>

// A fresh folder under the temporary folder, removed with everything in it
// (read-only files too) when the test ends. path() ends in a backslash.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + name; }

private:
    std::string path_;
};

// Plain Win32 file access, independent of the code under test.
void writeTextFile(const std::string& path, const std::string& text);
std::string readTextFile(const std::string& path);  // "<missing>" when it cannot be read
bool exists(const std::string& path);
bool isReadOnly(const std::string& path);
void setReadOnly(const std::string& path);
void makeFolder(const std::string& path);

// The entry names of a folder in the order FindFirstFileA lists them,
// without "." and "..".
std::vector<std::string> listingOf(const std::string& folder);

// A helper program built beside the test executable.
std::string helperPath(const std::string& exeName);

// Polls (without spinning) until the file exists or the time is up.
bool waitForFile(const std::string& path, DWORD milliseconds);

// A process started directly, ended and closed when the test ends.
class ChildProcess {
public:
    explicit ChildProcess(const std::string& commandLine);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return process_ != nullptr; }
    HANDLE handle() const { return process_; }
    DWORD id() const { return id_; }
    bool hasEndedWithin(DWORD milliseconds) const;

private:
    HANDLE process_ = nullptr;
    DWORD id_ = 0;
};

// A message-only window on this thread with `procedure` as its window
// procedure (its class registered under `className`), destroyed when the
// test ends.
class MessageOnlyWindow {
public:
    MessageOnlyWindow(const char* className, WNDPROC procedure);
    ~MessageOnlyWindow();
    MessageOnlyWindow(const MessageOnlyWindow&) = delete;
    MessageOnlyWindow& operator=(const MessageOnlyWindow&) = delete;

    HWND handle() const { return window_; }

private:
    HWND window_ = nullptr;
};

// Milliseconds of processor time the calling thread has used.
double threadCpuMilliseconds();
