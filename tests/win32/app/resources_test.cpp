// The compiled resources, read back the way the platform reads them: from
// this test program, which links the same resource object as plovex.exe,
// from plovex.exe itself, and from the shipped i686 plovex.exe, which this
// machine may not be able to run but can read.
#include <windows.h>

#include <cstring>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../../../resources/resource_ids.h"

namespace {

// A file of the build or source tree as Wine sees it: the Unix root is
// drive Z.
std::string windowsPath(const char* unixPath) {
    std::string path = "Z:" + std::string(unixPath);
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

std::string programPath() { return windowsPath(PLOVEX_EXE_PATH); }

std::string fileBytes(const std::string& path) {
    std::string bytes;
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return bytes;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
    CloseHandle(file);
    return bytes;
}

struct ResourceBytes {
    const BYTE* data = nullptr;
    DWORD size = 0;
};

ResourceBytes resourceOf(HMODULE module, LPCSTR type, int id) {
    ResourceBytes bytes;
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), type);
    if (!found) return bytes;
    bytes.data = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
    bytes.size = SizeofResource(module, found);
    return bytes;
}

// Reads a DLGTEMPLATEEX field by field, keeping the alignment rules.
class TemplateReader {
public:
    explicit TemplateReader(ResourceBytes bytes) : start_(bytes.data), at_(bytes.data), end_(bytes.data + bytes.size) {}

    WORD word() { return read<WORD>(); }
    DWORD dword() { return read<DWORD>(); }
    short coordinate() { return read<short>(); }
    BYTE byte() { return read<BYTE>(); }

    std::wstring text() {
        std::wstring result;
        for (WORD c = word(); c != 0 && !failed_; c = word()) result.push_back(static_cast<wchar_t>(c));
        return result;
    }

    // A menu or class field: none, an ordinal or a name.
    struct NameOrOrdinal {
        bool none = false;
        WORD ordinal = 0;
        std::wstring name;
    };
    NameOrOrdinal nameOrOrdinal() {
        NameOrOrdinal field;
        WORD first = word();
        if (first == 0x0000) {
            field.none = true;
        } else if (first == 0xFFFF) {
            field.ordinal = word();
        } else {
            field.name.push_back(static_cast<wchar_t>(first));
            field.name += text();
        }
        return field;
    }

    void alignToDword() {
        while ((at_ - start_) % 4 != 0) ++at_;
    }

    bool failed() const { return failed_; }
    std::size_t offset() const { return static_cast<std::size_t>(at_ - start_); }

private:
    template <typename T>
    T read() {
        T value{};
        if (at_ + sizeof(T) > end_) {
            failed_ = true;
            return value;
        }
        std::memcpy(&value, at_, sizeof(T));
        at_ += sizeof(T);
        return value;
    }

    const BYTE* start_;
    const BYTE* at_;
    const BYTE* end_;
    bool failed_ = false;
};

struct DialogHeader {
    WORD version, signature;
    DWORD helpId, exStyle, style;
    WORD itemCount;
    short x, y, cx, cy;
    TemplateReader::NameOrOrdinal menu, windowClass;
    std::wstring caption;
    WORD pointSize, weight;
    BYTE italic, charset;
    std::wstring face;
};

struct DialogItem {
    DWORD helpId, exStyle, style;
    short x, y, cx, cy;
    DWORD id;
    TemplateReader::NameOrOrdinal itemClass;
    std::wstring text;
    WORD creationDataSize;
    std::size_t offset;  // where the item starts
};

struct DialogTemplate {
    DialogHeader header;
    std::vector<DialogItem> items;
    std::size_t end;  // just past the last item
    bool failed;
};

DialogTemplate parseTemplate(ResourceBytes bytes) {
    TemplateReader in(bytes);
    DialogTemplate parsed;
    DialogHeader& h = parsed.header;
    h.version = in.word();
    h.signature = in.word();
    h.helpId = in.dword();
    h.exStyle = in.dword();
    h.style = in.dword();
    h.itemCount = in.word();
    h.x = in.coordinate(), h.y = in.coordinate(), h.cx = in.coordinate(), h.cy = in.coordinate();
    h.menu = in.nameOrOrdinal();
    h.windowClass = in.nameOrOrdinal();
    h.caption = in.text();
    h.pointSize = in.word();
    h.weight = in.word();
    h.italic = in.byte();
    h.charset = in.byte();
    h.face = in.text();

    for (WORD i = 0; i < h.itemCount && !in.failed(); ++i) {
        in.alignToDword();
        DialogItem item;
        item.offset = in.offset();
        item.helpId = in.dword();
        item.exStyle = in.dword();
        item.style = in.dword();
        item.x = in.coordinate(), item.y = in.coordinate(), item.cx = in.coordinate(), item.cy = in.coordinate();
        item.id = in.dword();
        item.itemClass = in.nameOrOrdinal();
        item.text = in.text();
        item.creationDataSize = in.word();
        parsed.items.push_back(item);
    }
    parsed.end = in.offset();
    parsed.failed = in.failed();
    return parsed;
}

std::string inCodePage936(const std::wstring& text) {
    char bytes[256] = {};
    WideCharToMultiByte(936, 0, text.c_str(), -1, bytes, sizeof bytes, nullptr, nullptr);
    return bytes;
}

struct ExpectedItem {
    DWORD id;
    WORD classOrdinal;        // 0 when the class is named
    const wchar_t* className;  // when it is
    const char* textGbk;
    short x, y, cx, cy;
    DWORD style;
    DWORD exStyle;
};

const ExpectedItem kItems[] = {
    {1001, 0x0083, nullptr, "", 6, 6, 171, 72, 0x50010141, 0x00000200},
    {1002, 0x0080, nullptr, "\xC9\xBE\xB3\xFD\xD1\xA1\xD6\xD0", 180, 6, 57, 21, 0x50010000, 0},
    {1003, 0x0080, nullptr, "\xC9\xBE\xB3\xFD\xC8\xAB\xB2\xBF", 180, 31, 57, 21, 0x50010000, 0},
    {1004, 0x0080, nullptr, "\xBF\xAA\xCA\xBC\xB4\xF2\xB0\xFC", 180, 56, 57, 21, 0x50010000, 0},
    {1005, 0, L"msctls_progress32", "", 6, 81, 231, 13, 0x50000001, 0},
    {1006, 0x0082, nullptr, "IDC_\xB1\xEA\xC7\xA9", 6, 98, 231, 12, 0x50000000, 0},
};

struct ExpectedIcon {
    int side;
    DWORD bytes;
};

const ExpectedIcon kIcons[] = {{16, 1128}, {32, 4264}, {48, 9640}, {64, 16936}, {128, 67624}, {256, 270376}};

#pragma pack(push, 2)
struct GroupIconEntry {
    BYTE width;
    BYTE height;
    BYTE colourCount;
    BYTE reserved;
    WORD planes;
    WORD bitCount;
    DWORD bytesInRes;
    WORD id;
};
#pragma pack(pop)

BOOL CALLBACK collectType(HMODULE, LPSTR type, LONG_PTR types) {
    if (IS_INTRESOURCE(type))
        reinterpret_cast<std::set<ULONG_PTR>*>(types)->insert(reinterpret_cast<ULONG_PTR>(type));
    else
        reinterpret_cast<std::set<ULONG_PTR>*>(types)->insert(~ULONG_PTR(0));  // a named type
    return TRUE;
}

BOOL CALLBACK collectName(HMODULE, LPCSTR, LPSTR name, LONG_PTR names) {
    reinterpret_cast<std::vector<ULONG_PTR>*>(names)->push_back(
        IS_INTRESOURCE(name) ? reinterpret_cast<ULONG_PTR>(name) : ~ULONG_PTR(0));
    return TRUE;
}

// CREATEPROCESS_MANIFEST_RESOURCE_ID, which the headers give as a pointer:
// the manifest the system reads when it starts the program.
const int kManifestId = 1;

enum class Module { LinkedIntoTests, PlovexExe, ShippedPlovexExe };

const char* nameOf(Module module) {
    switch (module) {
    case Module::LinkedIntoTests: return "LinkedIntoTests";
    case Module::PlovexExe: return "PlovexExe";
    default: return "ShippedPlovexExe";
    }
}

void PrintTo(Module module, std::ostream* out) { *out << nameOf(module); }

// Each test runs against every module.
class ResourcesTest : public ::testing::TestWithParam<Module> {
protected:
    void SetUp() override {
        if (GetParam() == Module::LinkedIntoTests) {
            module_ = GetModuleHandleA(nullptr);
            return;
        }
        const std::string path =
            GetParam() == Module::PlovexExe ? programPath() : windowsPath(PLOVEX_SHIPPED_EXE_PATH);
        // As an image resource the resources of a program built for another
        // processor can be read too.
        module_ = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(module_, nullptr) << "cannot open " << path;
        loaded_ = true;
    }
    void TearDown() override {
        if (loaded_) FreeLibrary(module_);
    }

    HMODULE module_ = nullptr;
    bool loaded_ = false;
};

TEST_P(ResourcesTest, DialogTemplateHeaderIsTheMainWindow) {
    ResourceBytes bytes = resourceOf(module_, RT_DIALOG, IDD_MAIN_WINDOW);
    ASSERT_NE(bytes.data, nullptr);
    DialogTemplate parsed = parseTemplate(bytes);
    ASSERT_FALSE(parsed.failed);
    const DialogHeader& h = parsed.header;

    EXPECT_EQ(h.version, 1);
    EXPECT_EQ(h.signature, 0xFFFF);  // the extended form
    EXPECT_EQ(h.helpId, 0u);
    EXPECT_EQ(h.exStyle, 0u);
    EXPECT_EQ(h.style, 0x10CA0040u);
    EXPECT_EQ(h.itemCount, 6);
    EXPECT_EQ(h.x, -4);
    EXPECT_EQ(h.y, -16);
    EXPECT_EQ(h.cx, 242);
    EXPECT_EQ(h.cy, 110);
    EXPECT_TRUE(h.menu.none);
    EXPECT_TRUE(h.windowClass.none);
    EXPECT_EQ(h.caption, L"Plovex V1.0");
    EXPECT_EQ(h.pointSize, 8);
    EXPECT_EQ(h.weight, 0);
    EXPECT_EQ(h.italic, 0);
    EXPECT_EQ(h.charset, 0);
    EXPECT_EQ(h.face, L"MS Sans Serif");
}

TEST_P(ResourcesTest, DialogTemplateItemsAreTheSixControlsInOrder) {
    ResourceBytes bytes = resourceOf(module_, RT_DIALOG, IDD_MAIN_WINDOW);
    ASSERT_NE(bytes.data, nullptr);
    DialogTemplate parsed = parseTemplate(bytes);
    ASSERT_FALSE(parsed.failed);
    ASSERT_EQ(parsed.items.size(), 6u);

    for (std::size_t i = 0; i < parsed.items.size(); ++i) {
        const ExpectedItem& expected = kItems[i];
        const DialogItem& item = parsed.items[i];
        SCOPED_TRACE(expected.id);
        EXPECT_EQ(item.offset % 4, 0u);
        EXPECT_EQ(item.id, expected.id);
        EXPECT_EQ(item.helpId, 0u);
        EXPECT_EQ(item.exStyle, expected.exStyle);
        EXPECT_EQ(item.style, expected.style);
        EXPECT_EQ(item.x, expected.x);
        EXPECT_EQ(item.y, expected.y);
        EXPECT_EQ(item.cx, expected.cx);
        EXPECT_EQ(item.cy, expected.cy);
        if (expected.className) {
            EXPECT_EQ(item.itemClass.name, expected.className);  // case included
        } else {
            EXPECT_TRUE(item.itemClass.name.empty());
            EXPECT_EQ(item.itemClass.ordinal, expected.classOrdinal);
        }
        EXPECT_EQ(inCodePage936(item.text), expected.textGbk);
        EXPECT_EQ(item.creationDataSize, 0);
    }
    // Nothing after the last item but the resource's own padding.
    EXPECT_LE(bytes.size - parsed.end, 3u);
}

TEST_P(ResourcesTest, IconGroupHoldsSixThirtyTwoBitImages) {
    ResourceBytes group = resourceOf(module_, RT_GROUP_ICON, IDI_PLOVEX);
    ASSERT_NE(group.data, nullptr);
    WORD header[3];
    std::memcpy(header, group.data, sizeof header);
    EXPECT_EQ(header[0], 0);
    EXPECT_EQ(header[1], 1);  // icons, not cursors
    ASSERT_EQ(header[2], 6);
    ASSERT_EQ(group.size, sizeof header + 6 * sizeof(GroupIconEntry));

    for (int i = 0; i < 6; ++i) {
        const ExpectedIcon& expected = kIcons[i];
        SCOPED_TRACE(expected.side);
        GroupIconEntry entry;
        std::memcpy(&entry, group.data + sizeof header + i * sizeof entry, sizeof entry);
        EXPECT_EQ(entry.width, expected.side == 256 ? 0 : expected.side);
        EXPECT_EQ(entry.height, expected.side == 256 ? 0 : expected.side);
        EXPECT_EQ(entry.planes, 1);
        EXPECT_EQ(entry.bitCount, 32);
        EXPECT_EQ(entry.bytesInRes, expected.bytes);

        ResourceBytes image = resourceOf(module_, RT_ICON, entry.id);
        ASSERT_NE(image.data, nullptr);
        EXPECT_EQ(image.size, expected.bytes);
        BITMAPINFOHEADER info;
        std::memcpy(&info, image.data, sizeof info);
        EXPECT_EQ(info.biSize, sizeof info);  // a bitmap, not a PNG
        EXPECT_EQ(info.biWidth, expected.side);
        EXPECT_EQ(info.biHeight, 2 * expected.side);
        EXPECT_EQ(info.biBitCount, 32);
        EXPECT_EQ(info.biCompression, static_cast<DWORD>(BI_RGB));

        // The mask marks exactly the fully transparent pixels, and the
        // picture has both kinds.
        const BYTE* pixels = image.data + sizeof info;
        const BYTE* mask = pixels + expected.side * expected.side * 4;
        int maskStride = ((expected.side + 31) / 32) * 4;
        int transparent = 0, opaque = 0, mismatched = 0;
        for (int y = 0; y < expected.side; ++y) {
            for (int x = 0; x < expected.side; ++x) {
                BYTE alpha = pixels[(y * expected.side + x) * 4 + 3];
                bool masked = (mask[y * maskStride + x / 8] & (0x80 >> (x % 8))) != 0;
                if (alpha == 0) ++transparent;
                if (alpha == 255) ++opaque;
                if (masked != (alpha == 0)) ++mismatched;
            }
        }
        EXPECT_GT(transparent, 0);
        EXPECT_GT(opaque, 0);
        EXPECT_EQ(mismatched, 0);
    }
}

TEST_P(ResourcesTest, HoldsOnlyTheTemplateTheIconTheVersionRecordTheManifestAndTheStringTable) {
    std::set<ULONG_PTR> types;
    EnumResourceTypesA(module_, collectType, reinterpret_cast<LONG_PTR>(&types));
    std::set<ULONG_PTR> expected = {reinterpret_cast<ULONG_PTR>(RT_ICON), reinterpret_cast<ULONG_PTR>(RT_DIALOG),
                                    reinterpret_cast<ULONG_PTR>(RT_GROUP_ICON),
                                    reinterpret_cast<ULONG_PTR>(RT_VERSION),
                                    reinterpret_cast<ULONG_PTR>(RT_MANIFEST),
                                    reinterpret_cast<ULONG_PTR>(RT_STRING)};
    EXPECT_EQ(types, expected);

    const struct {
        LPCSTR type;
        std::vector<ULONG_PTR> names;
    } kNames[] = {{RT_DIALOG, {IDD_MAIN_WINDOW}},
                  {RT_GROUP_ICON, {IDI_PLOVEX}},
                  {RT_VERSION, {1}},
                  {RT_MANIFEST, {kManifestId}},
                  // Sixteen texts to a block, block n holding identifiers
                  // 16 * (n - 1) to 16 * n - 1: IDS_... 1 to 42.
                  {RT_STRING, {1, 2, 3}}};
    for (const auto& row : kNames) {
        std::vector<ULONG_PTR> names;
        EnumResourceNamesA(module_, row.type, collectName, reinterpret_cast<LONG_PTR>(&names));
        EXPECT_EQ(names, row.names) << "type " << reinterpret_cast<ULONG_PTR>(row.type);
    }
}

// The manifest the program starts with: the file's bytes as they are, which
// ask to run as the invoker (and so without file virtualization), declare
// the program aware of the system's DPI (so that Windows draws its text
// sharp rather than stretch a 96-DPI bitmap of it) and name no dependency,
// so that the controls keep the classic look.
TEST_P(ResourcesTest, ManifestAsksToRunAsTheInvokerIsDpiAwareAndNamesNoDependency) {
    const std::string manifest = fileBytes(windowsPath(PLOVEX_MANIFEST_PATH));
    ASSERT_FALSE(manifest.empty()) << PLOVEX_MANIFEST_PATH;
    EXPECT_NE(manifest.find("<trustInfo xmlns=\"urn:schemas-microsoft-com:asm.v3\">"), std::string::npos);
    EXPECT_NE(manifest.find("<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>"),
              std::string::npos);
    const std::size_t settings =
        manifest.find("<windowsSettings>", manifest.find("<application xmlns=\"urn:schemas-microsoft-com:asm.v3\">"));
    ASSERT_NE(settings, std::string::npos);
    // System-aware, not per monitor: the fonts are not remade when the DPI
    // changes.
    EXPECT_NE(manifest.find("<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true</dpiAware>",
                            settings),
              std::string::npos);
    EXPECT_EQ(manifest.find("dpiAwareness"), std::string::npos);
    EXPECT_EQ(manifest.find("dependency"), std::string::npos);

    ResourceBytes bytes = resourceOf(module_, RT_MANIFEST, kManifestId);
    ASSERT_NE(bytes.data, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data), bytes.size), manifest);
}

INSTANTIATE_TEST_SUITE_P(TestProgramAndPlovexExe, ResourcesTest,
                         ::testing::Values(Module::LinkedIntoTests, Module::PlovexExe, Module::ShippedPlovexExe),
                         [](const ::testing::TestParamInfo<Module>& info) { return nameOf(info.param); });

TEST(ProgramVersionRecord, NamesPlovexOneDotZero) {
    std::string path = programPath();
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
    ASSERT_GT(size, 0u);
    std::vector<BYTE> record(size);
    ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, record.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(record.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0u);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

    char* productName = nullptr;
    ASSERT_TRUE(VerQueryValueA(record.data(), "\\StringFileInfo\\080403A8\\ProductName",
                               reinterpret_cast<void**>(&productName), &length));
    EXPECT_STREQ(productName, "Plovex");
}

}  // namespace
