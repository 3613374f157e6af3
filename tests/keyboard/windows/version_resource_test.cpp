// The resource script of pressiva.exe, compiled into this test program the same way: its
// version information carries the project's version and publisher, and the icon is there.

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace {

// The version information block of this program's own file.
std::vector<char> own_version_info() {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    // A result equal to MAX_PATH means that the path was cut short, so it is treated as a failure.
    // Callers see every failure here as an empty block.
    if (length == 0 || length == MAX_PATH) {
        return {};
    }
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &ignored);
    std::vector<char> block(size);
    if (size == 0 || !GetFileVersionInfoW(path, 0, size, block.data())) {
        return {};
    }
    return block;
}

// A value of the US English, UTF-16 string table, converted to UTF-8.
std::optional<std::string> string_value(std::vector<char>& block, const std::wstring& name) {
    const std::wstring key = L"\\StringFileInfo\\040904B0\\" + name;
    void* value = nullptr;
    UINT chars = 0;
    // On success value points into block, not to a copy, so block has to outlive its use.
    if (!VerQueryValueW(block.data(), key.c_str(), &value, &chars) || chars == 0) {
        return std::nullopt;
    }
    const auto* text = static_cast<const wchar_t*>(value);
    // The length -1 makes the call count the terminating zero as well: "1.2" needs 4 bytes, and
    // the resize below leaves 3.
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), bytes, nullptr, nullptr);
    utf8.resize(utf8.size() - 1); // the terminating zero
    return utf8;
}

// The version is stored twice, as packed numbers and as strings, and the two can drift apart, so
// both are compared with the build's macros.
TEST(VersionResourceTest, FixedAndStringVersionsAreTheProjectVersion) {
    std::vector<char> block = own_version_info();
    ASSERT_FALSE(block.empty()) << "no version information, error " << GetLastError();

    void* value = nullptr;
    UINT size = 0;
    // The path "\\" selects the root of the block, which holds the fixed numeric part.
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", &value, &size));
    ASSERT_EQ(size, sizeof(VS_FIXEDFILEINFO));
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDU);
    // Each half packs two 16-bit numbers: version 1.2.3 is 0x00010002 in the MS half and
    // 0x00030000 in the LS half, whose low word, the fourth number, must be 0.
    for (const auto& [ms, ls] : {std::pair{fixed->dwFileVersionMS, fixed->dwFileVersionLS},
                                 std::pair{fixed->dwProductVersionMS, fixed->dwProductVersionLS}}) {
        EXPECT_EQ(HIWORD(ms), PRESSIVA_VERSION_MAJOR);
        EXPECT_EQ(LOWORD(ms), PRESSIVA_VERSION_MINOR);
        EXPECT_EQ(HIWORD(ls), PRESSIVA_VERSION_PATCH);
        EXPECT_EQ(LOWORD(ls), 0);
    }
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

    const struct {
        const wchar_t* name;
        const char* expected;
    } strings[] = {
        {L"ProductVersion", PRESSIVA_VERSION}, {L"FileVersion", PRESSIVA_VERSION},
        {L"ProductName", "Pressiva"},          {L"CompanyName", PRESSIVA_VENDOR},
        {L"OriginalFilename", "pressiva.exe"}, {L"LegalCopyright", PRESSIVA_COPYRIGHT},
    };
    for (const auto& entry : strings) {
        SCOPED_TRACE(std::string(entry.expected));
        // Comparing optionals makes a missing entry an ordinary mismatch, and the loop goes on to
        // the remaining names.
        EXPECT_EQ(string_value(block, entry.name), std::optional<std::string>(entry.expected));
    }
}

TEST(VersionResourceTest, TheProgramIconIsThere) {
    // RT_GROUP_ICON, spelled for the wide-character call whatever UNICODE says.
    const LPCWSTR group_icon_type = MAKEINTRESOURCEW(14);
    // A null module means the running executable, so this looks for the icon in the test program
    // itself. It only locates the group and does not load an image.
    EXPECT_NE(FindResourceW(nullptr, L"IDI_PRESSIVA_ICON", group_icon_type), nullptr)
        << "no icon group IDI_PRESSIVA_ICON";
}

} // namespace
